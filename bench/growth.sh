#!/bin/sh
# Growth in the number of splits:  sh bench/growth.sh [RUNS [SHAPES]]
# builds a release binary and the floor in $BENCH_DIR (default
# /tmp/quorliand-bench), writes bench/gen.py's growth series (texts SHAPE_K
# with exactly K splits cited in every statement: wide and wideb, the wide
# family's splits of one constant drawn with two seeds; never, the same
# beside sentences that never close a case over 180 constants; twoconst,
# K/2 splits over each of two constants; threeway, three-way splits;
# eqside, splits with an equality side over 60 constants) and
# measures each as bench/run.sh does (bench/measure.py), then gives for each
# shape each side's time per inference by the number of splits and its
# growth from the fewest splits to the most.  SHAPES (say "wide never")
# measures those series alone.
set -eu
. "$(dirname "$0")/release.sh"
release quorliand
g++ -std=c++20 -O2 -Wall -Wextra -o "$dir/floor" "$here/floor.cpp"
rm -rf "$dir/growth"
python3 "$here/gen.py" "$dir/growth" --growth 2>/dev/null
kinds=
for shape in ${2:-wide wideb never twoconst threeway eqside}; do
  for f in "$dir/growth/${shape}"_*.in; do
    k=$(basename "$f" .in)
    kinds=${kinds:+$kinds,}$k
  done
done
python3 "$here/measure.py" --bin "$dir/build/quorliand" --floor "$dir/floor" --dir "$dir/growth" \
    --runs "${1:-11}" --kinds "$kinds" > "$dir/growth/measure.txt"
cat "$dir/growth/measure.txt"
python3 - "$dir/growth/measure.txt" <<'PY'
import re, sys
per = {}
kind = None
for line in open(sys.argv[1]):
    m = re.match(r'== (\w+)_(\d+):', line)
    if m:
        kind = (m.group(1), int(m.group(2)))
    m = re.search(r'per inference, .*: quorliand ([0-9.]+) us', line)
    if m:
        per.setdefault(kind, {})['quorliand'] = float(m.group(1))
    m = re.match(r'\s+(z3|cvc5)\s+wall.*: ([0-9.]+) us,', line)
    if m:
        per.setdefault(kind, {})[m.group(1)] = float(m.group(2))
sides = ['quorliand', 'z3', 'cvc5']
for shape in dict.fromkeys(s for s, _ in per):
    ks = sorted(k for s, k in per if s == shape)
    print('%s, per inference by splits cited: %s' % (shape, '  '.join(sides)))
    for k in ks:
        print('  %d: ' % k + '  '.join('%.2f us' % per[shape, k][s] if s in per[shape, k] else '-'
                                       for s in sides))
    lo, hi = per[shape, ks[0]], per[shape, ks[-1]]
    print('  growth from %d to %d splits: ' % (ks[0], ks[-1]) + ', '.join(
        '%s %.2fx' % (s, hi[s] / lo[s]) for s in sides if s in lo and s in hi))
PY

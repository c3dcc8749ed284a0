#!/bin/sh
# Growth in the number of splits:  sh bench/growth.sh [RUNS]
# builds a release binary and the floor in $BENCH_DIR (default
# /tmp/quorliand-bench), writes bench/gen.py's growth texts (the case splits
# of its wide family with exactly 1, 3, 5, 7 and 9 splits cited in every
# statement) and measures each as bench/run.sh does (bench/measure.py), then
# gives each side's time per inference by the number of splits and its
# growth from one split to nine.
set -eu
. "$(dirname "$0")/release.sh"
release quorliand
g++ -std=c++20 -O2 -Wall -Wextra -o "$dir/floor" "$here/floor.cpp"
python3 "$here/gen.py" "$dir/growth" --growth 2>/dev/null
python3 "$here/measure.py" --bin "$dir/build/quorliand" --floor "$dir/floor" --dir "$dir/growth" \
    --runs "${1:-11}" --kinds splits1,splits3,splits5,splits7,splits9 > "$dir/growth/measure.txt"
cat "$dir/growth/measure.txt"
python3 - "$dir/growth/measure.txt" <<'PY'
import re, sys
per = {}
kind = None
for line in open(sys.argv[1]):
    m = re.match(r'== splits(\d+):', line)
    if m:
        kind = int(m.group(1))
    m = re.search(r'per inference, .*: quorliand ([0-9.]+) us', line)
    if m:
        per.setdefault(kind, {})['quorliand'] = float(m.group(1))
    m = re.match(r'\s+(z3|cvc5)\s+wall.*: ([0-9.]+) us,', line)
    if m:
        per.setdefault(kind, {})[m.group(1)] = float(m.group(2))
sides = ['quorliand', 'z3', 'cvc5']
print('per inference by splits cited: ' + '  '.join('%s' % s for s in sides))
for k in sorted(per):
    print('  %d: ' % k + '  '.join('%.2f us' % per[k][s] if s in per[k] else '-' for s in sides))
lo, hi = min(per), max(per)
print('growth from %d to %d splits: ' % (lo, hi) + ', '.join(
    '%s %.2fx' % (s, per[hi][s] / per[lo][s]) for s in sides if s in per[lo] and s in per[hi]))
PY

#!/bin/sh
# Compares two builds listing by listing: sh bench/compare.sh OLD NEW [COUNT]
#
# Feeds every case input, example, fuzz seed and benchmark text, and COUNT
# random texts (bench/randtexts.py, default 2000), to both binaries and
# reports every input on which the listings or the exit statuses differ.
# An optimisation of the checker must leave every one of them unchanged.
set -u
old=$1
new=$2
count=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/randtexts.py" "$work/rand" "$count"
n=0
bad=0
for f in "$root"/tests/cases/*/*.in "$root"/examples/*.quor "$root"/tests/fuzz/seeds/* \
         "$work"/rand/*.in; do
  [ -f "$f" ] || continue
  "$old" < "$f" > "$work/a" 2>/dev/null
  a=$?
  "$new" < "$f" > "$work/b" 2>/dev/null
  b=$?
  n=$((n + 1))
  if [ $a != $b ] || ! cmp -s "$work/a" "$work/b"; then
    echo "differs: $f (exit $a, $b)"
    bad=$((bad + 1))
  fi
done
echo "$n inputs, $bad differ"
[ $bad = 0 ]

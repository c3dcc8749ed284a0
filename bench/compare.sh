#!/bin/sh
# Compares two builds listing by listing: sh bench/compare.sh OLD NEW [COUNT [SEED]]
#
# Feeds every case input, example, fuzz seed and benchmark text, and COUNT
# random texts of each of bench/randtexts.py's two kinds (default 2000,
# drawn with SEED, default 7), to both binaries and reports every input on
# which the listings or the exit statuses differ.  With COMPARE_OPTS set
# (say "-e --explain" or --format=json), both are run with those options
# and their outputs compared instead of the listings.  An optimisation of
# the checker must leave every one of them unchanged.  NEW runs twice, with
# the checker's caches on and off (QUOR_CHECKER_CACHES=off), and each run
# must give what OLD gives.
# Then every other output over the same inputs and a broken variant of each
# (bench/compareforms.py: --errors, JSON, SARIF, and NEW's --keep-going
# against OLD's listing).
set -u
old=$1
new=$2
count=${3:-2000}
seed=${4:-7}
opts=${COMPARE_OPTS:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/randtexts.py" "$work/rand" "$count" "$seed"
n=0
bad=0
for f in "$root"/tests/cases/*/*.in "$root"/examples/*.quor "$root"/tests/fuzz/seeds/* \
         "$work"/rand/*.in; do
  [ -f "$f" ] || continue
  # shellcheck disable=SC2086 # the options are words
  "$old" $opts < "$f" > "$work/a" 2>/dev/null
  a=$?
  # shellcheck disable=SC2086
  "$new" $opts < "$f" > "$work/b" 2>/dev/null
  b=$?
  # shellcheck disable=SC2086
  QUOR_CHECKER_CACHES=off "$new" $opts < "$f" > "$work/c" 2>/dev/null
  c=$?
  n=$((n + 1))
  if [ $a != $b ] || ! cmp -s "$work/a" "$work/b"; then
    echo "differs: $f (exit $a, $b)"
    bad=$((bad + 1))
  elif [ $a != $c ] || ! cmp -s "$work/a" "$work/c"; then
    echo "differs with the checker's caches off: $f (exit $a, $c)"
    bad=$((bad + 1))
  fi
done
echo "$n inputs, $bad differ"
set -- "$root"/tests/cases/*/*.in "$root"/examples/*.quor "$root"/tests/fuzz/seeds/* "$work"/rand/*.in
python3 "$here/compareforms.py" "$old" "$new" "$work" "$@" || bad=$((bad + 1))
[ $bad = 0 ]

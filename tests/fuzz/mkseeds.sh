#!/bin/sh
# Writes the seed corpus of the fuzzer into DIR: every case input
# (tests/cases/**/*.in), the examples, and the hand-written seeds beside
# this script, each once (identical files are kept once), and none larger
# than 64 KiB (the fuzzer slows down on large inputs and mutates them
# poorly).
set -e
[ $# = 1 ] || { echo "usage: sh tests/fuzz/mkseeds.sh DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
mkdir -p "$dir"
find "$root/tests/cases" "$root/examples" "$root/tests/fuzz/seeds" -type f \
     \( -name '*.in' -o -path "$root/examples/*" -o -path "$root/tests/fuzz/seeds/*" \) \
     -size -65k | sort | while read -r f; do
  sum=$(cksum < "$f" | tr ' ' '-')
  cp "$f" "$dir/seed-$sum"
done
echo "$(ls "$dir" | wc -l) seeds in $dir"

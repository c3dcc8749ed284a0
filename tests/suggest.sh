#!/bin/sh
# The reference search against the checker: sh tests/suggest.sh SUGGEST COUNT [BUDGET]
# Random texts of both kinds (bench/randtexts.py: random citations, many not
# accepted; bench/suggesttexts.py: library-like texts with every `by`
# removed), each suggestion verified by the program SUGGEST (tests/suggest.cpp).
set -eu
prog=$1
count=${2:-2000}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/randtexts.py" "$work/rand" "$count" 26
python3 "$root/bench/suggesttexts.py" "$work/lib" --count $((count / 200 + 1)) --seed 26 --stripped
"$prog" --budget "${3:-300}" "$work/rand" "$work/lib"

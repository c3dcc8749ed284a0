#!/bin/sh
# The explaining path against the size of the text:  sh bench/scale.sh [RUNS]
# builds a release binary and bench/lsp.cpp in $BENCH_DIR (default
# /tmp/quorliand-bench) and times the listing, -e --explain, JSON, SARIF and
# the language server's re-check on 1x to 64x the library bench text
# (bench/scale.py); fails when a form takes more than 1.2 x 8 the time of 4x
# at 32x.
set -eu
. "$(dirname "$0")/release.sh"
release quorliand
g++ -std=c++20 -O2 -Wall -Wextra -o "$dir/lsp-bench" "$here/lsp.cpp"
python3 "$here/scale.py" "$dir/build/quorliand" "$dir/lsp-bench" \
    "$root/tests/cases/bench/library.in" "$dir/scale" "${1:-11}"

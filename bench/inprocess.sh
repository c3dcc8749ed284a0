#!/bin/sh
# In-process checks against whole-process runs of the library bench text:
#   sh bench/inprocess.sh [CHECKS]
# builds a release binary and bench/inprocess.cpp in $BENCH_DIR (default
# /tmp/quorliand-bench) and reports checks per second, one in-process check
# against one whole run (median, measured interleaved) and the resident
# memory after the first check and after CHECKS (default 100,000).
set -eu
. "$(dirname "$0")/release.sh"
release quorliand quorcore
g++ -std=c++20 -O2 -Wall -Wextra -I"$root/include" -o "$dir/inprocess-bench" "$here/inprocess.cpp" \
    "$dir/build/libquorcore.a"
"$dir/inprocess-bench" "$dir/build/quorliand" "$root/tests/cases/bench/library.in" "${1:-100000}"

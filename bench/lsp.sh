#!/bin/sh
# The language server under edits of the library bench text:
#   sh bench/lsp.sh [EDITS [MEMEDITS]]
# builds a release binary and bench/lsp.cpp in $BENCH_DIR (default
# /tmp/quorliand-bench) and reports the time from a didChange to its
# publishDiagnostics (median and 99th percentile over EDITS edits, default
# 1,000) and the server's resident memory along MEMEDITS edits (default
# 10,000).
set -eu
. "$(dirname "$0")/release.sh"
release quorliand
g++ -std=c++20 -O2 -Wall -Wextra -o "$dir/lsp-bench" "$here/lsp.cpp"
"$dir/lsp-bench" "$dir/build/quorliand" "$root/tests/cases/bench/library.in" "${1:-1000}" "${2:-10000}"

#!/bin/sh
# Memory per input byte:  sh bench/memory.sh [MB...]
# builds a release binary in $BENCH_DIR (default /tmp/quorliand-bench) and
# measures the peak resident memory of the listing, -e, JSON and SARIF on
# texts of several shapes and seeds at each size (default 1, 4 and 16 MB),
# side by side with an empty text in the same run (bench/memory.py); fails
# when a bounded shape takes more than 4 times its input.
set -eu
. "$(dirname "$0")/release.sh"
release quorliand
python3 "$here/memory.py" "$dir/build/quorliand" "$dir/memory" "$@"

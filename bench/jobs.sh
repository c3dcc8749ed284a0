#!/bin/sh
# -j on many texts: sh bench/jobs.sh [BASE] [jobs.py options]
#
# Builds a release binary of this tree and one of BASE (default: the
# commit before -j came), in $BENCH_DIR (bench/release.sh), writes 10,000
# texts of the held-out library's size (six seeds), 10,000 of every bench
# shape and 1,000 of the examples' sizes, and reports (bench/jobs.py), as
# medians of rounds that run every command in turn: texts per second of
# one run with -j 1 and -j N up to 4 (--max-jobs, at most the processors)
# against the target 0.8 x N, and for the small texts one run of this
# build, one of BASE, and 1,000 separate runs.  Exits with 1 when a rate is
# below its target.
set -eu
. "$(dirname "$0")/release.sh"
base=${1:-}
[ $# -gt 0 ] && shift
if [ -z "$base" ]; then
  first=$(git -C "$root" log --diff-filter=A --format=%H -- src/cli/jobs.cpp | tail -n 1)
  base=$first^
fi
release quorliand
rm -rf "$dir/base-src"
mkdir -p "$dir/base-src"
git -C "$root" archive "$base" | tar -x -C "$dir/base-src"
cmake -S "$dir/base-src" -B "$dir/base-build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build "$dir/base-build" -j4 --target quorliand >/dev/null
echo "bench/jobs: this tree against $(git -C "$root" rev-parse --short "$base") (BASE)"
python3 "$here/jobs.py" --bin "$dir/build/quorliand" --base "$dir/base-build/quorliand" \
  --dir "$dir/jobs" "$@"

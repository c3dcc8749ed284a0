#!/bin/sh
# The reference search on held-out texts with every `by` removed:
#   sh bench/suggest.sh [COUNT] [SEEDS] [BUDGET]
# builds a release core and bench/suggest.cpp in $BENCH_DIR (default
# /tmp/quorliand-bench), writes COUNT texts (default 6) of each shape of
# bench/suggesttexts.py for each seed of SEEDS (default "101 102 103"), and
# reports the recovery rate of the first suggestion (accepted when cited,
# and minimal), the time per statement of the whole run beside the check
# without the search, the slowest statement's search, and the rate by shape
# and by the number of labels in scope.  BUDGET is the checks one
# statement's search may make (default: the core's).
set -eu
. "$(dirname "$0")/release.sh"
count=${1:-6}
seeds=${2:-101 102 103}
budget=${3:-4000}
release quorcore
g++ -std=c++20 -O2 -Wall -Wextra -I"$root/include" -I"$root/src" -o "$dir/suggest-bench" "$here/suggest.cpp" \
    "$dir/build/libquorcore.a"
texts=$(mktemp -d)
trap 'rm -rf "$texts"' EXIT
for seed in $seeds; do
  python3 "$here/suggesttexts.py" "$texts" --count "$count" --seed "$seed" --stripped
done
"$dir/suggest-bench" --budget "$budget" "$texts"

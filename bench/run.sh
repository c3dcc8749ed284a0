#!/bin/sh
# The benchmark: sh bench/run.sh (from anywhere; takes 2 to 3 minutes).
#
# Builds a release binary in its own build directory ($BENCH_DIR, default
# /tmp/quorliand-bench), and the floor (bench/floor.cpp: a process that only
# reads a text whole and writes it out).  Generates the benchmark texts with
# bench/gen.py and checks that they are the case files of tests/cases/bench
# and that the binary still writes their listings byte for byte (all but
# the held-out library text, which no case file keeps).  Then
# reports for each text: the median wall time of whole runs ($BENCH_RUNS
# runs after a warm-up, default 11), peak memory (max RSS), the
# instructions of one run (perf stat where the kernel has the counter, else
# callgrind), the same figures of the floor and the ratios, and z3 and cvc5
# (Debian's z3 and cvc5; one that is missing is left out) deciding the same
# justifications (bench/gen.py writes each as an SMT-LIB query: one sort per
# type, one function per predicate, cited sentences asserted, the statement
# negated, check-sat between push and pop), per inference, each solver's
# time less that of its script's header alone.  Justifications that one side
# leaves undecided are timed apart from those both decide.
set -eu
. "$(dirname "$0")/release.sh"
runs=${BENCH_RUNS:-11}

release quorliand
g++ -std=c++20 -O2 -Wall -Wextra -o "$dir/floor" "$here/floor.cpp"
bin=$dir/build/quorliand

python3 "$here/gen.py" "$dir/texts" 2>/dev/null
status=0
for kind in library heavy adversarial cases blind equality wide widenever twoconst threeway threenever; do
  case=$root/tests/cases/bench/$kind
  if ! cmp -s "$dir/texts/$kind.in" "$case.in"; then
    echo "bench: $kind.in differs from the case file $case.in" >&2
    status=1
  fi
  "$bin" < "$case.in" > "$dir/texts/$kind.out" 2>/dev/null || true
  if ! cmp -s "$dir/texts/$kind.out" "$case.out"; then
    echo "bench: the listing of $kind differs from $case.out" >&2
    status=1
  fi
done
[ $status = 0 ] || exit $status

python3 "$here/measure.py" --bin "$bin" --floor "$dir/floor" --dir "$dir/texts" --runs "$runs"

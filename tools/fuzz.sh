#!/bin/sh
# Fuzzes the whole program: sh tools/fuzz.sh SECONDS [JOBS]
#
# Builds quorliand with the fuzzer's instrumentation and with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, makes the
# seed corpus from the case inputs and the examples (tests/fuzz/mkseeds.sh),
# and runs JOBS fuzzer instances (default 1) in parallel for SECONDS
# seconds on the real binary, which reads each input on standard input as
# it always does; a fatal stop (exit status 255) is an ordinary end.  At the
# end it prints the wall and CPU time, the executions, and the crashes and
# hangs found, and exits with status 1 when there was any.  The findings
# stay in build-fuzz/out/*/crashes and build-fuzz/out/*/hangs;
# tests/fuzz/triage.sh reruns them under the sanitizers and minimises them.
# The previous campaign's output is kept as build-fuzz/out.prev.
set -e
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: sh tools/fuzz.sh SECONDS [JOBS]" >&2; exit 2; }
secs=$1
jobs=${2:-1}
cd "$(dirname "$0")/.."
root=$(pwd)

if ! command -v afl-fuzz >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "installing: afl++"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq afl++ >/dev/null
fi
sh tools/deps.sh

# The link-time instrumentation also collects the keyword comparisons into a
# dictionary of its own; the plain compiler wrapper is the fallback.
cc=afl-clang-fast
command -v afl-clang-lto >/dev/null 2>&1 && cc=afl-clang-lto
dir=$root/build-fuzz
CC=$cc CXX=$cc++ cmake -S . -B "$dir/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_SANITIZE=ON >/dev/null
cmake --build "$dir/asan" -j "$(nproc)" --target quorliand >/dev/null
# A second binary records the operands of comparisons for the first
# instance (input-to-state mutation); it needs no sanitizers.
AFL_LLVM_CMPLOG=1 CC=$cc CXX=$cc++ cmake -S . -B "$dir/cmplog" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
AFL_LLVM_CMPLOG=1 cmake --build "$dir/cmplog" -j "$(nproc)" --target quorliand >/dev/null

rm -rf "$dir/seeds"
sh tests/fuzz/mkseeds.sh "$dir/seeds"
if [ -d "$dir/out" ]; then
  rm -rf "$dir/out.prev"
  mv "$dir/out" "$dir/out.prev"
fi
mkdir -p "$dir/log"

export AFL_NO_UI=1
export AFL_SKIP_CPUFREQ=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_NO_AFFINITY=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0

# Each secondary instance follows another power schedule; the first
# instance also uses the comparison log.
schedules="fast explore coe rare exploit seek lin quad mmopt"
start=$(date +%s)
i=0
while [ "$i" -lt "$jobs" ]; do
  if [ "$i" = 0 ]; then
    role="-M f0 -c $dir/cmplog/quorliand"
  else
    p=$(echo "$schedules" | cut -d' ' -f$(( (i - 1) % 9 + 1 )))
    role="-S f$i -p $p"
  fi
  # shellcheck disable=SC2086
  afl-fuzz -i "$dir/seeds" -o "$dir/out" $role -x tests/fuzz/quorliand.dict \
           -m none -t 1000 -V "$secs" -- "$dir/asan/quorliand" \
           > "$dir/log/f$i.log" 2>&1 &
  i=$((i + 1))
done
wait
end=$(date +%s)

execs=0
crashes=0
hangs=0
for s in "$dir"/out/*/fuzzer_stats; do
  [ -f "$s" ] || continue
  e=$(sed -n 's/^execs_done *: *//p' "$s")
  execs=$((execs + ${e:-0}))
done
for f in "$dir"/out/*/crashes/id:*; do [ -f "$f" ] && crashes=$((crashes + 1)); done
for f in "$dir"/out/*/hangs/id:*; do [ -f "$f" ] && hangs=$((hangs + 1)); done
echo "instances: $jobs, wall time: $((end - start)) s"
times > "$dir/log/times"
echo "CPU time of the instances and the runs (user, system): $(tail -n 1 "$dir/log/times")"
echo "executions: $execs"
echo "crashes: $crashes"
echo "hangs: $hangs"
[ "$execs" -gt 0 ] || { echo "no execution: see $dir/log/" >&2; exit 1; }
[ "$crashes" = 0 ] && [ "$hangs" = 0 ]

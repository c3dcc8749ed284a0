#!/bin/sh
# Fuzzes the whole program: sh tools/fuzz.sh SECONDS [JOBS] [lsp]
#
# With "lsp", the target is the language server (quorliand --lsp reading a
# session on standard input), seeded with framed sessions
# (tests/fuzz/lspseeds.sh), and the output goes to build-fuzz/lsp/.
#
# Builds quorliand with the fuzzer's instrumentation and with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, makes the
# seed corpus from the case inputs, the examples and the inputs the
# previous campaign kept (tests/fuzz/mkseeds.sh, then afl-cmin),
# and runs JOBS fuzzer instances (default 1) in parallel for SECONDS
# seconds on the real binary, which reads each input on standard input as
# it always does; a fatal stop (exit status 255) is an ordinary end.  At the
# end it prints the wall and CPU time, the executions, and the crashes and
# hangs found, and exits with status 1 when there was any.  The findings
# stay in build-fuzz/out/*/crashes and build-fuzz/out/*/hangs;
# tests/fuzz/triage.sh reruns them under the sanitizers and minimises them.
# The previous campaign's output is kept as build-fuzz/out.prev (triage its
# findings before the next campaign replaces it).
set -e
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: sh tools/fuzz.sh SECONDS [JOBS] [lsp]" >&2; exit 2; }
secs=$1
jobs=${2:-1}
mode=${3:-}
args=""
[ "$mode" = lsp ] && args="--lsp"
cd "$(dirname "$0")/.."
root=$(pwd)

if ! command -v afl-fuzz >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "installing: afl++"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq afl++ >/dev/null
fi
sh tools/deps.sh

# The link-time instrumentation also collects the keyword comparisons into a
# dictionary of its own; the plain compiler wrapper is the fallback.
cc=afl-clang-fast
command -v afl-clang-lto >/dev/null 2>&1 && cc=afl-clang-lto
dir=$root/build-fuzz
mkdir -p "$dir/log"
out=$dir/out
[ "$mode" = lsp ] && out=$dir/lsp
# Builds target quorliand in $1 with the cmake options that follow; the
# compilers' chatter goes to the log, which is shown when the build fails.
build() {
  b=$1
  shift
  { CC=$cc CXX=$cc++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
    cmake --build "$b" -j "$(nproc)" --target quorliand; } > "$dir/log/build.log" 2>&1 ||
    { cat "$dir/log/build.log"; exit 1; }
}
build "$dir/asan" -DQUOR_SANITIZE=ON
# A second binary records the operands of comparisons for the first
# instance (input-to-state mutation); it needs no sanitizers.
AFL_LLVM_CMPLOG=1
export AFL_LLVM_CMPLOG
build "$dir/cmplog"
unset AFL_LLVM_CMPLOG

# The seeds, with the inputs the previous campaign kept, reduced to a set of
# the same coverage.
rm -rf "$dir/seeds" "$dir/seeds.all"
if [ "$mode" = lsp ]; then
  sh tests/fuzz/lspseeds.sh "$dir/seeds.all"
else
  sh tests/fuzz/mkseeds.sh "$dir/seeds.all"
fi
if [ -d "$out" ]; then
  rm -rf "$out.prev"
  mv "$out" "$out.prev"
fi
n=0
for f in "$out".prev/*/queue/id:*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$dir/seeds.all/prev-$n"
done
ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1 \
  afl-cmin -i "$dir/seeds.all" -o "$dir/seeds" -m none -t 5000 -- "$dir/asan/quorliand" $args \
  > "$dir/log/cmin.log" 2>&1
echo "$(ls "$dir/seeds" | wc -l) seeds after reduction (of $(ls "$dir/seeds.all" | wc -l))"

export AFL_NO_UI=1
export AFL_SKIP_CPUFREQ=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_NO_AFFINITY=1
# A run is stopped after one second, and saved as a hang only when it is
# still running after ten: the case files that load the checker heavily take
# a few seconds under the sanitizers, and so do many of their mutants.
export AFL_HANG_TMOUT=10000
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
  afl-fuzz -i "$dir/seeds" -o "$out" $role -x tests/fuzz/quorliand.dict \
           -m none -t 1000 -V "$secs" -- "$dir/asan/quorliand" $args \
           > "$dir/log/f$i.log" 2>&1 &
  i=$((i + 1))
done
wait
end=$(date +%s)

execs=0
crashes=0
hangs=0
for s in "$out"/*/fuzzer_stats; do
  [ -f "$s" ] || continue
  e=$(sed -n 's/^execs_done *: *//p' "$s")
  execs=$((execs + ${e:-0}))
done
for f in "$out"/*/crashes/id:*; do [ -f "$f" ] && crashes=$((crashes + 1)); done
for f in "$out"/*/hangs/id:*; do [ -f "$f" ] && hangs=$((hangs + 1)); done
echo "instances: $jobs, wall time: $((end - start)) s"
times > "$dir/log/times"
echo "CPU time of the instances and the runs (user, system): $(tail -n 1 "$dir/log/times")"
echo "executions: $execs"
echo "crashes: $crashes"
echo "hangs: $hangs"
[ "$execs" -gt 0 ] || { echo "no execution: see $dir/log/" >&2; exit 1; }
[ "$crashes" = 0 ] && [ "$hangs" = 0 ]

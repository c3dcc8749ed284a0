#!/bin/sh
# Triage of a campaign of tools/fuzz.sh: every input saved in
# build-fuzz/out/*/crashes and build-fuzz/out/*/hangs is run again on the
# sanitizer binary of the campaign with symbolised reports, grouped by the
# report's summary line (a run still going after 10 seconds is a hang, one
# that ends after more than a second is slow), and the
# first input of each group is minimised with afl-tmin.  Writes into
# build-fuzz/triage/: <group>.in (the saved input), <group>.min (the
# minimised one) and <group>.report (the report on the minimised input),
# and prints one line per group.
set -e
cd "$(dirname "$0")/../.."
dir=$(pwd)/build-fuzz
bin=$dir/asan/quorliand
out=$dir/triage
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=1:print_stacktrace=1

# The summary line of the report of a run on input $1; "hang" when it is
# still running after 10 seconds, "slow" when it ends after more than one.
summary() {
  rc=0
  t0=$(date +%s%N)
  timeout 10 "$bin" < "$1" > /dev/null 2> "$out/last.err" || rc=$?
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  s=$(grep -m1 -E "^SUMMARY:|runtime error:" "$out/last.err" | sed 's/^SUMMARY: //')
  if [ -z "$s" ]; then
    if [ "$rc" = 124 ]; then
      s="hang"
    elif [ "$ms" -ge 1000 ] || [ "$2" = hang ]; then
      # over the fuzzer's one second (once), but it ends: grouped by whole
      # seconds
      s="slow: about $(( ms / 1000 )) s, status $rc"
    else
      s="no report (status $rc)"
    fi
  fi
  echo "$s"
}

n=0
for f in "$dir"/out/*/crashes/id:* "$dir"/out/*/hangs/id:*; do
  [ -f "$f" ] || continue
  kind=crash
  case $f in */hangs/*) kind=hang ;; esac
  s=$(summary "$f" $kind)
  key=$(echo "$s" | cksum | cut -d' ' -f1)
  [ -f "$out/$key.in" ] && continue
  n=$((n + 1))
  cp "$f" "$out/$key.in"
  echo "$s" > "$out/$key.summary"
  # A crash is minimised to an input with the same report, a hang to one
  # that still runs over ten seconds; a slow input is kept as it is (each
  # try of the minimiser would take seconds).
  case $s in
    slow:*) cp "$out/$key.in" "$out/$key.min" ;;
    *)
      mode=""
      [ "$kind" = hang ] && mode="-H"
      # shellcheck disable=SC2086
      ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1 \
      UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0 \
      AFL_SKIP_CPUFREQ=1 afl-tmin $mode -m none -t 10000 -i "$out/$key.in" -o "$out/$key.min" \
        -- "$bin" > "$out/$key.tmin.log" 2>&1 || cp "$out/$key.in" "$out/$key.min"
      ;;
  esac
  timeout 10 "$bin" < "$out/$key.min" > /dev/null 2> "$out/$key.report" || true
  echo "$key: $s ($(wc -c < "$out/$key.in") bytes, minimised $(wc -c < "$out/$key.min"))"
done
rm -f "$out/last.err"
echo "$n distinct findings in $out"

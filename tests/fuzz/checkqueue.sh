#!/bin/sh
# The faults a fuzzer does not see: runs every input of the queues of the
# last campaign (build-fuzz/out/*/queue) on a binary (QUORLIAND, default
# build/quorliand) and reports each run that ends without a whole listing:
# an exit status other than 0, 1 and 255, output that does not begin with
# the banner or does not end with a verdict, or a verdict that disagrees
# with the exit status ("Thanks, OK" with 0, "S O R R Y" with 1 and 255).
# Copies the inputs of such runs to build-fuzz/quiet/ and exits with
# status 1 when there was any.
cd "$(dirname "$0")/../.."
bin=${QUORLIAND:-build/quorliand}
dir=build-fuzz
rm -rf "$dir/quiet"
mkdir -p "$dir/quiet"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
banner='!! QUORLIAND UNIX  version 2.2  Dep of Comp Sci, Univ of Tervane'
runs=0
bad=0
for f in "$dir"/out/*/queue/id:*; do
  [ -f "$f" ] || continue
  runs=$((runs + 1))
  rc=0
  timeout 10 "$bin" < "$f" > "$out" 2>/dev/null || rc=$?
  verdict=$(tail -n 2 "$out" | head -n 1)
  why=""
  case $rc in
    0) [ "$verdict" = "!! Thanks, OK" ] || why="status 0 without \"Thanks, OK\"" ;;
    1|255) [ "$verdict" = "!! S O R R Y" ] || why="status $rc without \"S O R R Y\"" ;;
    *) why="status $rc" ;;
  esac
  [ -z "$why" ] && [ "$(head -n 1 "$out")" != "$banner" ] && why="no banner"
  if [ -n "$why" ]; then
    bad=$((bad + 1))
    cp "$f" "$dir/quiet/$bad.in"
    echo "$dir/quiet/$bad.in: $why ($f)"
  fi
done
echo "checkqueue: $((runs - bad)) passed, $bad failed"
[ "$bad" = 0 ]

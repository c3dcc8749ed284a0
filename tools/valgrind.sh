#!/bin/sh
# sh tools/valgrind.sh [DIR...]
#
# Runs the input of every case file (tests/cases/**/*.in) and every example,
# or every file in the DIRs given (a fuzzing corpus), under valgrind's
# memcheck, and exits non-zero when any run had an error.  The binary is
# QUORLIAND, or else the normal build's twin with the shared C library
# (build/quorliand-dynamic, built first by tools/build.sh), whose allocator
# memcheck can replace.
#
# An error is anything memcheck counts in its error summary: an invalid
# read or write, a use of an uninitialised value, an invalid free, and
# every leak that is definitely or possibly lost.  A check frees what it
# allocated (the input copy, the variable table, the working list, the
# parse stacks) before it returns, also after a fatal stop.  memcheck's own exit status for an
# error is 99, a status the program itself never uses; the listing and the
# program's status are not checked here (the suite does that).  Last, every
# case and example is checked in one process, ten rounds over.
set -e
dirs=""
for d in "$@"; do
  dirs="$dirs $(cd "$d" && pwd)"
done
cd "$(dirname "$0")/.."
bin=${QUORLIAND:-}
if [ -z "$bin" ]; then
  sh tools/build.sh >/dev/null
  bin=build/quorliand-dynamic
fi
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
command -v valgrind >/dev/null 2>&1 || {
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq valgrind >/dev/null
}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export bin logs
if [ -n "$dirs" ]; then
  # shellcheck disable=SC2086
  find $dirs -type f | sort > "$logs/list"
else
  find tests/cases examples -type f \( -name '*.in' -o -path 'examples/*' \) | sort > "$logs/list"
fi
# One run: the log of memcheck is kept as LOGS/<n>.log, and its name is
# written to LOGS/<n>.bad when the run had an error.
# A case with a NAME.args file runs as the suite runs it: in the case's own
# directory with the words of NAME.args as arguments.
nl -ba "$logs/list" | xargs -P "$(nproc)" -L 1 sh -c '
  n=$1; f=$2
  args=""
  [ -f "${f%.in}.args" ] && args=$(cat "${f%.in}.args")
  set -f
  # shellcheck disable=SC2086
  (cd "$(dirname "$f")" &&
   valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
            --errors-for-leak-kinds=definite,possible --show-leak-kinds=definite,possible \
            --log-file="$logs/$n.log" "$bin" $args) < "$f" > /dev/null 2>&1 && rc=0 || rc=$?
  if [ "$rc" = 99 ] || ! grep -q "ERROR SUMMARY: 0 errors" "$logs/$n.log"; then
    echo "$f" > "$logs/$n.bad"
  fi
' sh
runs=$(wc -l < "$logs/list")
# Every case and example checked in one process, ten rounds over (more than
# two thousand checks): no check may leave an error or a leak behind.
if [ -z "$dirs" ] && [ -x build/tests/inprocess ]; then
  runs=$((runs + 1))
  n=inprocess
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
           --errors-for-leak-kinds=definite,possible --show-leak-kinds=definite,possible \
           --log-file="$logs/$n.log" build/tests/inprocess --rounds 10 tests/cases examples \
           > /dev/null 2>&1 && rc=0 || rc=$?
  if [ "$rc" != 0 ] || ! grep -q "ERROR SUMMARY: 0 errors" "$logs/$n.log"; then
    echo "build/tests/inprocess --rounds 10" > "$logs/$n.bad"
  fi
fi
bad=0
for b in "$logs"/*.bad; do
  [ -f "$b" ] || continue
  bad=$((bad + 1))
  n=$(basename "$b" .bad)
  echo "---- $(cat "$b")"
  cat "$logs/$n.log"
done
echo "valgrind: $((runs - bad)) passed, $bad failed"
[ "$bad" = 0 ]

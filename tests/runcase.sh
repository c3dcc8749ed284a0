#!/bin/sh
# Runs one case file: BIN < BASE.in must print exactly BASE.out and exit
# with the status in BASE.rc.
#
# A case with a BASE.args file is a command-line case: the words of
# BASE.args are passed as arguments, the binary runs in the case's own
# directory (so a file argument names a file beside the case), and
# standard input is still BASE.in.  With a BASE.err file, standard error
# must be exactly BASE.err.
bin=$1
base=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
if [ -f "$base.args" ]; then
  # shellcheck disable=SC2046
  (cd "$(dirname "$base")" && set -f && "$bin" $(cat "$base.args")) \
    < "$base.in" > "$out" 2> "$err"
else
  "$bin" < "$base.in" > "$out" 2> "$err"
fi
rc=$?
want=$(cat "$base.rc" 2>/dev/null || echo 0)
status=0
if ! cmp -s "$out" "$base.out"; then
  echo "listing differs from $base.out:"
  diff "$base.out" "$out" | head -n 40
  status=1
fi
if [ -f "$base.err" ] && ! cmp -s "$err" "$base.err"; then
  echo "standard error differs from $base.err:"
  diff "$base.err" "$err" | head -n 40
  status=1
fi
if [ "$rc" != "$want" ]; then
  echo "exit status $rc, expected $want"
  status=1
fi
exit $status

#!/bin/sh
# Runs one case file: BIN < BASE.in must print exactly BASE.out and exit
# with the status in BASE.rc.
bin=$1
base=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" < "$base.in" > "$out" 2>/dev/null
rc=$?
want=$(cat "$base.rc" 2>/dev/null || echo 0)
status=0
if ! cmp -s "$out" "$base.out"; then
  echo "listing differs from $base.out:"
  diff "$base.out" "$out" | head -n 40
  status=1
fi
if [ "$rc" != "$want" ]; then
  echo "exit status $rc, expected $want"
  status=1
fi
exit $status

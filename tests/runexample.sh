#!/bin/sh
# Checks one example text, TEXT.quor, as a user would: BIN TEXT.quor.
# With TEXT.lst beside it, the listing must be exactly TEXT.lst and the
# exit status that of its verdict (1 for "S O R R Y", 0 for "Thanks, OK");
# without one, the text must be accepted: verdict "Thanks, OK", status 0.
bin=$1
text=$2
lst=${text%.quor}.lst
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" "$text" > "$out" 2>/dev/null
rc=$?
status=0
if [ -f "$lst" ]; then
  want=0
  grep -qx '!! S O R R Y' "$lst" && want=1
  if ! cmp -s "$out" "$lst"; then
    echo "listing differs from $lst:"
    diff "$lst" "$out" | head -n 40
    status=1
  fi
else
  want=0
  if [ "$(tail -n 2 "$out" | head -n 1)" != "!! Thanks, OK" ]; then
    echo "$text is not accepted:"
    grep -v '^!!' "$out" | grep -B 1 -A 1 '^\*\*' | head -n 40
    status=1
  fi
fi
if [ "$rc" != "$want" ]; then
  echo "exit status $rc, expected $want"
  status=1
fi
exit $status

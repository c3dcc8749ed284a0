#!/bin/sh
# Writes NAME.out and NAME.rc for each given NAME.in from the current
# binary.  Read every listing it writes before committing it: a case file
# is only as good as the review of its expected listing.
bin=${QUORLIAND:-build/quorliand}
for input in "$@"; do
  base=${input%.in}
  "$bin" < "$input" > "$base.out" 2>/dev/null
  echo $? > "$base.rc"
  echo "== $base (exit $(cat "$base.rc"))"
  cat "$base.out"
done

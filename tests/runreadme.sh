#!/bin/sh
# Checks the texts shown in README.md: every ```text block that is a text
# (it does not begin with "!!") must be accepted, every block that is a
# listing must be exactly what checking that listing again writes, and
# every ```console block exactly what its command line writes.
bin=$1
readme=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk -v dir="$dir" '
  /^```text$/ { n++; f = sprintf("%s/block%02d", dir, n); inblock = 1; next }
  /^```$/ { inblock = 0; next }
  inblock { print > f }
' "$readme"
# A ```console block shows a command line, "$ quorliand ARGUMENTS", and
# what it writes: run in README.md's directory, it must write exactly that.
awk -v dir="$dir" '
  /^```console$/ { n++; f = sprintf("%s/console%02d", dir, n); inblock = 1; next }
  /^```$/ { inblock = 0; next }
  inblock { print > f }
' "$readme"
status=0
for block in "$dir"/console*; do
  [ -f "$block" ] || continue
  args=$(head -n 1 "$block" | sed -n 's/^\$ quorliand //p')
  tail -n +2 "$block" > "$dir/want"
  # shellcheck disable=SC2086
  (cd "$(dirname "$readme")" && set -f && "$bin" $args) > "$dir/out" 2>/dev/null
  if [ -z "$args" ] || ! cmp -s "$dir/out" "$dir/want"; then
    echo "README.md shows what quorliand $args writes otherwise:"
    diff "$dir/want" "$dir/out" | head -n 40
    status=1
  fi
done
for block in "$dir"/block*; do
  [ -f "$block" ] || continue
  "$bin" "$block" > "$dir/out" 2>/dev/null
  rc=$?
  if [ "$(head -c 2 "$block")" = "!!" ]; then
    if ! cmp -s "$dir/out" "$block"; then
      echo "the listing in README.md is not what the checker writes:"
      diff "$block" "$dir/out" | head -n 40
      status=1
    fi
  elif [ "$rc" != 0 ]; then
    echo "a text in README.md is not accepted (exit status $rc):"
    grep -v '^!!' "$dir/out" | head -n 60
    status=1
  fi
done
exit $status

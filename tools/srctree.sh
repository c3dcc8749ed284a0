#!/bin/sh
# Copies the source tree as it stands (the files git keeps, changed or not,
# and new ones it does not ignore) into DIR, for the package and release
# builds; outside a git checkout, everything but the build directories.
set -e
cd "$(dirname "$0")/.."
dest=$1
mkdir -p "$dest"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done; true' sh |
    tar --null -T - -cf - | tar -xf - -C "$dest"
else
  tar --exclude='./build*' --exclude=node_modules -cf - . | tar -xf - -C "$dest"
fi

#!/bin/sh
# The version is one literal, the CMake project's: --version, the listing's
# banner and the editor extension's package give it.
#   sh tests/version.sh BIN VERSION ROOT
set -eu
bin=$1 version=$2 root=$3
fail=0
got=$("$bin" --version)
[ "$got" = "quorliand version $version" ] || { echo "--version says: $got"; fail=1; }
banner=$(printf '' | "$bin" | head -n 1)
case $banner in
  *" version $version  "*) ;;
  *) echo "the banner says: $banner"; fail=1 ;;
esac
pkg=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$root/editors/vscode/package.json")
case $pkg in
  "$version" | "$version".*) ;;
  *) echo "editors/vscode/package.json has version $pkg"; fail=1 ;;
esac
exit $fail

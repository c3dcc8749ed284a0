#!/bin/sh
# The distribution as a user or a packager gets it (run by tools/test.sh):
# 1. the Debian package (tools/package.sh, lintian with no errors) unpacked
#    into a clean directory root holds the checker, its manual page, the
#    completions, the copyright file with the licence of LICENSE and the
#    docs, and the unpacked checker checks the unpacked examples;
# 2. the release tarball (tools/release.sh) builds with CMake alone, no
#    test programs and, where a network namespace can be had, no network,
#    and its checker checks its examples.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "dist: $*"; status=1; }
version=$(sed -n 's/^project(quorliand VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "== the Debian package"
sh tools/package.sh "$dir/deb"
deb=$dir/deb/quorliand_${version}_$(dpkg --print-architecture).deb
dpkg-deb --info "$deb" | sed -n 's/^ *\(Package\|Version\|Architecture\|Depends\):/&/p'
dpkg -x "$deb" "$dir/root"
r=$dir/root
for f in usr/bin/quorliand usr/share/man/man1/quorliand.1.gz usr/share/doc/quorliand/copyright \
         usr/share/doc/quorliand/README.md.gz usr/share/doc/quorliand/changelog.gz \
         usr/share/doc/quorliand/examples/mistakes.lst usr/share/bash-completion/completions/quorliand \
         usr/share/zsh/vendor-completions/_quorliand usr/share/quorliand/editors/vscode/package.json; do
  [ -f "$r/$f" ] || fail "the package has no $f"
done
# the copyright file's licence is LICENSE's, word for word
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$r/usr/share/doc/quorliand/copyright" | sed 's/^ //; s/^\.$//' > "$dir/licence"
sed -n '/^Permission/,$p' LICENSE | cmp -s - "$dir/licence" || fail "the copyright file's licence is not LICENSE's"
for p in package.json editors/vscode/package.json web/package.json; do
  [ ! -f "$p" ] || grep -q '"license": "MIT"' "$p" || fail "$p does not say MIT"
done
head -n 1 LICENSE | grep -qx 'MIT License' || fail "LICENSE is not MIT's"
for text in "$r"/usr/share/doc/quorliand/examples/*.quor; do
  sh tests/runexample.sh "$r/usr/bin/quorliand" "$text" || fail "unpacked package: $text"
done
"$r/usr/bin/quorliand" --version | grep -qx "quorliand version $version" || fail "unpacked package: --version"
# Debian's hardening: a position-independent executable, relocations read-only
# and bound at once, fortified calls, no symbols left
readelf -h "$r/usr/bin/quorliand" | grep -q 'Type: *DYN' || fail "the packaged checker is not position-independent"
readelf -lW "$r/usr/bin/quorliand" | grep -q GNU_RELRO || fail "the packaged checker has no RELRO"
readelf -d "$r/usr/bin/quorliand" | grep -q 'BIND_NOW' || fail "the packaged checker is not bound at once"
readelf -sW --dyn-syms "$r/usr/bin/quorliand" | grep -q '__[a-z]*_chk' || fail "the packaged checker calls no fortified function"
! readelf -S "$r/usr/bin/quorliand" | grep -q '\.symtab' || fail "the packaged checker is not stripped"

echo "== the release tarball, built offline"
sh tools/release.sh "$dir/dist"
tar -C "$dir" -xzf "$dir/dist/quorliand-$version.tar.gz"
src=$dir/quorliand-$version
offline=""
if unshare -rn true 2>/dev/null; then
  offline="unshare -rn"
else
  echo "(no network namespace here: the tarball is built with the network as it is)"
fi
$offline sh -c 'cmake -S "$1" -B "$1/build" -DQUOR_TESTS=OFF >/dev/null && cmake --build "$1/build" -j 4 >/dev/null' sh "$src" ||
  fail "the release tarball does not build"
for t in quorliand-dynamic tests/inprocess tests/nomem tests/unittests tests/lsptests; do
  [ ! -e "$src/build/$t" ] || fail "-DQUOR_TESTS=OFF built $t"
done
for text in "$src"/examples/*.quor; do
  sh tests/runexample.sh "$src/build/quorliand" "$text" || fail "release build: $text"
done
[ $status = 0 ] && echo "dist: the package and the release tarball: passed"
exit $status

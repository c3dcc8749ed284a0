#!/bin/sh
# Builds the Debian package quorliand_VERSION_ARCH.deb into build-deb/
# (or into DIR, `sh tools/package.sh DIR`), with the source package beside
# it, from debian/ with dpkg-buildpackage, in a copy of the source tree
# (dpkg-buildpackage writes beside the tree it builds), and runs lintian on
# both: any error fails.  The package's version is the project's (CMakeLists.txt), which
# debian/changelog must name.  Installs debhelper, lintian and the build's
# own tools when missing (tools/deps.sh test).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-$root/build-deb}
sh tools/deps.sh test >/dev/null
version=$(sed -n 's/^project(quorliand VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$logged" ]; then
  echo "package: debian/changelog is at $logged, the project at $version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh tools/srctree.sh "$work/quorliand-$version"
(cd "$work/quorliand-$version" &&
   dpkg-buildpackage -us -uc -j"${QUOR_JOBS:-4}" > "$work/build.log" 2>&1) || {
  tail -n 60 "$work/build.log"
  exit 1
}
mkdir -p "$out"
deb=quorliand_${version}_$arch.deb
changes=quorliand_${version}_$arch.changes
cp "$work/$deb" "$work/quorliand_$version.dsc" "$work/quorliand_$version.tar.xz" "$work/$changes" "$out/"
echo "package: $out/$deb"
# lintian's verdict, kept beside the package; an error fails the build
lintian --display-info --pedantic "$work/$changes" 2>&1 |
  grep -v 'running with root privileges' > "$out/lintian.txt" || true
echo "lintian --display-info --pedantic $changes (the source and binary packages):"
if [ -s "$out/lintian.txt" ]; then cat "$out/lintian.txt"; else echo "(no tags)"; fi
if grep -q '^E:' "$out/lintian.txt"; then
  echo "package: lintian reports errors" >&2
  exit 1
fi

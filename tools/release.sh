#!/bin/sh
# Makes the release tarball build-dist/quorliand-VERSION.tar.gz (or in DIR,
# `sh tools/release.sh DIR`): the source tree as it stands, under
# quorliand-VERSION/, with the same bytes for the same tree (files sorted,
# owner root, times from the last commit).  It builds with CMake alone and
# no network (the playground's npm packages are fetched only by the
# playground's own build, tools/web.sh).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-$root/build-dist}
version=$(sed -n 's/^project(quorliand VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=quorliand-$version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh tools/srctree.sh "$work/$name"
stamp=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
mkdir -p "$out"
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
    -cf - "$name" | gzip -n -9 > "$out/$name.tar.gz"
echo "release: $out/$name.tar.gz"

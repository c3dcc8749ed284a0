#!/bin/sh
# Builds the browser playground into build-web/: the site (index.html with
# main.js, worker.js and quorweb.wasm) and the single file quorliand.html
# that works from disk.  The core is compiled from the same sources as the
# native build, with Debian's emscripten; the page is bundled from web/
# with the packages of web/package-lock.json, the single file's module
# deflated by zopfli.  Installs what it needs when missing.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-web

need=""
command -v em++ >/dev/null 2>&1 || need="$need emscripten"
[ -d /usr/share/nodejs/acorn ] || need="$need node-acorn"
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v zopfli >/dev/null 2>&1 || need="$need zopfli"
command -v bison >/dev/null 2>&1 || need="$need bison"
command -v python3 >/dev/null 2>&1 || need="$need python3"
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
if [ -n "$need" ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "installing:$need"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq $need >/dev/null
fi

# emscripten's JavaScript optimiser needs Debian's acorn.
NODE_PATH=/usr/share/nodejs
export NODE_PATH

# nlohmann's headers through a directory holding only a link to them.
mkdir -p "$out/inc"
ln -sfn /usr/include/nlohmann "$out/inc/nlohmann"

emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DQUOR_WEB_INCLUDE="$out/inc" >/dev/null
cmake --build "$out/cmake" --target quorweb -j "${JOBS:-$(nproc)}"

cd web
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node build.mjs "$out/cmake/web/wasm" "$out"
echo "built $out/index.html and $out/quorliand.html"

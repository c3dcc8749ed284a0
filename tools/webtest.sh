#!/bin/sh
# Builds the playground (tools/web.sh) and runs its tests in headless
# Chromium (web/test/browser.mjs) against the native build in build/:
# every case file and example must show the native listing and status.
# Installs Chromium when missing.  The screenshot of the page with errors
# is left in build-web/screenshot.png.
set -e
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "installing: chromium"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq chromium >/dev/null
fi
[ -x build/quorliand ] || sh tools/build.sh
sh tools/web.sh
node web/test/browser.mjs build-web build/quorliand

#!/bin/sh
# Builds quorliand and runs the whole test suite (the case files and the
# unit tests) twice: on the normal build in build/, and on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/; then the
# Debian package and the release tarball (tests/dist.sh), the editor
# extension's tests and the browser playground's (tools/webtest.sh).
# Installs what the tests need first (tools/deps.sh test).
#
# Under the sanitizers every report goes to a log file in
# build-asan/sanlogs/ and ends the process with status 86, a status the
# program itself never uses; a case file or a death test whose process hit
# a report therefore fails, and any log left behind fails the run and is
# printed, whatever the test's own verdict was.
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc)
sh tools/deps.sh test
sh tools/build.sh
status=0
ctest --test-dir build -j "$jobs" --output-on-failure || status=1

echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
logs=$(pwd)/build-asan/sanlogs
rm -rf "$logs"
mkdir -p "$logs"
ASAN_OPTIONS="log_path=$logs/asan:exitcode=86:detect_leaks=1:abort_on_error=0" \
UBSAN_OPTIONS="log_path=$logs/ubsan:exitcode=86:print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
if [ -n "$(ls -A "$logs")" ]; then
  echo "sanitizer reports:"
  for f in "$logs"/*; do
    echo "---- $f"
    cat "$f"
  done
  status=1
fi

echo "== the recipes for many texts: xargs, GNU parallel, --sshlogin over an sshd of the test's own"
sh tests/recipes.sh build/quorliand || status=1

echo "== the Debian package and the release tarball"
sh tests/dist.sh || status=1

echo "== the editor extension: npm ci, the bundle, the grammar's tests, the .vsix"
# the .vsix holds the bundle and the declarations, nothing of node_modules
(cd editors/vscode && npm ci --no-audit --no-fund && npm run build && npm test && npm run package &&
  python3 -c 'import sys, zipfile; n = zipfile.ZipFile("quorliand.vsix").namelist()
sys.exit(not ("extension/dist/extension.js" in n and "extension/syntaxes/quorliand.tmLanguage.json" in n
              and not any("node_modules" in f or "/src/" in f or "/test/" in f for f in n)))') || status=1

echo "== the browser playground in headless Chromium"
sh tools/webtest.sh || status=1
exit $status

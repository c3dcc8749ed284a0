#!/bin/sh
# Builds quorliand and runs the whole test suite: the case files and the
# unit tests.
set -e
cd "$(dirname "$0")/.."
sh tools/build.sh
ctest --test-dir build -j "$(nproc)" --output-on-failure

#!/bin/sh
# Builds quorliand into build/, installing what building needs when it is
# missing (tools/deps.sh: a C++ compiler, CMake, Bison, Python 3,
# nlohmann-json; nothing that only the tests use).  The tests are built too
# where their own tools are found; -DQUOR_TESTS=OFF (the README's plain
# CMake route) builds the checker alone.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

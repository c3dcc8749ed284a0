#!/bin/sh
# Regenerates docs/errors.md from the error index (src/face/errorindex.cpp).
set -e
cd "$(dirname "$0")/.."
cmake --build build --target errordoc >/dev/null
build/errordoc > docs/errors.md

#!/bin/sh
# Installs what building and testing need when it is missing: Bison (the
# parse tables are computed at build time), z3 (the checker's differential
# test), GoogleTest, nlohmann-json (the JSON of results), Node.js with npm
# (the editor extension), Neovim (the language server's client test),
# python3-jsonschema (the SARIF output's test), mandoc (the manual's) and
# strace (read errors injected into standard input).
# Uses Debian's packages.
set -e
need=""
command -v bison >/dev/null 2>&1 || need="$need bison"
command -v z3 >/dev/null 2>&1 || need="$need z3"
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v python3 >/dev/null 2>&1 || need="$need python3"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
# The editor extension is built and its grammar tested with Node.js and npm;
# the language server is tested through Neovim's built-in client.
command -v npm >/dev/null 2>&1 || need="$need nodejs npm"
command -v nvim >/dev/null 2>&1 || need="$need neovim"
python3 -c 'import jsonschema' >/dev/null 2>&1 || need="$need python3-jsonschema"
command -v mandoc >/dev/null 2>&1 || need="$need mandoc"
command -v strace >/dev/null 2>&1 || need="$need strace"
[ -z "$need" ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
echo "installing:$need"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need >/dev/null

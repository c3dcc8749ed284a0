#!/bin/sh
# Installs from Debian's packages what is missing of what the checker needs
# to build: a C++ compiler, CMake, Bison (the parse tables are computed at
# build time), Python 3 (which turns Bison's report into tables) and
# nlohmann-json (the JSON of results).
#
# `sh tools/deps.sh test` adds what only the tests need: z3 (the checker's
# differential test), GoogleTest, Node.js with npm (the editor extension),
# Neovim (the language server's client test and the Vim syntax file's),
# Emacs without X and eglot (the Emacs mode's batch test), python3-jsonschema (the SARIF
# output's test), mandoc (the manual's), strace (read errors injected into
# standard input), debhelper, lintian and fakeroot (the Debian package),
# GNU parallel, rsync and the OpenSSH server and client (the recipes for
# many machines, tried against an sshd of the test's own) and zsh (the
# completion's syntax).
#
# Where something is missing and apt-get is not there, it names what is
# missing and fails.
set -e
need=""
command -v c++ >/dev/null 2>&1 || need="$need g++"
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v make >/dev/null 2>&1 || command -v ninja >/dev/null 2>&1 || need="$need make"
command -v bison >/dev/null 2>&1 || need="$need bison"
command -v python3 >/dev/null 2>&1 || need="$need python3"
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
if [ "${1:-}" = test ]; then
  command -v z3 >/dev/null 2>&1 || need="$need z3"
  [ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
  command -v npm >/dev/null 2>&1 || need="$need nodejs npm"
  command -v nvim >/dev/null 2>&1 || need="$need neovim"
  command -v emacs >/dev/null 2>&1 || need="$need emacs-nox"
  [ -d /usr/share/emacs/site-lisp/elpa-src ] && ls /usr/share/emacs/site-lisp/elpa-src | grep -q '^eglot' ||
    need="$need elpa-eglot"
  python3 -c 'import jsonschema' >/dev/null 2>&1 || need="$need python3-jsonschema"
  command -v mandoc >/dev/null 2>&1 || need="$need mandoc"
  command -v strace >/dev/null 2>&1 || need="$need strace"
  command -v dh >/dev/null 2>&1 || need="$need debhelper"
  command -v dpkg-buildpackage >/dev/null 2>&1 || need="$need dpkg-dev"
  command -v lintian >/dev/null 2>&1 || need="$need lintian"
  command -v fakeroot >/dev/null 2>&1 || need="$need fakeroot"
  command -v parallel >/dev/null 2>&1 || need="$need parallel"
  command -v rsync >/dev/null 2>&1 || need="$need rsync"
  command -v ssh >/dev/null 2>&1 || need="$need openssh-client"
  [ -x /usr/sbin/sshd ] || need="$need openssh-server"
  command -v zsh >/dev/null 2>&1 || need="$need zsh"
fi
[ -z "$need" ] && exit 0
if ! command -v apt-get >/dev/null 2>&1; then
  echo "missing:$need (Debian's package names); install them and build again" >&2
  exit 1
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
echo "installing:$need"
# Installing a server must not start it (openssh-server would listen on
# port 22): while apt-get runs, the policy says no service starts, unless
# the machine has a policy of its own.
policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  policy=/usr/sbin/policy-rc.d
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  trap '$sudo rm -f "$policy"' EXIT
fi
apt="$sudo apt-get -o DPkg::Lock::Timeout=600"
$apt update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $apt install -y -qq $need >/dev/null

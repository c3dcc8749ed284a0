#!/bin/sh
# The core as a library: its public header compiles on its own, and the
# names its archive defines for a linker are the core's namespace's, but for
# a handful at most (the standard library's template instances and inline
# operators it holds are the standard library's names, not the core's).
#   sh tests/corenames.sh CXX NM LIBQUORCORE INCLUDE-DIR
set -eu
cxx=$1 nm=$2 lib=$3 include=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# a translation unit with the header and nothing before it, only include/
# on the path
printf '#include <quorliand/check.h>\nint main() { return quor::checktext("").status == quor::CHECK_FATAL ? 0 : 1; }\n' \
  > "$tmp/alone.cpp"
"$cxx" -std=c++20 -Wall -Wextra -Werror -pedantic -fsyntax-only -I "$include" "$tmp/alone.cpp"

# each name by the namespace its mangled form starts in (what typeinfo, a
# vtable, a guard variable, a local static or a sanitizer's indicator says
# before it taken off)
"$nm" -g --defined-only "$lib" | awk 'NF >= 3 { print $3 }' | sed -e 's/^__odr_asan\.//' |
  grep -v -E -e '^_Z(T[ISV]|GV|TH|TW|Z)?N?K?(4quor|St|Sa|Sb|Ss|Si|So|Sd|9__gnu_cxx)' \
    -e '^DW\.ref\.' -e '^_ZnwmPv$' -e '^_ZdlPvS_$' | c++filt > "$tmp/outside" || true
n=$(wc -l < "$tmp/outside")
if [ "$n" -gt 5 ]; then
  echo "the core defines $n names outside its namespace:"
  sort "$tmp/outside" | uniq -c
  exit 1
fi
echo "the core defines $n names outside its namespace"
cat "$tmp/outside"

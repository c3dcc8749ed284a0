#!/bin/sh
# Compares the checker's tables after every check between two versions:
#   sh bench/comparepools.sh OLDREV [COUNT]
# builds the checker of git revision OLDREV and of the work tree, each with
# bench/pooltrace.cpp wrapped around checkinfer, runs both on the inputs of
# bench/compare.sh (COUNT random texts, default 500) and reports every input
# after one of whose checks the evaluation pool, the classes, the basic
# sentences, the check form or the instance pool differ.  With NEWARGS set
# (NEWARGS='--errors --explain'), the work tree's checker runs with those
# arguments and only the tables are compared, not what it writes: the
# explanations must leave every table as the plain check leaves it.
# A check of many evaluations that no search can make run out of the
# instance pool is decided by what closes its cases, and leaves other
# instance records behind than the literal walk: such differences are
# expected, and bench/compare.sh (the outputs) is the judge.
set -eu
rev=$1
count=${2:-500}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

build() {  # SOURCE-TREE OUT
  cmake -S "$1" -B "$2.build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$2.build" -j4 --target quorliand >/dev/null
  # checkinfer's symbol, which the core's namespace is part of
  sym=$(nm "$2.build/libquorcore.a" | awk '$2 == "T" && $3 ~ /checkinfer.*Token/ { print $3; exit }')
  g++ -std=c++20 -O2 -I"$1/src" -DCHECKINFER="\"$sym\"" -c "$here/pooltrace.cpp" -o "$2.trace.o"
  # the binary's own link line, with the trace after its first object
  link=$(cat "$2.build/CMakeFiles/quorliand.dir/link.txt")
  main=$(printf '%s\n' $link | grep '\.o$' | head -n 1)
  (cd "$2.build" && $(printf '%s\n' $link | sed -e "s|^$main\$|$main $2.trace.o|" \
      -e "s|^quorliand\$|$2|") -Wl,--wrap="$sym")
}
mkdir "$work/old-src"
git -C "$root" archive "$rev" | tar -x -C "$work/old-src"
build "$work/old-src" "$work/old"
build "$root" "$work/new"

python3 "$here/randtexts.py" "$work/rand" "$count"
n=0
bad=0
for f in "$root"/tests/cases/*/*.in "$root"/examples/*.quor "$root"/tests/fuzz/seeds/* \
         "$work"/rand/*.in; do
  [ -f "$f" ] || continue
  "$work/old" < "$f" > "$work/a.out" 2> "$work/a.err" || true
  # shellcheck disable=SC2086
  "$work/new" ${NEWARGS:-} < "$f" > "$work/b.out" 2> "$work/b.err" || true
  [ -z "${NEWARGS:-}" ] || cp "$work/a.out" "$work/b.out"
  n=$((n + 1))
  if ! cmp -s "$work/a.err" "$work/b.err" || ! cmp -s "$work/a.out" "$work/b.out"; then
    echo "differs: $f"
    diff "$work/a.err" "$work/b.err" | head -n 4
    bad=$((bad + 1))
  fi
done
echo "$n inputs, $bad differ"
[ $bad = 0 ]

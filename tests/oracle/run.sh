#!/bin/sh
# Differential test of quorliand's inference checker against z3.
#
#   tests/oracle/run.sh [BINARY] [options of oracle.py]
#
# BINARY defaults to build/quorliand.  The suite's run (ctest oracle/z3) is
#   tests/oracle/run.sh build/quorliand --seed 1 --count 5000 --model --cases build/quorliand
# A longer run, with another seed each time:
#   tests/oracle/run.sh build/quorliand --seed 7 --count 200000 --model
# With --cases BINARY the case that BINARY --errors --explain gives for each
# rejected ground inference must be a countermodel to z3; with --notes
# BINARY every rejected inference's note is checked (tests/oracle/notes.py),
# for instance over more than 10,000 rejections:
#   tests/oracle/run.sh build/quorliand --seed 7 --count 22000 --notes build/quorliand  Without --model
# only the z3 rules are applied.  With --scopes P a share P of the statements
# of a text open a block instead (a `now`, or a universal statement with a
# `proof`), whose constants take names in use outside it or in a sibling
# (the notes must name them "e of line 12").
# Other options: --per-text N
# (statements per text), --timeout MS (z3 per query), --keep DIR (keep the
# texts and the z3 script), --max-report N, --z3 PATH.
here=$(dirname "$0")
bin=build/quorliand
case "$1" in
  ""|-*) ;;
  *) bin=$1; shift ;;
esac
[ $# -gt 0 ] || set -- --seed 1 --count 5000 --model
exec python3 "$here/oracle.py" --bin "$bin" "$@"

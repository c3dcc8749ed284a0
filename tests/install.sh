#!/bin/sh
# What `cmake --install` puts in place, installed from BUILD into a scratch
# prefix: the executable stripped, the manual page, the README, the licence
# and the examples as documentation, the completions and the editors'
# files; the installed executable checks the installed examples as the
# build's does, and the bash completion completes its options and their
# values, and so does zsh's, typed into a real zsh (when there is one).
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "install: $*"; status=1; }
status=0
cmake --install "$build" --prefix "$dir/usr" > "$dir/log" 2>&1 || { cat "$dir/log"; exit 1; }
p=$dir/usr
for f in bin/quorliand share/man/man1/quorliand.1 share/doc/quorliand/README.md \
         share/doc/quorliand/LICENSE share/doc/quorliand/examples/mistakes.quor \
         share/doc/quorliand/examples/mistakes.lst share/bash-completion/completions/quorliand \
         share/zsh/site-functions/_quorliand share/quorliand/editors/vscode/package.json \
         share/quorliand/editors/vscode/syntaxes/quorliand.tmLanguage.json; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
[ -z "$(find "$p" -name node_modules -o -name '*.vsix' -o -type l)" ] || fail "build leftovers or links installed"
if readelf -S "$p/bin/quorliand" | grep -q -e '\.symtab' -e '\.debug_'; then
  fail "bin/quorliand is not stripped"
fi
for text in "$p"/share/doc/quorliand/examples/*.quor; do
  sh "$(dirname "$0")/runexample.sh" "$p/bin/quorliand" "$text" || fail "installed: $text"
done

# the bash completion: COMP_WORDS as bash splits them (at '=' too)
complete() {
  PATH="$p/bin:$PATH" bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
    _quorliand; printf "%s\n" "${COMPREPLY[@]}"' sh \
    "$p/share/bash-completion/completions/quorliand" "$@"
}
expect() {
  want=$1
  shift
  got=$(complete "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "bash completion of '$*': '$got', expected '$want'"
}
expect "--format= " quorliand --for
expect "json " quorliand --format = j
expect "json " quorliand -f j
expect "byte " quorliand --column-unit = b
# every long option of --help is offered
for opt in $("$p/bin/quorliand" --help | sed -n 's/^ *\(-[A-Za-z],\)\{0,1\} *\(--[a-z][a-z-]*\).*/\2/p'); do
  complete quorliand -- | grep -qx -e "$opt" -e "$opt=" || fail "bash completion does not offer $opt"
done
(cd "$dir" && touch a.quor && [ "$(complete quorliand a)" = a.quor ]) || fail "bash completion of files"
# the zsh completion, typed into a real zsh with a tab
if command -v zsh >/dev/null 2>&1; then
  zcomp="$p/share/zsh/site-functions/_quorliand"
  zsh -n "$zcomp" || fail "zsh cannot read its completion"
  zexpect() {
    want=$1
    got=$(cd "$dir" && zsh "$here/zshcomplete.zsh" "$p/share/zsh/site-functions" "$p/bin" "$2")
    [ "$got" = "$want" ] || fail "zsh completion of '$2': '$got', expected '$want'"
  }
  here=$(cd "$(dirname "$0")" && pwd)
  zexpect "quorliand --format=" "quorliand --form"
  zexpect "quorliand --format=json " "quorliand --format=j"
  zexpect "quorliand --column-unit=byte " "quorliand --column-unit=b"
  zexpect "quorliand --keep-going " "quorliand --keep"
  zexpect "quorliand a.quor " "quorliand a"
  zexpect "quorliand -e a.quor " "quorliand -e a"
  for opt in $("$p/bin/quorliand" --help | sed -n 's/^ *\(-[A-Za-z],\)\{0,1\} *\(--[a-z][a-z-]*\).*/\2/p'); do
    grep -qF -e "$opt[" -e "$opt=" -e "$opt}" "$zcomp" || fail "zsh completion does not offer $opt"
  done
fi
exit $status

#!/bin/sh
# The recipes for many texts, as README.md and the manual page write them,
# run on a directory of texts of every kind (accepted, with errors, stopped
# by a fatal error, empty, a name with a blank): each recipe must name
# every text that is not accepted, exit with a failing status, and leave
# each listing as one run of the checker writes it.
#
# The GNU parallel --sshlogin recipe runs against an sshd of the test's
# own (Debian's openssh-server): started on a free port of 127.0.0.1 with a
# host key and a client key made for the test, the checker on its PATH;
# every job must have run over ssh.  Where sshd cannot be had (not
# installed, or not root) the recipe is skipped with a message, except in
# CI (CI=true), where that fails.
#
# tests/recipes.sh BIN (from the source tree's root or anywhere)
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
sshd_pid=""
cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
status=0
fail() { echo "recipes: $*"; status=1; }

mkdir -p "$dir/bin"
ln -s "$bin" "$dir/bin/quorliand"
PATH=$dir/bin:$PATH
export PATH

# the texts, and what each must give
texts=$dir/texts
mkdir -p "$texts"
cp "$root/examples/first-steps.quor" "$texts/accepted.quor"
cp "$root/examples/proofs.quor" "$texts/two words.quor"
cp "$root/examples/mistakes.quor" "$texts/mistakes.quor"
printf 'environ\nbegin\n  P[] by\n' > "$texts/fatal.quor"
: > "$texts/empty.quor"
failing="mistakes.quor fatal.quor empty.quor"
fresh() {
  rm -rf "$dir/work"
  cp -r "$texts" "$dir/work"
}
# every NAME.lst in the directory (or DIR) is the checker's listing of NAME.quor
listings() {
  for t in "${1:-$dir/work}"/*.quor; do
    quorliand "$t" > "$dir/want.lst" 2>/dev/null
    cmp -s "$dir/want.lst" "${t%.quor}.lst" || fail "$2: ${t##*/}: the listing differs or is missing"
  done
}
# the names of the failing texts in FILE, and no other
names() {
  for t in $failing; do
    grep -q "$t" "$1" || fail "$2: the failing $t is not named"
  done
  ! grep -q -e accepted.quor -e 'two words' "$1" || fail "$2: an accepted text is named"
}

# the README's xargs recipe: the indented block that begins with printf
awk '/^    printf .%s\\0. \*\.quor \| xargs/ { on = 1 } on && /^$/ { exit } on { sub(/^    /, ""); print }' \
  "$root/README.md" > "$dir/xargs.sh"
grep -q xargs "$dir/xargs.sh" || fail "README.md has no xargs recipe"
fresh
(cd "$dir/work" && sh "$dir/xargs.sh") > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 123 ] || fail "README xargs recipe: exit status $rc, expected 123"
names "$dir/err" "README xargs recipe"
listings "" "README xargs recipe"

# the README's local parallel recipe, and the manual page's xargs recipe
sed -n "s/.*\`\(parallel 'quorliand {} > {.}.lst' ::: \*.quor\)\`.*/\1/p" "$root/README.md" > "$dir/parallel.sh"
sed -n '/^\.EX$/,/^\.EE$/p' "$root/src/cli/quorliand.1.in" |
  awk '/^printf/ { on = 1 } on && /^\.EE$/ { exit } on' |
  sed 's/\\-/-/g; s/\\(aq/'"'"'/g; s/\\e/\\/g' > "$dir/man.sh"
grep -q xargs "$dir/man.sh" || fail "the manual page has no xargs recipe"
if command -v parallel >/dev/null 2>&1; then
  [ -s "$dir/parallel.sh" ] || fail "README.md has no parallel recipe"
  fresh
  (cd "$dir/work" && sh "$dir/parallel.sh") > "$dir/out" 2>&1
  rc=$?
  [ $rc = 3 ] || fail "README parallel recipe: exit status $rc, expected 3 (the failing texts)"
  listings "" "README parallel recipe"
else
  echo "recipes: GNU parallel is not installed: its recipes are skipped"
  [ "${CI:-}" != true ] || fail "GNU parallel is missing in CI"
fi
fresh
(cd "$dir/work" && sh "$dir/man.sh") > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 123 ] || fail "manual page xargs recipe: exit status $rc, expected 123"
cat "$dir/out" >> "$dir/err"
names "$dir/err" "manual page xargs recipe"
(cd "$dir/work" && quorliand -j 4 --errors ./*.quor) > "$dir/j4" 2>&1
(cd "$dir/work" && quorliand --errors ./*.quor) > "$dir/j1" 2>&1
cmp -s "$dir/j1" "$dir/j4" || fail "manual page -j 4 recipe: not the output of one process"

# the --sshlogin recipe against an sshd of the test's own
skip() {
  if [ "${CI:-}" = true ]; then
    fail "$1 (in CI the recipe must run)"
  else
    echo "recipes: $1: the --sshlogin recipe is skipped"
  fi
}
sshlogin() {
  command -v parallel >/dev/null 2>&1 && command -v rsync >/dev/null 2>&1 ||
    { skip "GNU parallel or rsync is not installed"; return; }
  [ -x /usr/sbin/sshd ] || { skip "sshd (openssh-server) is not installed"; return; }
  [ "$(id -u)" = 0 ] || { skip "sshd needs root to start here"; return; }
  s=$dir/ssh
  mkdir -p "$s" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$s/hostkey" || return
  ssh-keygen -q -t ed25519 -N '' -f "$s/userkey" || return
  cp "$s/userkey.pub" "$s/authorized_keys"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$s/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $s/hostkey
AuthorizedKeysFile $s/authorized_keys
PidFile $s/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
SetEnv PATH=$dir/bin:/usr/bin:/bin
Subsystem sftp internal-sftp
EOF
  cat > "$s/ssh_config" <<EOF
Host 127.0.0.1
  Port $port
  IdentityFile $s/userkey
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile $s/known_hosts
  BatchMode yes
  LogLevel ERROR
EOF
  /usr/sbin/sshd -D -e -f "$s/sshd_config" 2> "$s/sshd.log" &
  sshd_pid=$!
  i=0
  until ssh -F "$s/ssh_config" 127.0.0.1 true 2>/dev/null; do
    i=$((i + 1))
    if [ $i -ge 50 ] || ! kill -0 "$sshd_pid" 2>/dev/null; then
      cat "$s/sshd.log"
      fail "sshd did not come up on 127.0.0.1:$port"
      return
    fi
    sleep 0.1
  done
  [ "$(ssh -F "$s/ssh_config" 127.0.0.1 'command -v quorliand')" = "$dir/bin/quorliand" ] ||
    fail "sshlogin: the checker is not on the remote PATH"
  # the recipe as README.md writes it, the machines replaced by the test's
  # sshd (two jobs at a time), the remote side in a directory of the test's
  awk '/^    parallel --sshlogin/ { on = 1 } on && /^$/ { exit } on { sub(/^    /, ""); print }' \
    "$root/README.md" > "$s/recipe.sh"
  grep -q -- '--sshlogin 8/alpha,8/beta,: ' "$s/recipe.sh" || { fail "README.md has no --sshlogin recipe"; return; }
  sed -i "s#--sshlogin 8/alpha,8/beta,: #--sshlogin 2/127.0.0.1 --workdir $s/remote #" "$s/recipe.sh"
  mkdir -p "$s/remote" "$dir/lib"
  rm -rf "$dir/lib/library"
  cp -r "$texts" "$dir/lib/library"
  # parallel's --return does not bring back a name with a blank (README.md
  # says so): that text stays here
  rm "$dir/lib/library/two words.quor"
  (cd "$dir/lib" && PARALLEL_SSH="ssh -F $s/ssh_config" sh "$s/recipe.sh") > "$s/out" 2>&1
  rc=$?
  [ $rc = 3 ] || { cat "$s/out"; fail "sshlogin recipe: exit status $rc, expected 3 (the failing texts)"; }
  listings "$dir/lib/library" "sshlogin recipe"
  log=$dir/lib/checks.log
  [ "$(awk -F '\t' 'NR > 1 && $2 != "127.0.0.1"' "$log" | wc -l)" = 0 ] || fail "sshlogin: a job did not run over ssh"
  [ "$(awk -F '\t' 'NR > 1' "$log" | wc -l)" = 4 ] || fail "sshlogin: checks.log has not every text"
  for t in $failing; do
    awk -F '\t' -v t="library/$t" 'NR > 1 && index($9, t) && $7 != 0 { found = 1 } END { exit !found }' "$log" ||
      fail "sshlogin: checks.log gives $t no failing Exitval"
  done
  [ -z "$(ls -A "$s/remote" 2>/dev/null)" ] || fail "sshlogin: --cleanup left files on the remote side"
  echo "recipes: the --sshlogin recipe ran its 4 texts over ssh on 127.0.0.1:$port"
}
sshlogin
[ $status = 0 ] && echo "recipes: all passed"
exit $status

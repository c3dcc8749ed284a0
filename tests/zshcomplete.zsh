# Types LINE and a tab into an interactive zsh whose completions come from
# SITE, with quorliand from BIN first on the path, and prints the line as
# completion left it.
zmodload zsh/zpty
site=$1 bin=$2 line=$3 dump=$(mktemp)
zpty z "zsh -f -i"
zpty -w z "PS1='%% '; fpath=($site \$fpath); PATH=$bin:\$PATH; autoload -U compinit; compinit -u -D;"\
" dump() { print -rn -- \"\$BUFFER\" > $dump; BUFFER=''; }; zle -N dump; bindkey '^X' dump"
zpty -w -n z "$line"$'\t'
sleep 1
zpty -w -n z $'\C-x'
for i in {1..50}; do [[ -s $dump ]] && break; sleep 0.1; done
zpty -d z
cat $dump
rm -f $dump

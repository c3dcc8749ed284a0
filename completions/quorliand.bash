# bash completion for quorliand.  The options are read from the program's
# own --help, so that they stay those of the installed version; the values
# of --format and --column-unit are known here, and anything else
# completes to files.
_quorliand()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    elif [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    case $prev in
    -f|--format)
        COMPREPLY=($(compgen -W 'listing errors json sarif' -- "$cur"))
        return
        ;;
    --column-unit)
        COMPREPLY=($(compgen -W 'display byte' -- "$cur"))
        return
        ;;
    -j|--jobs)
        COMPREPLY=($(compgen -W "0 1 2 4 $(nproc 2>/dev/null)" -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        local opts
        opts=$("${COMP_WORDS[0]}" --help 2>/dev/null |
               sed -n 's/^ *\(-[A-Za-z],\)\{0,1\} *\(--[a-z][a-z-]*=\{0,1\}\).*/\2/p')
        COMPREPLY=($(compgen -W "$opts" -- "$cur"))
        [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _quorliand quorliand

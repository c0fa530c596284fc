# bash completion for daycount(1): the long options, and the DOS forms of
# the first argument.  Installed as share/bash-completion/completions/daycount.

_daycount()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local long='--help --version --print --date-of --age --echoes --stale --verbose'
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        # Only the first argument picks a mode; a date has nothing to complete.
        case $cur in
        --*) COMPREPLY=($(compgen -W "$long" -- "$cur")) ;;
        -*) COMPREPLY=($(compgen -W '-SE -SE: -I' -- "$cur")) ;;
        *) COMPREPLY=($(compgen -W "/SE /SE: /I $long" -- "$cur")) ;;
        esac
    elif [[ ${COMP_WORDS[1]} == --* ]]; then
        # A value of the user's own follows these (bash splits "--name=value"
        # at the '=' too); further long options may follow the rest.
        case $prev in
        --date-of | --age | --stale | =) return 0 ;;
        esac
        [[ $cur == --* ]] && COMPREPLY=($(compgen -W "$long" -- "$cur"))
    fi

    # /SE: is followed by a variable name, not by a blank.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *: ]]; then
        compopt -o nospace 2>/dev/null
    fi
    return 0
}
complete -F _daycount daycount

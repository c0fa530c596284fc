# bash completion for daycount(1): the long options, the DOS forms of the
# first argument, and after --age the echoes that have a control file.
# Options are matched in any case, as the program reads them, and offered in
# their own form.  Installed as share/bash-completion/completions/daycount.

# Adds to COMPREPLY each of the words after $1 that $1 begins, in any case.
_daycount_matching()
{
    local typed=${1,,} each
    shift
    for each in "$@"; do
        [[ ${each,,} == "$typed"* ]] && COMPREPLY+=("$each")
    done
}

# The echoes as `daycount --echoes --no-header` lists them (its first
# column), by the program being completed; nothing when it fails.
_daycount_echoes()
{
    local table echo rest
    local -a echoes=()
    table=$(DAYCOUNT_CONSOLE=text "${COMP_WORDS[0]}" --echoes --no-header 2>/dev/null) || return 0
    while read -r echo rest; do
        [[ -n $echo ]] && echoes+=("$echo")
    done <<<"$table"
    _daycount_matching "$1" "${echoes[@]}"
}

_daycount()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev= before=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    ((COMP_CWORD > 1)) && before=${COMP_WORDS[COMP_CWORD - 2]}
    local long=(--help --version --print --date-of --age --echoes --stale --verbose --no-header)
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        # Only the first argument picks a mode; a date has nothing to complete.
        case $cur in
        --*) _daycount_matching "$cur" "${long[@]}" ;;
        -*) _daycount_matching "$cur" -SE -SE: -I ;;
        *) _daycount_matching "$cur" /SE /SE: /I "${long[@]}" ;;
        esac
    elif [[ ${COMP_WORDS[1]} == --* ]]; then
        # bash splits "--name=value" at the '=' too.
        [[ $prev == = ]] && prev=$before
        # After "--" only operands follow; the echo of "--age --" among them.
        local i
        for ((i = 1; i < COMP_CWORD - 1; ++i)); do
            [[ ${COMP_WORDS[i]} == -- ]] && return 0
        done
        if [[ $prev == -- ]]; then
            [[ ${before,,} == --age ]] && _daycount_echoes "$cur"
            return 0
        fi
        # A value of the user's own follows these; further long options may
        # follow the rest.
        case ${prev,,} in
        --age) _daycount_echoes "$cur" ;;
        --date-of | --stale) ;;
        *) [[ $cur == --* ]] && _daycount_matching "$cur" "${long[@]}" ;;
        esac
    fi

    # /SE: is followed by a variable name, not by a blank.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *: ]]; then
        compopt -o nospace 2>/dev/null
    fi
    return 0
}
complete -F _daycount daycount

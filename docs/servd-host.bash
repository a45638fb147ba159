# SPDX-License-Identifier: MIT
# bash completion for servd-host, printed by docs/reference_doc.cpp from the host's command and
# option tables (platform/servd/commands/); installed with the DevHost component.
_servd_host()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i command= argument=0
    # The command so far and how many of its arguments come before the word; an option's value
    # is neither.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --model | --lib | --log | --color) ((i++)) ;;
        -*) ;;
        *) if [ -z "$command" ]; then command=${COMP_WORDS[i]}; else ((argument++)); fi ;;
        esac
    done
    case $prev in
    --model | --lib)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --log | --color) return ;;
    esac
    if [[ $cur == -* ]]; then
        case $command in
        serve) COMPREPLY=($(compgen -W "--model --force --lib --log --create --color --no-init --stand-in-clients" -- "$cur")) ;;
        init) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        set) COMPREPLY=($(compgen -W "--model --force" -- "$cur")) ;;
        delete) COMPREPLY=($(compgen -W "--model --force" -- "$cur")) ;;
        get) COMPREPLY=($(compgen -W "--model --json" -- "$cur")) ;;
        notify) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        uninit) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        loglevel) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        wait) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        shutdown) COMPREPLY=($(compgen -W "--model" -- "$cur")) ;;
        show) COMPREPLY=($(compgen -W "--model --force --json" -- "$cur")) ;;
        schema) COMPREPLY=($(compgen -W "--model --json" -- "$cur")) ;;
        run) COMPREPLY=($(compgen -W "--model --lib --log --create --color --no-init --stand-in-clients" -- "$cur")) ;;
        *) COMPREPLY=($(compgen -W "--model --force --json -h --help --version --lib --log --create --color --no-init --stand-in-clients" -- "$cur")) ;;
        esac
        return
    fi
    if [ -z "$command" ]; then
        COMPREPLY=($(compgen -W "serve init set delete get notify uninit loglevel wait shutdown show schema run" -- "$cur"))
        return
    fi
    case $command:$argument in
    notify:0) COMPREPLY=($(compgen -W "wan-up wan-down wan-del status" -- "$cur")) ;;
    run:0) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -F _servd_host servd-host

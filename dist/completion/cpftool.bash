# bash completion for cpftool: its commands, each command's options, and
# files of the kind each place takes (pattern files *.cpf, JSON *.json).
_cpftool() {
    local cur prev words cword split
    _init_completion -s || return

    local commands="dump build diff check merge set find show git-setup help"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help -h --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi

    local options positionals
    case $command in
        dump)
            options="--output -o --pattern --force --help -h"
            positionals=(cpf)
            ;;
        build)
            options="--output -o --into --pattern --force --help -h"
            positionals=(json)
            ;;
        diff)
            options="--json --force --help -h"
            positionals=(cpf cpf)
            ;;
        check)
            options="--json --force --help -h"
            positionals=(cpf)
            ;;
        merge)
            options="--output -o --path --force --help -h"
            positionals=(cpf cpf cpf)
            ;;
        set)
            # PATH=VALUE words are typed, not completed; pattern files follow.
            options="--where -w --output -o --dry-run -n --help -h"
            positionals=(cpf)
            ;;
        find)
            options="--json --help -h"
            positionals=(cpf)
            ;;
        show)
            options="--output -o --force --help -h"
            positionals=(cpf)
            ;;
        git-setup)
            options="--global --help -h"
            positionals=()
            ;;
        help)
            options="--help -h"
            positionals=()
            ;;
        *)
            return
            ;;
    esac

    # The value of an option.
    case $prev in
        -o | --output)
            if [[ $command == dump ]]; then
                _filedir json
            elif [[ $command == show ]]; then
                _filedir
            else
                _filedir cpf
            fi
            return
            ;;
        --into)
            _filedir cpf
            return
            ;;
        --path)
            _filedir
            return
            ;;
        -w | --where)
            return
            ;;
        --pattern)
            mapfile -t COMPREPLY < <(compgen -W "$(echo {0..99})" -- "$cur")
            return
            ;;
    esac
    [[ $split == true ]] && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    # Which positional argument this is: words after the command that are
    # neither options nor the values of options.
    local count=0
    for ((i = i + 1; i < cword; i++)); do
        case ${words[i]} in
            -o | --output | --into | --pattern | --path | -w | --where) ((i++)) ;;
            -*) ;;
            *) ((count++)) ;;
        esac
    done
    if [[ $command == check ]]; then
        _filedir cpf
    elif [[ $command == set || $command == find ]]; then
        # Any number of files, after any number of PATH=VALUE or conditions.
        [[ $cur != *[=\<\>~]* ]] && _filedir cpf
    elif ((count < ${#positionals[@]})); then
        _filedir "${positionals[count]}"
    fi
} &&
    complete -F _cpftool cpftool

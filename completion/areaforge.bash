# Bash completion for areaforge: its commands, each command's options, and
# the group letters of create. The commands and options are read from the
# program's own help (the command list of `areaforge --help`, the usage
# line of `areaforge COMMAND --help`), so they are always the ones the
# installed program takes; an option whose usage names a value
# ("[--wait SECONDS]") is followed by that value, for which nothing is
# offered. Self-contained: it needs none of the bash-completion package's
# functions. Installed as /usr/share/bash-completion/completions/areaforge.

_areaforge() {
    local program=${COMP_WORDS[0]:-areaforge}
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands command='' ended='' arguments=0 i word
    commands=$("$program" --help 2>/dev/null </dev/null | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | tr '\n' ' ')
    COMPREPLY=()
    # The command, the options that take a value, and the arguments given.
    local usage='' valued=' '
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $ended && $word == -- ]]; then
            ended=yes
        elif [[ -z $command ]]; then
            if [[ " $commands" == *" $word "* ]]; then
                command=$word
                usage=$("$program" "$command" --help 2>/dev/null </dev/null | head -n 1)
                valued=" $(grep -o -- '\[--[a-z-]* [A-Z][A-Z]*\]' <<<"$usage" | sed 's/^\[\(--[a-z-]*\) .*/\1/' |
                    tr '\n' ' ')"
            fi
        elif [[ -z $ended && $valued == *" $word "* ]]; then
            ((i++))
        elif [[ -n $ended || $word != -* ]]; then
            ((arguments++))
        fi
    done
    if [[ -z $command ]]; then
        [[ -n $ended ]] && return 0
        mapfile -t COMPREPLY < <(compgen -W "$commands -h --help --version" -- "$cur")
        return 0
    fi
    # The value of an option is the user's to type.
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ -z $ended && $COMP_CWORD -gt 1 && $valued == *" $previous "* ]]; then
        return 0
    fi
    if [[ -z $ended && $cur == -* ]]; then
        local options
        options="-h --help -- $(grep -o -- '\[--[a-z-]*' <<<"$usage" | tr -d '[' | tr '\n' ' ')"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    # Arguments: create's group letter; positions and counts are numbers.
    if [[ $command == create && $arguments -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'A B C D E F G H I J K L M N O P Q R S T U V W X Y Z' -- "${cur^^}")
    fi
    return 0
}
complete -F _areaforge areaforge

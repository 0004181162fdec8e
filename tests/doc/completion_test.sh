#!/usr/bin/env bash
# The bash completion as a shell uses it: sourced into bash, the completion
# of a few command lines, and every option the program's help lists for
# each command offered.
# Usage: completion_test.sh COMPLETION-FILE AREAFORGE
set -euo pipefail
completion=$1
program=$2
# The program under test is the areaforge on the path, as once installed.
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$(realpath "$program")" "$bin/areaforge"
PATH=$bin:$PATH
# shellcheck source=/dev/null
source "$completion"
status=0

# The words offered for the line, the cursor at its end, sorted on one line.
complete_line() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _areaforge
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local line=$1 wanted=$2 got
  got=$(complete_line "$line")
  if [[ $got != "$wanted" ]]; then
    echo "FAILED: '$line' completes to '$got', not '$wanted'" >&2
    status=1
  fi
}

[[ $(complete -p areaforge) == *'-F _areaforge'* ]] || { echo "FAILED: no completion for areaforge" >&2; status=1; }
expect 'areaforge ' '--help --version -h check create insert list remove set show undo'
expect 'areaforge in' 'insert'
expect 'areaforge list --' '-- --help --json'
expect 'areaforge undo --f' '--force'
expect 'areaforge insert 1 2 --d' '--dry-run'
expect 'areaforge create --comment q' 'Q'
expect 'areaforge create A ' ''
expect 'areaforge create -- ' 'A B C D E F G H I J K L M N O P Q R S T U V W X Y Z'
# After "--" a word is an argument, even one that begins with "-".
expect 'areaforge insert -- -' ''
expect 'areaforge remove 3 ' ''
# Without the program only its own options are offered, and no error.
expect 'nowhere/areaforge ' '--help --version -h'


# Every option in the usage line of each command's help.
commands=$(areaforge --help | sed -n 's/^  \([a-z]\+\) .*/\1/p')
[[ -n $commands ]] || { echo "FAILED: the help lists no commands" >&2; status=1; }
for command in $commands; do
  offered=" $(complete_line "areaforge $command -") "
  for option in $(areaforge "$command" --help | head -n 1 | grep -o -- '--[a-z-]\+'); do
    [[ $offered == *" $option "* ]] || {
      echo "FAILED: 'areaforge $command -' does not offer $option (offers:$offered)" >&2
      status=1
    }
  done
done
# An option whose usage names a value is followed by it: nothing is offered
# for the value, and it is no argument. A stand-in program shows such a usage.
fake=$bin/fake
mkdir "$fake"
cat >"$fake/areaforge" <<'PROGRAM'
#!/bin/sh
case $1 in
--help) printf 'Usage: areaforge [-h | --help | --version]\n\n  create GROUP [--wait SECONDS]\n' ;;
create) echo 'Usage: areaforge create GROUP [--wait SECONDS] [--dry-run]' ;;
esac
PROGRAM
chmod +x "$fake/areaforge"
PATH=$fake:$PATH
expect 'areaforge create --w' '--wait'
expect 'areaforge create --wait ' ''
expect 'areaforge create --wait 5 ' 'A B C D E F G H I J K L M N O P Q R S T U V W X Y Z'
expect 'areaforge create --wait 5 b --d' '--dry-run'
exit $status

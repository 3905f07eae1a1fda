# Bash completion for vornet: the commands, the options of export (read from
# 'vornet export --help' of the program being completed, so that they are
# always that program's own), the kinds of SOURCE and files where an option
# takes a file. Installed as share/bash-completion/completions/vornet.

# The options of export, one "NAME TAKES_VALUE" line each (TAKES_VALUE 1 or
# 0), from the option lines of the help: "  -o, --output FILE   text...".
_vornet_export_options() {
  "$1" export --help 2>/dev/null | awk '
    /^  -/ {
      count = split($0, words, " ")
      names = ""
      takes = 0
      for (i = 1; i <= count; i++) {
        word = words[i]
        sub(/,$/, "", word)
        if (word ~ /^--?[A-Za-z][A-Za-z0-9-]*$/) { names = names " " word; continue }
        if (word ~ /^[A-Z][A-Z=_]*$/) takes = 1
        break
      }
      count = split(names, found, " ")
      for (i = 1; i <= count; i++) print found[i], takes
    }'
}

_vornet() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    # "--output=FILE" and "sqlite:FILE" stay one word.
    _init_completion -n =: || return
  else
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${words[cword]}
    prev=${words[cword - 1]:-}
    # Readline splits "--output=FILE" at the "=".
    if [ "$cur" = = ]; then
      cur=
    elif [ "$prev" = = ] && [ "$cword" -ge 2 ]; then
      prev=${words[cword - 2]}
    fi
  fi
  COMPREPLY=()

  if [ "$cword" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "export --help --version" -- "$cur")
    return
  fi
  [ "${words[1]}" = export ] || return

  local program=${words[0]}
  local table
  table=$(_vornet_export_options "$program")
  local -A takes_value=()
  local name takes
  while read -r name takes; do
    [ -n "$name" ] && takes_value[$name]=$takes
  done <<<"$table"

  local option=
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    cur=${cur#*=}
  elif [ -n "${takes_value[$prev]:-}" ] && [ "${takes_value[$prev]}" = 1 ]; then
    option=$prev
  fi
  if [ -n "$option" ]; then
    case $option in
      -o | --output | --schema | --query-file)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    esac
    return
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${!takes_value[*]}" -- "$cur")
    return
  fi

  # The first argument that is neither an option nor an option's value is
  # SOURCE; after it comes QUERY, which is SQL.
  local i positional=0
  for ((i = 2; i < cword; i++)); do
    case ${words[i]} in
      --*=*) ;;
      -*) [ "${takes_value[${words[i]}]:-0}" = 1 ] && i=$((i + 1)) ;;
      *) positional=$((positional + 1)) ;;
    esac
  done
  [ "$positional" -eq 0 ] || return
  if [[ $cur == sqlite:* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "${cur#sqlite:}")
    COMPREPLY=("${COMPREPLY[@]/#/sqlite:}")
  else
    mapfile -t COMPREPLY < <(compgen -W "sqlite: postgresql:// mysql:// odbc:" -- "$cur"
                             compgen -f -- "$cur")
  fi
  # bash puts back only what follows the last ':' of the word.
  if declare -F __ltrim_colon_completions >/dev/null; then
    __ltrim_colon_completions "$cur"
  fi
  # A kind of SOURCE is only the start of the word.
  if [ ${#COMPREPLY[@]} -eq 1 ] && [[ ${COMPREPLY[0]} == *: || ${COMPREPLY[0]} == *:// ]]; then
    compopt -o nospace 2>/dev/null
  fi
}
complete -F _vornet vornet

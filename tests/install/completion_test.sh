#!/usr/bin/env bash
# The bash completion of vornet, with and without bash-completion loaded:
# it registers itself, and completes commands, the options that the tool's
# own help lists, the kinds of SOURCE and files where an option takes one.
# Usage: completion_test.sh COMPLETION_FILE TOOL WORK_DIR
set -uo pipefail
completion=$1 tool=$2 work=$3
rm -rf "$work" && mkdir -p "$work/bin" && cd "$work" || exit 1
ln -s "$tool" bin/vornet
touch report.sql sample.db
failed=0

# Completes the words given, the last one being the word under the cursor,
# in a fresh bash; prints the candidates sorted, one a line.
# WITH_LIBRARY=1 loads bash-completion first.
complete_words() {
  PATH=$work/bin:$PATH bash -c '
    [ "$WITH_LIBRARY" = 1 ] && source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _vornet
    printf "%s\n" "${COMPREPLY[@]}" | sort' "$completion" "$@"
}

expect() {
  local expected=$1 actual
  shift
  actual=$(complete_words "$@" | paste -sd ' ')
  if [ "$actual" != "$expected" ]; then
    echo "FAILED (bash-completion: $WITH_LIBRARY): vornet completes '$*' as '$actual'," \
         "expected '$expected'" >&2
    failed=1
  fi
}

registered=$(bash -c 'source "$0"; complete -p vornet' "$completion")
[ "$registered" = "complete -F _vornet vornet" ] || { echo "FAILED: registered as '$registered'" >&2; failed=1; }

# Every option that the help lists, each once.
options=$("$tool" export --help | grep -oE '^  (-[a-z], )?--[a-z-]+( |$)' | grep -oE -- '-{1,2}[a-z-]+' | sort -u | paste -sd ' ')
[ -n "$options" ] || { echo "FAILED: no options read from the help" >&2; failed=1; }

for WITH_LIBRARY in 0 1; do
  export WITH_LIBRARY
  expect "--help --version export" vornet ""
  expect "export" vornet ex
  expect "$options" vornet export -
  expect "--query-file --quiet" vornet export --qu
  # SOURCE: a kind or a file; the query after it is SQL, not completed.
  expect "bin mysql:// odbc: postgresql:// report.sql sample.db sqlite:" vornet export ""
  expect "postgresql://" vornet export po
  expect "" vornet export sample.db ""
  # A value that is a file, after the option or after a value-less option.
  expect "report.sql" vornet export sample.db --query-file re
  expect "sample.db" vornet export --cdata sa
  expect "report.sql" vornet export sample.db "SELECT 1" -o rep
  expect "sample.db" vornet export sample.db "SELECT 1" --schema sam
  # A value that is not a file is left to the user.
  expect "" vornet export sample.db "SELECT 1" --row-tag ""
done
# Without bash-completion, readline's words split "--output=FILE" at the "=".
WITH_LIBRARY=0
expect "bin report.sql sample.db" vornet export x.db q --output = ""
expect "report.sql" vornet export x.db q --schema = re
# With bash-completion, "--output=FILE" and "sqlite:FILE" are one word.
WITH_LIBRARY=1
expect "sample.db" vornet export sqlite:sa
expect "report.sql" vornet export x.db q --output=rep
exit $failed

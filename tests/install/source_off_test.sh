#!/usr/bin/env bash
# Builds of the tree without one source or more, in folders under WORK_DIR.
#   missing  each client library hidden in turn: a build that leaves the
#            source to AUTO configures without it and says so in one line
#            naming the Debian package (the one scripts/packages lists);
#            one that asks for it with ON fails, naming the same package
#   off      the tool built with each source off alone and with every server
#            source off: it builds, it says for the missing source's SOURCE
#            form that it was built without it (exit 2), and reads the
#            sources it has; with every server source off the tests are
#            configured too (none for a server source) and the tool's run
# Usage: source_off_test.sh MODE SOURCE_DIR WORK_DIR CXX [LAUNCHER]
# VORNET_BUILD_JOBS, when set, is how many compilers a build runs at once.
set -uo pipefail
mode=$1 source_dir=$2 work=$3 cxx=$4 launcher=${5:-}
mkdir -p "$work"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
source "$source_dir/scripts/common.sh"

# The builds share one compiler cache, so that the core, the same in each,
# is compiled once: the parent build's launcher when it has one, else
# ccache with a cache of this test's own. Paths are cached relative to the
# folder that holds both the sources and the builds.
if [ -z "$launcher" ] && command -v ccache >/dev/null; then
  launcher=ccache
  export CCACHE_DIR=$work/ccache CCACHE_MAXSIZE=2G
fi
if [ -z "${CCACHE_BASEDIR:-}" ]; then
  common=$source_dir
  while [ "$common" != / ] && [[ $work/ != "$common"/* ]]; do common=$(dirname "$common"); done
  export CCACHE_BASEDIR=$common
fi

title_of() {
  case $1 in
    sqlite) echo SQLite ;; postgres) echo PostgreSQL ;; mariadb) echo MariaDB ;; odbc) echo ODBC ;;
  esac
}

# configure FOLDER CMAKE_ARGS...: prints the output, returns cmake's status.
configure() {
  local folder=$1
  shift
  rm -rf "$folder"
  cmake -S "$source_dir" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$cxx" ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
        -DVORNET_WERROR=ON -DVORNET_BUILD_BENCH=OFF -DVORNET_INSTALL=OFF "$@" 2>&1
}

# A pkg-config search path that has every module of the system's but one.
pc_path_without() {
  local folder=$work/pkgconfig-without-$1 dir file
  rm -rf "$folder" && mkdir -p "$folder"
  IFS=: read -ra dirs <<<"$(pkg-config --variable pc_path pkg-config)"
  for dir in "${dirs[@]}"; do
    for file in "$dir"/*.pc; do
      [ -e "$file" ] && [ "$(basename "$file")" != "$1.pc" ] && ln -sf "$file" "$folder/"
    done
  done
  echo "$folder"
}

# configure_hiding SOURCE FOLDER CMAKE_ARGS...: configure with the client
# library of SOURCE out of sight: SQLite's as find_package does not find it,
# the others' as pkg-config does not.
configure_hiding() {
  local source=$1
  shift
  (
    case $source in
      sqlite) set -- "$@" -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON ;;
      *) export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH=
         PKG_CONFIG_LIBDIR=$(pc_path_without "$(library_of "$source")") ;;
    esac
    configure "$@"
  )
}

# The library that the build looks for, as its message names it.
library_of() {
  case $1 in
    sqlite) echo SQLite3 ;; postgres) echo libpq ;; mariadb) echo libmariadb ;; odbc) echo odbc ;;
  esac
}

check_missing() {
  local source
  for source in sqlite postgres mariadb odbc; do
    local upper=${source^^} package title folder=$work/missing-$source output
    package=$(packages_of "$source" | head -n 1)
    title=$(title_of "$source")
    local expected="-- vornet: $title source off: $(library_of "$source") not found (apt-get install $package)"
    # The ODBC source guards the SQLite driver through SQLite, so it goes
    # with it.
    local lines=1
    local also="-- vornet: ODBC source off: SQLite3 not found (apt-get install $package)"
    [ "$source" = sqlite ] && lines=2
    if ! output=$(configure_hiding "$source" "$folder" -DVORNET_BUILD_TESTS=OFF -DVORNET_BUILD_TOOLS=ON); then
      fail "$source hidden: the configure failed:"$'\n'"$output"
    elif [ "$(grep -c '^-- vornet: .* source off' <<<"$output")" -ne "$lines" ] ||
       ! grep -qxF -- "$expected" <<<"$output" ||
       { [ "$source" = sqlite ] && ! grep -qxF -- "$also" <<<"$output"; }; then
      fail "$source hidden: expected the line '$expected'; cmake said:"$'\n'"$output"
    elif grep -q "vornet_$source\b" "$folder/build.ninja"; then
      fail "$source hidden: the build still has vornet_$source"
    fi
    if output=$(configure_hiding "$source" "$folder-on" -DVORNET_BUILD_TESTS=OFF -DVORNET_WITH_"$upper"=ON); then
      fail "$source hidden: VORNET_WITH_$upper=ON configured without the library"
    elif ! grep -qF "(apt-get install $package)" <<<"$output"; then
      fail "$source hidden: VORNET_WITH_$upper=ON failed without naming $package:"$'\n'"$output"
    fi
  done
}

# export TOOL SOURCE: runs the tool on SOURCE; prints its status and
# standard error's first line.
run_tool() {
  local status line
  line=$("$1" export "$2" "SELECT 1 AS x" -q 2>&1 >/dev/null | head -n 1)
  "$1" export "$2" "SELECT 1 AS x" -q >/dev/null 2>&1
  status=$?
  echo "$status $line"
}

check_off() {
  : >"$work/empty.db"
  local combination
  for combination in sqlite postgres mariadb odbc "postgres mariadb odbc"; do
    local folder=$work/off-${combination// /-} options=() source
    for source in $combination; do options+=(-DVORNET_WITH_"${source^^}"=OFF); done
    local tests=OFF
    [ "$combination" = "postgres mariadb odbc" ] && tests=ON
    local output targets=()
    # The tool's own tests are what a build without sources changes most.
    [ $tests = ON ] && targets=(-t vornet_cli -t tool_test)
    if ! output=$(configure "$folder" -DVORNET_BUILD_TESTS=$tests -DVORNET_BUILD_TOOLS=ON \
                  "${options[@]}") || ! output=$(cmake --build "$folder" ${VORNET_BUILD_JOBS:+--parallel "$VORNET_BUILD_JOBS"} \
                                   "${targets[@]}" 2>&1); then
      fail "without $combination: the build failed:"$'\n'"$output"
      continue
    fi
    local tool=$folder/tools/vornet/vornet
    for source in sqlite postgres mariadb odbc; do
      local form result
      case $source in
        sqlite) form=$work/empty.db ;;
        postgres) form=postgresql://127.0.0.1:1/none ;;
        mariadb) form=mysql://nobody@127.0.0.1:1/none ;;
        odbc) form="odbc:DSN=vornet-no-such-dsn" ;;
      esac
      result=$(run_tool "$tool" "$form")
      if [[ " $combination " == *" $source "* ]]; then
        local package expected
        package=$(packages_of "$source" | head -n 1)
        expected="2 vornet: this vornet was built without the $(title_of "$source") source (install $package and rebuild)"
        [ "$result" = "$expected" ] || fail "without $combination, $form: '$result', expected '$expected'"
      elif [ "$source" = sqlite ]; then
        [ "${result%% *}" = 0 ] || fail "without $combination, the SQLite file: '$result'"
      else
        # A source that is built in reaches its connection, which fails.
        [ "${result%% *}" = 1 ] || fail "without $combination, $form: '$result', expected exit 1"
      fi
    done
    if [ $tests = ON ]; then
      "$folder/tests/tools/tool_test" --gtest_brief=1 >"$work/tool_test.log" 2>&1 ||
        { cat "$work/tool_test.log" >&2; fail "without $combination: the tool's tests failed"; }
      ! ctest --test-dir "$folder" -N -L 'postgres|mariadb|odbc' | grep -q 'Test *#' ||
        fail "without $combination: tests of the server sources were made"
    fi
  done
}

case $mode in
  missing) check_missing ;;
  off) check_off ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
[ $failed -eq 0 ] && echo "source_off_test $mode: ok"
exit $failed

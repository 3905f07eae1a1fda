#!/usr/bin/env bash
# Builds the consumer project against vornet one way and checks what it
# prints. Usage: check.sh MODE SOURCE_DIR BUILD_DIR WORK_DIR CXX
#   package       install BUILD_DIR into WORK_DIR/prefix, then find_package
#   subdirectory  add_subdirectory of SOURCE_DIR, as a shared library, with
#                 the SQLite source asked for; nothing else of vornet built
#   pkg-config    install BUILD_DIR into WORK_DIR/prefix, then compile with
#                 the flags that pkg-config gives
set -euo pipefail
mode=$1 source_dir=$2 build_dir=$3 work=$4 cxx=$5
consumer=$source_dir/tests/consumer
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
version=$(sed -n 's/^project(vornet VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")

fail() {
  echo "consumer ($mode): $*" >&2
  exit 1
}

# Runs a step quietly; shows its output when it fails.
run() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log" >&2; fail "failed: $*"; }
}

# The output of both programs, compared whole.
check_output() {
  local bin=$1
  local expected
  expected=$(printf '%s\n<?xml version="1.0"?>\r\n<People source='"'"'people'"'"'>\r\n<Person>\r\n<id>1</id>\r\n<name>Ann</name>\r\n</Person>\r\n</People>\r' "$version")
  local output status=0
  output=$("$bin/consumer") || status=$?
  # 0 only when the library's error was caught as vornet::XmlError.
  [ "$status" = 0 ] || fail "consumer exited with $status"
  [ "$output" = "$expected" ] || fail "consumer printed: $(printf '%s' "$output" | od -c | head)"
  : > "$work/empty.db"
  expected=$(printf '<?xml version="1.0"?>\r\n<Result>\r\n<Row>\r\n<id>7</id>\r\n<name>Bo</name>\r\n</Row>\r\n</Result>\r')
  [ "$("$bin/sqlite_consumer" "$work/empty.db")" = "$expected" ] || fail "sqlite_consumer differs"
}

install_tree() {
  run cmake --install "$build_dir" --prefix "$prefix"
  for library in vornet vornet_sqlite; do
    [ -e "$prefix/lib/lib$library.a" ] || [ -e "$prefix/lib/lib$library.so" ] ||
      fail "not installed: lib$library"
  done
  for file in include/vornet/vornet.h \
              include/vornet/vornet_version.h include/vornet/exporter/clsVornet.h \
              lib/cmake/vornet/vornetConfig.cmake lib/cmake/vornet/vornetConfigVersion.cmake \
              lib/pkgconfig/vornet.pc lib/pkgconfig/vornet-sqlite.pc bin/vornet \
              share/man/man1/vornet.1; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
  done
  "$prefix/bin/vornet" --version | grep -qx "vornet $version" ||
    fail "the installed tool reports another version"
  # The man page renders without warnings.
  if command -v groff >/dev/null; then
    [ -z "$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/vornet.1" 2>&1)" ] ||
      fail "the man page has roff warnings"
  fi
}

case $mode in
  package)
    install_tree
    run cmake -S "$consumer" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$prefix"
    run cmake --build "$work/build" -j 4
    check_output "$work/build"
    # Every other source installed is found as its component too.
    for config in "$prefix"/lib/cmake/vornet/vornet-*-targets.cmake; do
      component=${config##*/vornet-}
      component=${component%-targets.cmake}
      run cmake -S "$consumer" -B "$work/$component" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
          -DCMAKE_PREFIX_PATH="$prefix" -DVORNET_CONSUMER_COMPONENT="$component"
    done
    # A component that was not built is reported missing, not ignored.
    if cmake -S "$consumer" -B "$work/missing" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
          -DCMAKE_PREFIX_PATH="$prefix" -DVORNET_CONSUMER_COMPONENT=nosuchsource \
          >"$work/missing.log" 2>&1; then
      fail "find_package accepted an unknown component"
    fi
    ;;
  subdirectory)
    run cmake -S "$consumer" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
        -DVORNET_CONSUMER_MODE=subdirectory -DVORNET_SOURCE_DIR="$source_dir" \
        -DVORNET_WITH_SQLITE=ON -DBUILD_SHARED_LIBS=ON
    cache=$work/build/CMakeCache.txt
    # The consumer's build type stays its own, and none of the project's test
    # or benchmark dependencies is looked for.
    grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$cache" || fail "the build type was set"
    if grep -qE '^(GTest_DIR|benchmark_DIR)' "$cache"; then fail "test dependencies were looked for"; fi
    run cmake --build "$work/build" -j 4
    [ -e "$work/build/vornet/src/libvornet.so" ] || fail "BUILD_SHARED_LIBS gave no shared library"
    # Each shared library exports its public API alone.
    run "$source_dir/tests/surface/check.sh" symbols "$source_dir" "" "$work/symbols" \
        "$work/build/vornet/src/libvornet.so" "$work/build/vornet/src/libvornet_sqlite.so"
    built=$(find "$work/build/vornet" -type f -perm -u+x ! -name '*.so*' | head -n 5)
    [ -z "$built" ] || fail "programs of vornet's own were built: $built"
    check_output "$work/build"
    ;;
  pkg-config)
    install_tree
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    # The programs find a shared build's libraries in the prefix, as a
    # program installed beside them would.
    mkdir -p "$work/build"
    # shellcheck disable=SC2046
    run "$cxx" -std=c++20 -o "$work/build/consumer" "$consumer/main.cc" "$consumer/version.cc" \
        $(pkg-config --cflags --libs vornet) "-Wl,-rpath,$prefix/lib"
    # shellcheck disable=SC2046
    run "$cxx" -std=c++20 -o "$work/build/sqlite_consumer" "$consumer/sqlite_main.cc" \
        $(pkg-config --cflags --libs vornet-sqlite) "-Wl,-rpath,$prefix/lib"
    [ "$(pkg-config --modversion vornet)" = "$version" ] ||
      fail "pkg-config reports another version"
    check_output "$work/build"
    ;;
  *)
    fail "unknown mode"
    ;;
esac
echo "consumer ($mode): ok"

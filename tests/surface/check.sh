#!/usr/bin/env bash
# Checks the installed surface. Usage: check.sh MODE SOURCE_DIR BUILD_DIR WORK_DIR [ARG...]
#   headers  install BUILD_DIR into WORK_DIR/prefix; every installed header is
#            one that docs/public-api.md lists as public or layout, none is
#            one it lists as internal, and every one it lists is installed
#   alone    compile each header installed in the prefix BUILD_DIR (where
#            the headers mode installed them) alone, one .cc each, as
#            "vornet/..." with the prefix's include/ the only include
#            folder, with every compiler given (ARG...), at the strictest
#            warnings
#   includes the source tree SOURCE_DIR includes every header under its
#            include/vornet/ as "vornet/...", never by the path the headers
#            were found by before they moved there (which the deprecated
#            second include folder would still resolve), and src/ holds no
#            header of the same path; BUILD_DIR is not used
#   symbols  the shared libraries given (ARG...) export only symbols of
#            namespace vornet (mangled _ZN6vornet, _ZNK6vornet) and their
#            typeinfo, typeinfo names, vtables, VTTs, thunks and guard
#            variables: no instantiation of the standard library, nothing of
#            another namespace; XmlError's typeinfo is there, for a consumer's
#            catch; BUILD_DIR is not used
set -euo pipefail
mode=$1 source_dir=$2 build_dir=$3 work=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
include=$prefix/include/vornet

fail() {
  echo "surface ($mode): $*" >&2
  exit 1
}

if [ "$mode" = includes ]; then
  cd "$source_dir"
  public=$(cd include/vornet && find . -name '*.h' | sed 's|^\./||' | sort)
  [ -n "$public" ] || fail "no header under include/vornet"
  for header in $public; do
    [ ! -e "src/$header" ] || fail "src/$header stands beside include/vornet/$header"
  done
  # Every #include "X" or <X> of the code, with X a public header's path.
  pattern=$(printf '%s\n' $public | sed 's/[.]/[.]/g' | paste -sd '|')
  found=$(git ls-files -- include src tests tools bindings bench fuzz samples |
            grep -E '[.](h|cc|cpp|c|in)$' | xargs grep -nE "#[[:space:]]*include[[:space:]]*[\"<]($pattern)[\">]" || true)
  [ -z "$found" ] || fail "public headers included without vornet/: $(printf '%s' "$found" | head -n 5)"
  echo "surface ($mode): ok"
  exit 0
fi

if [ "$mode" = alone ]; then
  include=$build_dir/include/vornet
elif [ "$mode" = headers ]; then
  cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "the install failed"; }
fi
if [ "$mode" != symbols ]; then
  [ -d "$include" ] || fail "nothing installed under include/vornet"
  (cd "$include" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
fi

case $mode in
  headers)
    doc=$source_dir/docs/public-api.md
    # The first column of the tables under "Public headers" and "Layout
    # headers", and every header named under "Internal headers".
    awk '/^## /{section=$0} section ~ /^## (Public|Layout) headers/ && /^\| `/' "$doc" |
      sed 's/^| `\([^`]*\)`.*/\1/' | sort -u >"$work/listed"
    awk '/^## /{section=$0} section == "## Internal headers"' "$doc" |
      grep -o '`[^`]*\.h`' | tr -d '`' | sort -u >"$work/internal"
    [ -s "$work/listed" ] && [ -s "$work/internal" ] || fail "no lists found in $doc"
    internal=$(comm -12 "$work/installed" "$work/internal")
    [ -z "$internal" ] || fail "internal headers installed: $internal"
    unlisted=$(comm -23 "$work/installed" "$work/listed")
    [ -z "$unlisted" ] || fail "installed but not listed in docs/public-api.md: $unlisted"
    missing=$(comm -13 "$work/installed" "$work/listed")
    [ -z "$missing" ] || fail "listed but not installed: $missing"
    if grep -q '^component/' "$work/installed"; then fail "the automation surface is installed"; fi
    ;;
  alone)
    [ $# -gt 0 ] || fail "no compiler given"
    mkdir -p "$work/alone"
    while read -r header; do
      name=${header//\//_}
      printf '#include "vornet/%s"\n' "$header" >"$work/alone/${name%.h}.cc"
    done <"$work/installed"
    export include
    for cxx in "$@"; do
      # shellcheck disable=SC2016
      if ! find "$work/alone" -name '*.cc' -print0 | sort -z |
          CXX=$cxx xargs -0 -n 1 -P 4 sh -c '
            "$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror \
              -I"${include%/vornet}" -fsyntax-only "$1" 2>&1 || { echo "FAILED: $1"; exit 255; }' sh \
          >"$work/alone.log" 2>&1; then
        cat "$work/alone.log" >&2
        fail "a header does not compile alone with $cxx"
      fi
    done
    echo "surface ($mode): $(wc -l <"$work/installed") headers, each alone, with $*"
    ;;
  symbols)
    [ $# -gt 0 ] || fail "no library given"
    for library in "$@"; do
      nm -D --defined-only "$library" | awk '{print $NF}' >"$work/exported" ||
        fail "nm failed on $library"
      [ -s "$work/exported" ] || fail "$library exports nothing"
      foreign=$(grep -vE '^_Z(N|NK|TIN|TSN|TVN|TTN|GVN|Th[^6]*|Tv[^6]*)6vornet' "$work/exported" |
                  c++filt | cut -c 1-200 | head -n 5 || true)
      [ -z "$foreign" ] || fail "$library exports symbols outside vornet: $foreign"
      echo "surface ($mode): ${library##*/} exports $(wc -l <"$work/exported") symbols"
    done
    # The library that defines XmlError exports its typeinfo.
    for library in "$@"; do
      if nm -D --defined-only "$library" | grep -q ' _ZTIN6vornet8XmlErrorE$'; then
        echo "surface ($mode): ok"
        exit 0
      fi
    done
    fail "no library exports the typeinfo of vornet::XmlError"
    ;;
  *)
    fail "unknown mode"
    ;;
esac
echo "surface ($mode): ok"

#!/usr/bin/env bash
# Fails when a binary that the build made, or that it installs, would look
# for shared libraries in a folder named relative to where it is run: an
# empty RUNPATH or RPATH entry (the current folder) or a relative one. Only
# absolute entries and entries under $ORIGIN (the binary's own folder) pass.
# Usage: runtime_paths.sh BUILD_DIR PREFIX
set -euo pipefail
build_dir=$1 prefix=$2

rm -rf "$prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 ||
  { cat "$prefix.log" >&2; echo "runtime paths: the install failed" >&2; exit 1; }

checked=0 bad=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  # "Library runpath: [a:b]" or "Library rpath: [a:b]", one line each.
  while IFS= read -r list; do
    # The ':' appended keeps a trailing empty entry, which read would drop.
    IFS=: read -r -a entries <<<"$list:"
    for entry in "${entries[@]}"; do
      case $entry in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *)
          echo "runtime paths: $file searches '${entry}' (in [$list])" >&2
          bad=$((bad + 1))
          ;;
      esac
    done
  done < <(readelf -d "$file" 2>/dev/null | sed -n 's/.*Library r[a-z]*path: \[\(.*\)\]$/\1/p')
done < <(find "$build_dir" "$prefix" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) \
           -print0)

[ "$checked" -gt 0 ] || { echo "runtime paths: no binary found under $build_dir" >&2; exit 1; }
[ -x "$prefix/bin/vornet" ] || { echo "runtime paths: no tool installed in $prefix" >&2; exit 1; }
[ "$bad" -eq 0 ] || exit 1
echo "runtime paths: $checked binaries, none searches a relative folder"

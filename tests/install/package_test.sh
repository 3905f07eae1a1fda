#!/usr/bin/env bash
# The Debian package that CPack makes of the build folder: its control
# data, its files, a tool that runs from the unpacked files alone, and
# whether apt would install it on this machine.
# Usage: package_test.sh BUILD_DIR VERSION WORK_DIR
set -euo pipefail
build=$1 version=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "package: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/out/vornet_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Package)" = vornet ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
# What the tool links is read off the binary: every source's client library.
for library in libc6 libstdc++6 libsqlite3-0 libpq5 libmariadb3 libodbc2 zlib1g; do
  [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort | paste -sd ' ')
expected="./usr/bin/vornet ./usr/share/bash-completion/completions/vornet ./usr/share/man/man1/vornet.1"
[ "$files" = "$expected" ] || fail "files: $files"

dpkg -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/vornet" --version)" = "vornet $version" ] ||
  fail "the unpacked tool reports: $("$work/root/usr/bin/vornet" --version 2>&1)"

# apt resolves the dependencies as for a real install, and changes nothing.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get would not install it"; }
grep -q "^Inst vornet " "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt-get plans no install"; }
echo "package: ok ($(basename "$deb"))"

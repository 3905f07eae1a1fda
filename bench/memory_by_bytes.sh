#!/usr/bin/env bash
# Shows that the streaming export's memory is bounded by bytes, not rows:
# peak memory of `vornet export` for rows of 300 KB of text, for rows of
# 1 MB BLOBs and for one value of 200 MB, in the markup mode (the default)
# and with --raw. The bound to compare with is 64 MiB plus a small multiple
# of the largest row: the database library holds a row, and its text in the
# builder is two bytes per character (a BLOB's base64 four thirds of that).
#
# Usage: bench/memory_by_bytes.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS_300K (1024), ROWS_1M (1000), BIG_MB (200).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows_300k=${ROWS_300K:-1024}
rows_1m=${ROWS_1M:-1000}
big_mb=${BIG_MB:-200}

"$root/scripts/install-deps"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNET_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target vornet_cli >/dev/null
tool=$build/tools/vornet/vornet
raw=()
if [[ $("$tool" export --help) == *--raw* ]]; then raw=(--raw); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each table holds an id and one wide value per row.
sqlite3 "$work/text.db" "CREATE TABLE t(id INTEGER, v TEXT);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows_300k)
  INSERT INTO t SELECT i, hex(randomblob(153600)) FROM n;"
sqlite3 "$work/blob.db" "CREATE TABLE t(id INTEGER, v BLOB);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows_1m)
  INSERT INTO t SELECT i, randomblob(1048576) FROM n;"
sqlite3 "$work/big.db" "CREATE TABLE t(id INTEGER, v BLOB);
  INSERT INTO t VALUES (1, randomblob($big_mb * 1048576));"

# peak COMMAND...: the peak resident memory of one run, in MiB, and the
# size of what it wrote.
peak() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/out.xml"
  local kib bytes
  kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  bytes=$(stat -c %s "$work/out.xml")
  rm -f "$work/out.xml"
  awk -v k="$kib" -v b="$bytes" 'BEGIN {printf "%8.1f MiB  (%.0f MB written)", k / 1024, b / 1e6}'
}

printf '%-34s %-34s %s\n' "" "markup mode (default)" "--raw"
for case in "text:$rows_300k rows of 300 KB text" "blob:$rows_1m rows of 1 MB BLOBs" \
            "big:one $big_mb MB BLOB"; do
  db=${case%%:*}
  label=${case#*:}
  markup=$(peak "$tool" export "$work/$db.db" 'SELECT * FROM t' --quiet)
  if [ ${#raw[@]} -gt 0 ]; then
    plain=$(peak "$tool" export "$work/$db.db" 'SELECT * FROM t' --quiet "${raw[@]}")
  else
    plain="(no --raw: the markup column is the builder's own bytes)"
  fi
  printf '%-34s %-34s %s\n' "$label" "$markup" "$plain"
done

#!/usr/bin/env bash
# Shows that the streaming export's memory is bounded by bytes, not rows:
# peak memory of `vornet export` for rows of 300 KB of text, for rows of
# 1 MB BLOBs and for one value of 200 MB, in the markup mode (the default)
# and with --raw. The bound to compare with is 64 MiB plus a small multiple
# of the largest row: the database library holds a row, and its text in the
# builder is two bytes per character (a BLOB's base64 four thirds of that).
#
# Then what one large value costs on each native source: one row holding
# LARGE_MB MiB of text (with characters to escape) and then of bytes, in
# SQLite and in the tests' PostgreSQL and MariaDB servers, exported in the
# markup mode with the default --jobs and with --jobs 1. It prints the peak
# resident memory, the value's size and the peak divided by the size, and
# checks that the document holds the value (its digest against the one the
# database computes, through bench/lib/value_digest.py).
#
# Usage: bench/memory_by_bytes.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS_300K (1024), ROWS_1M (1000), BIG_MB (200), LARGE_MB (300),
#              SECTIONS ("rows large": the rows and the large values),
#              SOURCES ("sqlite postgres mariadb", for the large values).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows_300k=${ROWS_300K:-1024}
rows_1m=${ROWS_1M:-1000}
big_mb=${BIG_MB:-200}
large_mb=${LARGE_MB:-300}
sections=${SECTIONS:-rows large}
sources=${SOURCES:-sqlite postgres mariadb}

work=$(mktemp -d)
. "$root/bench/lib/timing.sh"
at_exit true  # removes $work at exit
bench_build "$root" "$build" vornet_cli
tool=$build/tools/vornet/vornet
raw=()
if [[ $("$tool" export --help) == *--raw* ]]; then raw=(--raw); fi

if [[ " $sections " == *" rows "* ]]; then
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
fi

# One large value per native source.
if [[ " $sections " == *" large "* ]]; then
  . "$root/bench/lib/postgres_server.sh"
  . "$root/bench/lib/mariadb_server.sh"
  . "$root/bench/lib/large_value.sh"
  large_kib=$((large_mb * 1024))
  echo
  echo "One value of $large_mb MiB, markup mode, to standard output; nproc $(nproc)"
  printf '%-10s %-7s %-14s %12s %9s %8s %12s\n' source type jobs peak value "peak/value" written
  for engine in $sources; do
    case $engine in
      postgres)
        start_postgres_server
        "${psql[@]}" -c "CREATE ROLE large_reader LOGIN"
        ;;
      mariadb)
        start_mariadb_server
        # REPEAT() gives NULL for a result longer than max_allowed_packet
        # (16 MiB here), so the load needs the protocol's largest; a new
        # connection takes the global value.
        "${mariadb_admin[@]}" -e "SET GLOBAL max_allowed_packet = 1073741824"
        ;;
    esac
    for type in text binary; do
      store_large_value "$engine" "$type"
      decode=()
      [ "$type" = binary ] && decode=(--base64)
      for jobs in default 1; do
        jobs_option=()
        [ "$jobs" = 1 ] && jobs_option=(--jobs 1)
        run_output=$work/large-$jobs.xml run_once "$tool" export "$large_source" 'SELECT * FROM t' \
          --quiet "${jobs_option[@]}"
        printf '%-10s %-7s %-14s %12s %5s MiB %7.2fx %9s MB\n' "$engine" "$type" "--jobs $jobs" \
          "$(mib "$rss")" "$large_mb" "$(awk -v k="$rss" -v v="$large_kib" 'BEGIN {print k / v}')" \
          "$(awk -v b="$(stat -c %s "$work/large-$jobs.xml")" 'BEGIN {printf "%.1f", b / 1e6}')"
      done
      # The document must hold the value, or a wrong export could look cheap:
      # the first one's value has the digest that the database computed, and
      # the second one is the same bytes.
      read -r digest bytes < <(python3 "$root/bench/lib/value_digest.py" v "$large_algorithm" \
                                 "${decode[@]}" <"$work/large-default.xml")
      if [ "$digest" != "$large_digest" ] || [ "$bytes" -ne $((large_kib * 1024)) ]; then
        echo "memory_by_bytes.sh: the $engine $type value in the document is not the stored one" >&2
        exit 1
      fi
      cmp "$work/large-default.xml" "$work/large-1.xml"
      rm -f "$work"/large-*.xml
      drop_large_value "$engine"
    done
    case $engine in
      postgres) stop_postgres_server ;;
      mariadb) stop_mariadb_server ;;
    esac
  done
fi

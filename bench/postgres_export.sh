#!/usr/bin/env bash
# Times `vornet export` from a PostgreSQL server against
# `psql -c "COPY (SELECT ...) TO STDOUT"` of the same query (the cost of
# reading the rows: the floor) and against the server's own query_to_xml
# through psql, side by side in one run, and the same export through the
# PostgreSQL ODBC driver (reported beside the native path), on a generated table of 1,000,000
# rows and eight mixed columns (fixed seed), at 100,000 rows and at all of
# them. Reports the wall time and the tool's peak memory (maximum resident
# set size) and the peak memory of the server process that ran the query
# (VmHWM), for each size. query_to_xml builds the whole document in the
# server, about 17 KB per row, so it runs at the smaller size only unless
# XML_ROWS says otherwise.
#
# First it reads the rows through libpq alone in single-row mode and through
# a cursor fetched in batches (bench/postgres/fetch_modes.cc), the two ways
# the recordset could stream them, and through the ODBC driver alone a row
# at a time and through a block cursor (bench/odbc/fetch_modes.cc), the two
# ways the ODBC recordset could fetch.
#
# The server is the tests' own (tests/servers/postgres-server), started in a
# temporary folder and stopped at the end.
#
# Usage: bench/postgres_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts),
#              XML_ROWS (100000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}
xml_rows=${XML_ROWS:-100000}

work=$(mktemp -d)
. "$root/bench/lib/timing.sh"
bench_build "$root" "$build" vornet_cli postgres_fetch_modes odbc_fetch_modes
tool=$build/tools/vornet/vornet
fetch_modes=$build/bench/postgres/postgres_fetch_modes
odbc_fetch_modes=$build/bench/odbc/odbc_fetch_modes

. "$root/bench/lib/postgres_server.sh"
start_postgres_server

. "$root/bench/lib/bench_table.sh"
create_bench_table "$rows" "$seed"

ticks=$(getconf CLK_TCK)

# run_watched APPLICATION COMMAND...: run_once while sampling the VmHWM and
# the processor time of the server process that serves APPLICATION; sets
# backend (KiB) and backend_cpu (seconds, as last sampled).
run_watched() {
  local application=$1
  shift
  rm -f "$work/done"
  (
    pid=""
    hwm=0
    used=0
    while [ ! -f "$work/done" ]; do
      if [ -z "$pid" ]; then
        pid=$("${psql[@]}" -At -c "SELECT pid FROM pg_stat_activity
                                   WHERE application_name = '$application'
                                   ORDER BY backend_start DESC LIMIT 1" 2>/dev/null || true)
      fi
      if [ -n "$pid" ]; then
        now=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$now" ] && [ "$now" -gt "$hwm" ] && hwm=$now
        now=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || true)
        [ -n "$now" ] && used=$now
      fi
      sleep 0.02
    done
    echo "$hwm $used" >"$work/hwm"
  ) &
  local watcher=$!
  run_once env PGAPPNAME="$application" "$@"
  touch "$work/done"
  wait "$watcher"
  read -r backend used <"$work/hwm"
  backend_cpu=$(awk -v t="$used" -v hz="$ticks" 'BEGIN {printf "%.2f", t / hz}')
}

uri="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=$PGUSER"
# The ODBC driver, registered in a file of the run's own; it reads rows a
# thousand at a time through a cursor rather than the whole result at once.
odbc_dir=$work/odbc
mkdir "$odbc_dir"
printf '[VornetPostgreSQL]\nDriver=%s\n' \
  "$(ls /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so 2>/dev/null | head -n 1)" \
  >"$odbc_dir/odbcinst.ini"
odbc="odbc:Driver={VornetPostgreSQL};Servername=$PGHOST;Port=$PGPORT;Database=$PGDATABASE"
odbc+=";Username=$PGUSER;UseDeclareFetch=1;Fetch=1000;BoolsAsChar=0"

# How to stream the rows: libpq alone, single-row mode against a cursor.
echo "Reading the $rows rows through libpq alone:"
"$fetch_modes" "$uri" "SELECT * FROM bench" 1000 10000
echo "Reading the $rows rows through the PostgreSQL ODBC driver alone:"
ODBCSYSINI="$odbc_dir" "$odbc_fetch_modes" "${odbc#odbc:}" "SELECT * FROM bench" 1000
sizes=($((rows / 10)) "$rows")
for ((round = 0; round < runs; round++)); do
  for n in "${sizes[@]}"; do
    query="SELECT * FROM bench WHERE id <= $n"
    rm -f "$work/out.copy"
    run_watched copy "${psql[@]}" -c "COPY ($query) TO STDOUT" -o "$work/out.copy"
    record "copy_$n"
    # Each export writes a new file, as the floor's -o truncates its own
    # before its timing starts: the rename over an old file of 200 MB would
    # time the freeing of its blocks too.
    rm -f "$work/out.xml"
    run_watched vornet "$tool" export "$uri&application_name=vornet" "$query" \
      --output "$work/out.xml" --quiet
    record "xml_$n"
    # The same export to standard output, redirected to a file: no fsync
    # and no rename, as for the floor, so the two differ in the export's
    # own work alone.
    rm -f "$work/out.xml"
    run_output=$work/out.xml run_watched stdout "$tool" export "$uri&application_name=stdout" \
      "$query" --quiet
    record "stdout_$n"
    rm -f "$work/out.xml"
    run_watched odbc env ODBCSYSINI="$odbc_dir" "$tool" export "$odbc" "$query" \
      --output "$work/out.xml" --quiet
    record "odbc_$n"
    if [ "$n" -le "$xml_rows" ]; then
      run_watched query_to_xml "${psql[@]}" -At \
        -c "SELECT query_to_xml('$query', true, false, '')" -o "$work/out.qxml"
      record "qxml_$n"
    fi
  done
done

echo "PostgreSQL $VORNET_PG_VERSION, $rows rows, seed $seed, best of $runs"
printf '%-40s %7s %11s %11s %12s %13s\n' "" "wall" "client CPU" "server CPU" "client peak" \
  "server VmHWM"
for n in "${sizes[@]}"; do
  for kind in copy xml stdout odbc qxml; do
    wall_name=wall_${kind}_$n peak_name=peak_${kind}_$n server_name=server_${kind}_$n
    cpu_name=cpu_${kind}_$n scpu_name=scpu_${kind}_$n
    [ -n "${!wall_name:-}" ] || continue
    case $kind in
      copy) label="psql COPY (the floor)" ;;
      xml) label="vornet export -o FILE" ;;
      stdout) label="vornet export > FILE" ;;
      odbc) label="vornet export odbc:" ;;
      qxml) label="query_to_xml through psql" ;;
    esac
    printf '%-40s %6ss %10ss %10ss %12s %13s\n' "$label, $n rows" "${!wall_name}" \
      "${!cpu_name}" "${!scpu_name}" "$(mib "${!peak_name}")" "$(mib "${!server_name:-0}")"
  done
  copy_name=wall_copy_$n xml_name=wall_xml_$n odbc_name=wall_odbc_$n stdout_name=wall_stdout_$n
  awk -v a="${!xml_name}" -v s="${!stdout_name}" -v b="${!copy_name}" -v o="${!odbc_name}" \
    -v n="$n" \
    'BEGIN {printf "  at %d rows: vornet export / COPY %.2f (> FILE %.2f), through ODBC / native %.2f\n",
            n, a / b, s / b, o / a}'
done

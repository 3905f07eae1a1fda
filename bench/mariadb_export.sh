#!/usr/bin/env bash
# Times `vornet export` from a MariaDB server against
# `mariadb --batch --quick` of the same query to a file (the cost of reading
# the rows: the floor), side by side in one run, on a generated table of
# 1,000,000 rows and eight mixed columns (fixed seed), at 100,000 rows and at
# all of them; and, reported beside them, the same export through the
# MariaDB ODBC driver. Reports the wall time, the client's processor time
# and its peak memory (maximum resident set size) for each.
#
# First it reads the rows through the ODBC driver alone, a row at a time
# with SQLGetData and through a block cursor of bound arrays
# (bench/odbc/fetch_modes.cc), the two ways the ODBC recordset could fetch.
#
# The server is the tests' own (tests/servers/mariadb-server), started in a
# temporary folder and stopped at the end.
#
# Usage: bench/mariadb_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}

. "$root/bench/lib/timing.sh"
bench_build "$root" "$build" vornet_cli odbc_fetch_modes
tool=$build/tools/vornet/vornet
fetch_modes=$build/bench/odbc/odbc_fetch_modes

work=$(mktemp -d)
. "$root/bench/lib/mariadb_server.sh"
start_mariadb_server

. "$root/bench/lib/bench_table.sh"
create_mariadb_bench_table "$rows" "$seed"

odbc_dir=$work/odbc
mkdir "$odbc_dir"
printf '[VornetMariaDB]\nDriver=%s\n' \
  "$(ls /usr/lib/*/odbc/libmaodbc.so /usr/lib/odbc/libmaodbc.so 2>/dev/null | head -n 1)" \
  >"$odbc_dir/odbcinst.ini"

uri="mysql://$user@localhost/$database?socket=$socket"
odbc="odbc:DRIVER={VornetMariaDB};SOCKET=$socket;UID=$user;PWD=$MYSQL_PWD;DATABASE=$database"
echo "Reading the $rows rows through the MariaDB ODBC driver alone:"
ODBCSYSINI="$odbc_dir" "$fetch_modes" "${odbc#odbc:}" "SELECT * FROM bench" 1000
sizes=($((rows / 10)) "$rows")
for ((round = 0; round < runs; round++)); do
  for n in "${sizes[@]}"; do
    query="SELECT * FROM bench WHERE id <= $n"
    run_output=$work/out.tsv run_once "${client[@]}" --batch --quick -e "$query"
    record "floor_$n"
    # Each export writes a new file, as the floor's redirection truncates
    # its own before its timing starts: the rename over an old file of
    # 200 MB would time the freeing of its blocks too.
    rm -f "$work/out.xml"
    run_once "$tool" export "$uri" "$query" --output "$work/out.xml" --quiet
    record "xml_$n"
    # The same export to standard output, redirected to a file as the
    # floor's is: no fsync and no rename, the export's own work alone.
    run_output=$work/out.xml run_once "$tool" export "$uri" "$query" --quiet
    record "stdout_$n"
    rm -f "$work/out.xml"
    run_once env ODBCSYSINI="$odbc_dir" "$tool" export "$odbc" "$query" \
      --output "$work/out.xml" --quiet
    record "odbc_$n"
  done
done

echo "$("${client[@]}" -N -e 'SELECT VERSION()'), $rows rows, seed $seed, best of $runs"
printf '%-50s %8s %11s %12s\n' "" "wall" "client CPU" "client peak"
for n in "${sizes[@]}"; do
  for kind in floor xml stdout odbc; do
    wall_name=wall_${kind}_$n cpu_name=cpu_${kind}_$n peak_name=peak_${kind}_$n
    case $kind in
      floor) label="mariadb --batch --quick (the floor)" ;;
      xml) label="vornet export mysql:// -o FILE" ;;
      stdout) label="vornet export mysql:// > FILE" ;;
      odbc) label="vornet export odbc: (MariaDB driver)" ;;
    esac
    printf '%-50s %7ss %10ss %12s\n' "$label, $n rows" "${!wall_name}" "${!cpu_name}" \
      "$(mib "${!peak_name}")"
  done
  floor_name=wall_floor_$n xml_name=wall_xml_$n odbc_name=wall_odbc_$n stdout_name=wall_stdout_$n
  cpu_floor_name=cpu_floor_$n cpu_xml_name=cpu_xml_$n
  awk -v a="${!xml_name}" -v s="${!stdout_name}" -v o="${!odbc_name}" -v b="${!floor_name}" \
    -v ca="${!cpu_xml_name}" -v cb="${!cpu_floor_name}" -v n="$n" \
    'BEGIN {printf "  at %d rows: vornet export / floor %.2f (> FILE %.2f, processor time %.2f), through ODBC / floor %.2f\n", n, a / b, s / b, ca / cb, o / b}'
done

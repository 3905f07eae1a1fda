#!/usr/bin/env bash
# Times a partitioned export, side by side in one run, on the benchmark
# table (1,000,000 rows, eight mixed columns, fixed seed, keyed by id) in the
# tests' PostgreSQL and MariaDB servers, started in a temporary folder:
#   single       vornet export of SELECT * ... ORDER BY id, one connection
#   partitioned  the same with --partition-column id --partitions 4 --jobs 4,
#                bounds read (checked to be the same bytes), to a file and
#                to standard output (no fsync, as the floor writes none);
#                and to a file with the bounds given (no min/max pass)
#   floor        psql \copy of the same rows to a file (PostgreSQL), or
#                mariadb --batch --quick > FILE (MariaDB): reading the rows
#   fragments    the four ranges as fragments (--partition K, one after the
#                other, PostgreSQL), then vornet assemble of them against cat
#                of the same files (the floor of the assembly) and against
#                cat followed by sync of its output (the floor of a durable
#                one)
# Reports nproc, the wall time of each (the best of RUNS), the client's
# peak memory and the ratios.
#
# Usage: bench/partition_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3), PARTS (4),
#              ENGINES ("postgres mariadb").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}
parts=${PARTS:-4}
engines=${ENGINES:-postgres mariadb}

work=$(mktemp -d)
. "$root/bench/lib/timing.sh"
. "$root/bench/lib/bench_table.sh"
bench_build "$root" "$build" vornet_cli
tool=$build/tools/vornet/vornet

pg_state=$work/postgres.env
maria_info=$work/mariadb.info
stop_servers() {
  [[ -e $pg_state ]] && "$root/tests/servers/postgres-server" stop "$pg_state"
  [[ -e $maria_info ]] && "$root/tests/servers/mariadb-server" stop "$maria_info"
  rm -rf "$work"
}
trap stop_servers EXIT

query="SELECT * FROM bench ORDER BY id"
split=(--partition-column id --partitions "$parts" --jobs "$parts")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# Times the single and the partitioned export of source against the floor
# command given after it, RUNS times; the walls are named ENGINE_KIND.
time_engine() {
  local engine=$1 source=$2
  shift 2
  for ((run = 1; run <= runs; run++)); do
    rm -f "$work/single.xml" "$work/partitioned.xml"
    run_once "$tool" export "$source" "$query" -o "$work/single.xml" -q
    record "${engine}_single"
    run_once "$tool" export "$source" "$query" "${split[@]}" -o "$work/partitioned.xml" -q
    record "${engine}_partitioned"
    cmp "$work/single.xml" "$work/partitioned.xml"
    run_output=$work/stdout.xml run_once "$tool" export "$source" "$query" "${split[@]}" -q
    record "${engine}_stdout"
    rm -f "$work/partitioned.xml"
    run_once "$tool" export "$source" "$query" "${split[@]}" --lower-bound 1 --upper-bound "$rows" \
      -o "$work/partitioned.xml" -q
    record "${engine}_bounds"
    run_output=$work/floor.txt run_once "$@"
    record "${engine}_floor"
  done
  local single=wall_${engine}_single partitioned=wall_${engine}_partitioned
  local stdout=wall_${engine}_stdout floor=wall_${engine}_floor bounds=wall_${engine}_bounds
  local peak_single=peak_${engine}_single peak_partitioned=peak_${engine}_partitioned
  printf '%-44s %6s s  %s\n' \
    "$engine: vornet export (one connection)" "${!single}" "peak $(mib "${!peak_single}")" \
    "$engine: --partitions $parts --jobs $parts -o FILE" "${!partitioned}" \
    "peak $(mib "${!peak_partitioned}")" \
    "$engine: --partitions $parts --jobs $parts > FILE" "${!stdout}" "" \
    "$engine: the same -o FILE, bounds given" "${!bounds}" "" \
    "$engine: the floor ($(basename "$1"))" "${!floor}" ""
  echo "$engine: partitioned / single: $(ratio "${!partitioned}" "${!single}")," \
    "partitioned / floor: $(ratio "${!partitioned}" "${!floor}")," \
    "partitioned > FILE / floor: $(ratio "${!stdout}" "${!floor}")," \
    "bounds given / floor: $(ratio "${!bounds}" "${!floor}")"
}

echo "nproc $(nproc); $rows rows; best of $runs runs"

if [[ " $engines " == *" postgres "* ]]; then
  VORNET_PG_OWNER_PID=$$ "$root/tests/servers/postgres-server" start "$pg_state" >/dev/null
  set -a
  . "$pg_state"
  set +a
  psql=("$VORNET_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1)
  create_bench_table "$rows" "$seed"
  "${psql[@]}" -c "CREATE INDEX bench_id ON bench (id); ANALYZE bench;"
  pg_source="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=$PGUSER"
  time_engine postgres "$pg_source" "${psql[@]}" -c "\\copy ($query) TO STDOUT"

  # The fragments one after the other, as a command that run_once can time.
  fragments=(bash -c 'for ((k = 1; k <= $1; k++)); do
    "$2" export "$3" "$4" --partition-column id --partitions "$1" --lower-bound 1 \
      --upper-bound "$5" --partition "$k" -o "$6/part-$k.xml" -q || exit 1; done'
    _ "$parts" "$tool" "$pg_source" "$query" "$rows" "$work")
  files=()
  for ((k = 1; k <= parts; k++)); do files+=("$work/part-$k.xml"); done
  for ((run = 1; run <= runs; run++)); do
    run_once "${fragments[@]}"
    record fragments
    rm -f "$work/assembled.xml" "$work/synced.xml"
    run_once "$tool" assemble "${files[@]}" -o "$work/assembled.xml"
    record assemble
    cmp "$work/single.xml" "$work/assembled.xml"
    run_output=$work/cat.xml run_once cat "${files[@]}"
    record cat
    run_once bash -c 'cat "${@:2}" > "$1" && sync -d "$1"' _ "$work/synced.xml" "${files[@]}"
    record synced
  done
  printf '%-44s %6s s  %s\n' \
    "$parts fragments, one after the other" "$wall_fragments" "" \
    "vornet assemble" "$wall_assemble" "peak $(mib "$peak_assemble")" \
    "cat of the fragments" "$wall_cat" "" \
    "cat of the fragments, then sync -d" "$wall_synced" ""
  echo "assemble / cat: $(ratio "$wall_assemble" "$wall_cat")," \
    "assemble / (cat, then sync): $(ratio "$wall_assemble" "$wall_synced")"
fi

if [[ " $engines " == *" mariadb "* ]]; then
  "$root/tests/servers/mariadb-server" start "$maria_info" >/dev/null
  socket=$(sed -n 's/^MARIADB_SOCKET=//p' "$maria_info")
  option_file=$(sed -n 's/^MARIADB_OPTION_FILE=//p' "$maria_info")
  MYSQL_PWD=$(sed -n 's/^password=//p' "$option_file")
  export MYSQL_PWD
  client=(mariadb --defaults-file="$option_file" --default-character-set=utf8mb4)
  create_mariadb_bench_table "$rows" "$seed"
  user=$(sed -n 's/^user=//p' "$option_file")
  database=$(sed -n 's/^database=//p' "$option_file")
  time_engine mariadb "mysql://$user@localhost/$database?socket=$socket" \
    "${client[@]}" --batch --quick -e "$query"
fi

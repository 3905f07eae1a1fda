#!/usr/bin/env bash
# Times a partitioned export from PostgreSQL, side by side in one run, on the
# table of bench/postgres_export.sh (1,000,000 rows, eight mixed columns,
# fixed seed, an index on its key):
#   single       vornet export of SELECT * ... ORDER BY id, one connection
#   partitioned  the same with --partition-column id --partitions 4 --jobs 4
#                (checked to be the same bytes)
#   copy         psql \copy of the same rows to a file (the floor of reading)
#   fragments    the four ranges as fragments (--partition K, one after the
#                other), then vornet assemble of them against cat of the same
#                files (the floor of the assembly)
# Reports nproc, the wall time of each (the best of RUNS) and the ratios.
#
# Usage: bench/partition_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3), PARTS (4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}
parts=${PARTS:-4}

work=$(mktemp -d)
. "$root/bench/lib/timing.sh"
. "$root/bench/lib/bench_table.sh"
bench_build "$root" "$build" vornet_cli
tool=$build/tools/vornet/vornet

. "$root/bench/lib/postgres_server.sh"
start_postgres_server
create_bench_table "$rows" "$seed"
"${psql[@]}" -c "CREATE INDEX bench_id ON bench (id); ANALYZE bench;"

source_uri="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=$PGUSER"
query="SELECT * FROM bench ORDER BY id"
split=(--partition-column id --partitions "$parts")

# The fragments one after the other, as a command that run_once can time.
fragments=(bash -c 'for ((k = 1; k <= $1; k++)); do
  "$2" export "$3" "$4" --partition-column id --partitions "$1" --lower-bound 1 \
    --upper-bound "$5" --partition "$k" -o "$6/part-$k.xml" -q || exit 1; done'
  _ "$parts" "$tool" "$source_uri" "$query" "$rows" "$work")
fragment_files() { for ((k = 1; k <= parts; k++)); do printf '%s\n' "$work/part-$k.xml"; done; }

for ((run = 1; run <= runs; run++)); do
  run_once "$tool" export "$source_uri" "$query" -o "$work/single.xml" -q
  record single
  run_once "$tool" export "$source_uri" "$query" "${split[@]}" --jobs "$parts" \
    -o "$work/partitioned.xml" -q
  record partitioned
  cmp "$work/single.xml" "$work/partitioned.xml"
  run_once "${psql[@]}" -c "\\copy ($query) TO '$work/copy.txt'"
  record copy
  run_once "${fragments[@]}"
  record fragments
  mapfile -t files < <(fragment_files)
  run_once "$tool" assemble "${files[@]}" -o "$work/assembled.xml"
  record assemble
  cmp "$work/single.xml" "$work/assembled.xml"
  run_output=$work/cat.xml run_once cat "${files[@]}"
  record cat
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
size=$(stat -c %s "$work/single.xml")
echo "nproc $(nproc); $rows rows, a document of $((size / 1048576)) MiB; best of $runs runs"
printf '%-34s %8s s  %s\n' \
  "vornet export (one connection)" "$wall_single" "peak $(mib "$peak_single")" \
  "vornet export --partitions $parts --jobs $parts" "$wall_partitioned" \
  "peak $(mib "$peak_partitioned")" \
  "psql \\copy" "$wall_copy" "" \
  "$parts fragments, one after the other" "$wall_fragments" "" \
  "vornet assemble" "$wall_assemble" "peak $(mib "$peak_assemble")" \
  "cat of the fragments" "$wall_cat" ""
echo "partitioned / single: $(ratio "$wall_partitioned" "$wall_single")"
echo "partitioned / psql \\copy: $(ratio "$wall_partitioned" "$wall_copy")"
echo "single / psql \\copy: $(ratio "$wall_single" "$wall_copy")"
echo "assemble / cat: $(ratio "$wall_assemble" "$wall_cat")"

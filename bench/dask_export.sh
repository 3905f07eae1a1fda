#!/usr/bin/env bash
# Times examples/dask_partitioned_export.py on the PostgreSQL table of
# bench/postgres_export.sh (1,000,000 rows, an index on its key), side by
# side in one run:
#   single       vornet export of SELECT * ... ORDER BY id, one connection
#   partitioned  the same with --partition-column id --partitions PARTS
#                --jobs PARTS, one process
#   dask         the example: a local cluster of PARTS worker processes, one
#                task per range writing its fragment, then the assembly
#                (checked to be the single export's bytes); its summary
#                splits the time into the cluster's start, the tasks and the
#                assembly, and gives the largest worker's peak memory
# Reports nproc, the table's size on disk, the wall time of each (the best of
# RUNS) and the ratios.
#
# Usage: bench/dask_export.sh [BUILD_DIR]     (default: build/bench)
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
bench_build "$root" "$build" vornet_cli vornet_python
tool=$build/tools/vornet/vornet
export PYTHONPATH=$build/bindings/python/package

. "$root/bench/lib/postgres_server.sh"
start_postgres_server
. "$root/bench/lib/bench_table.sh"
create_bench_table "$rows" "$seed"
"${psql[@]}" -c "CREATE INDEX bench_id ON bench (id); ANALYZE bench;"
# The table's size on disk (its heap and TOAST, without the index), to scale
# the figures to a table of a given size.
table_bytes=$("${psql[@]}" -A -t -c "SELECT pg_table_size('bench')")

source_uri="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=$PGUSER"
query="SELECT * FROM bench ORDER BY id"
example=(/usr/bin/python3 "$root/examples/dask_partitioned_export.py" "$source_uri" "$query"
         --key id --partitions "$parts" --lower-bound 1 --upper-bound "$rows"
         --workers "$parts" --folder "$work/shared" -o "$work/dask.xml")

for ((run = 1; run <= runs; run++)); do
  run_once "$tool" export "$source_uri" "$query" -o "$work/single.xml" -q
  record single
  run_once "$tool" export "$source_uri" "$query" --partition-column id --partitions "$parts" \
    --jobs "$parts" -o "$work/partitioned.xml" -q
  record partitioned
  run_once bash -c '"$@" 2>"$0"' "$work/summary.txt" "${example[@]}"
  record dask
  cmp "$work/single.xml" "$work/dask.xml"
  # The summary of the fastest run of the example.
  if [ "$wall" = "$wall_dask" ]; then summary=$(tail -n 1 "$work/summary.txt"); fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
size=$(stat -c %s "$work/single.xml")
echo "nproc $(nproc); $rows rows, a table of $((table_bytes / 1048576)) MiB, a document of" \
  "$((size / 1048576)) MiB; best of $runs runs"
printf '%-44s %8s s  %s\n' \
  "vornet export (one connection)" "$wall_single" "peak $(mib "$peak_single")" \
  "vornet export --partitions $parts --jobs $parts" "$wall_partitioned" \
  "peak $(mib "$peak_partitioned")" \
  "the Dask example, $parts workers, $parts ranges" "$wall_dask" ""
echo "the Dask example's own summary: $summary"
echo "dask / single: $(ratio "$wall_dask" "$wall_single")"
echo "dask / partitioned: $(ratio "$wall_dask" "$wall_partitioned")"

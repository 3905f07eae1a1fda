#!/usr/bin/env bash
# Times a shaped export of the 1,000,000-row benchmark table against the flat
# default of the same query, side by side in one run, with the peak memory of
# each: three columns as attributes of the row, one path element of two
# columns, and one group level (four rows to a group, from the table's own
# order). Both documents are checked with xmllint --stream.
#
# Usage: bench/shapes.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}

. "$root/bench/lib/timing.sh"
. "$root/bench/lib/bench_table.sh"
bench_build "$root" "$build" vornet_cli
tool=$build/tools/vornet/vornet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/bench.db
make_bench_table "$db" "$rows" "$seed"
query='SELECT id / 4 AS batch, id, quantity, active, name, amount AS "detail/amount",
       note AS "detail/note", day, tag FROM bench'
shape=(--attributes id,quantity,active --paths --group Batch:batch)

for ((round = 0; round < runs; round++)); do
  rm -f "$work"/*.xml
  run_once "$tool" export "$db" "$query" --output "$work/flat.xml" --quiet
  record flat
  run_once "$tool" export "$db" "$query" --output "$work/shaped.xml" --quiet "${shape[@]}"
  record shaped
done
xmllint --noout --stream "$work/flat.xml" || echo "warning: the flat output is not well-formed" >&2
xmllint --noout --stream "$work/shaped.xml" ||
  echo "warning: the shaped output is not well-formed" >&2
flat_bytes=$(stat -c %s "$work/flat.xml")
shaped_bytes=$(stat -c %s "$work/shaped.xml")

echo "rows: $rows (seed $seed), best of $runs runs"
printf '%-46s %8s s  %s  %s bytes\n' "flat default" "$wall_flat" "$(mib "$peak_flat")" "$flat_bytes"
printf '%-46s %8s s  %s  %s bytes\n' "attributes, a path, a group" "$wall_shaped" \
  "$(mib "$peak_shaped")" "$shaped_bytes"
awk -v s="$wall_shaped" -v f="$wall_flat" \
  'BEGIN {printf "ratio shaped / flat: %.2f (target at most 1.15)\n", s / f}'
awk -v s="$cpu_shaped" -v f="$cpu_flat" 'BEGIN {printf "processor time shaped / flat: %.2f\n", s / f}'
awk -v s="$peak_shaped" -v f="$peak_flat" \
  'BEGIN {printf "peak memory shaped / flat: %.2f (target flat)\n", s / f}'

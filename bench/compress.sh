#!/usr/bin/env bash
# Times compressed output against the plain export of the benchmark's
# 1,000,000-row table, side by side in one run: gzip with the default
# threads and with 1, 2, 4 and 8 (`--compress-threads`), zstd with the
# default and with 1, each written to a new file with -o as users do; then
# checks that every file decompresses (gzip -t, zcat; zstd -t, zstd -dc) to
# the plain document, and that the parallel gzip file is one stream whose
# size gzip -l gives.
#
# Usage: bench/compress.sh [BUILD_DIR]     (default: build/bench)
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
# The checks read the files back with the formats' own tools.
command -v zstd >/dev/null || "$root/scripts/install-deps" --only zstd
tool=$build/tools/vornet/vornet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/bench.db
make_bench_table "$db" "$rows" "$seed"
query='SELECT * FROM bench'

export_to() {
  local name=$1
  shift
  run_once "$tool" export "$db" "$query" --output "$work/$name" --quiet "$@"
}

cases=(gzip gzip1 gzip2 gzip4 gzip8 zstd zstd1)
for ((round = 0; round < runs; round++)); do
  rm -f "$work"/*.xml "$work"/*.gz "$work"/*.zst
  export_to plain.xml
  record plain
  export_to default.xml.gz
  record gzip
  for threads in 1 2 4 8; do
    export_to "t$threads.xml.gz" --compress-threads "$threads"
    record "gzip$threads"
  done
  export_to default.xml.zst
  record zstd
  export_to t1.xml.zst --compress-threads 1
  record zstd1
done

for file in default.xml.gz t1.xml.gz t2.xml.gz t4.xml.gz t8.xml.gz; do
  gzip -t "$work/$file" || echo "warning: $file does not test as gzip" >&2
  zcat "$work/$file" | cmp -s - "$work/plain.xml" || echo "warning: $file differs" >&2
done
listed=$(gzip -l "$work/default.xml.gz" | awk 'NR == 2 {print $2}')
[ "$listed" = "$(stat -c %s "$work/plain.xml")" ] ||
  echo "warning: gzip -l gives $listed bytes for the parallel stream" >&2
for file in default.xml.zst t1.xml.zst; do
  zstd -q -t "$work/$file" || echo "warning: $file does not test as zstd" >&2
  zstd -q -dc "$work/$file" | cmp -s - "$work/plain.xml" || echo "warning: $file differs" >&2
done

size() { stat -c %s "$work/$1"; }
echo "rows: $rows (seed $seed), best of $runs runs, $(nproc) cores"
printf '%-44s %8s s %8s s  %10s  %s\n' "" wall cpu bytes peak
line() {
  local wall=wall_$2 cpu=cpu_$2 peak=peak_$2
  printf '%-44s %8s s %8s s  %10s  %s\n' "$1" "${!wall}" "${!cpu}" "$(size "$3")" \
    "$(mib "${!peak}")"
}
line "vornet export -o out.xml" plain plain.xml
line "-o out.xml.gz (default threads)" gzip default.xml.gz
for threads in 1 2 4 8; do
  line "-o out.xml.gz --compress-threads $threads" "gzip$threads" "t$threads.xml.gz"
done
line "-o out.xml.zst (default threads)" zstd default.xml.zst
line "-o out.xml.zst --compress-threads 1" zstd1 t1.xml.zst
ratio() {
  local wall=wall_$2
  awk -v a="${!wall}" -v b="$wall_plain" -v label="$1" 'BEGIN {printf "%s: %.2f\n", label, a / b}'
}
ratio "gzip, default threads / plain (target at most 1.5)" gzip
for threads in 1 2 4 8; do ratio "gzip, $threads threads / plain" "gzip$threads"; done
ratio "zstd, default threads / plain (target at most 1.2)" zstd
ratio "zstd, 1 thread / plain" zstd1

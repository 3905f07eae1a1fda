#!/usr/bin/env bash
# Times `vornet export` of the generated benchmark table with the rows made
# into text on 1, 2, 3, 4, 6 and 8 threads (--jobs) and with the default,
# against `sqlite3 -csv` of the same query (the floor), side by side in one
# run, with the peak memory of each; then the default with gzip output, and
# the peak memory of the default at ten times the rows (BIG=1), which should
# not move. Every output is compared with the --jobs 1 document.
#
# Usage: bench/jobs_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts),
# JOBS ("1 2 3 4 6 8"), BIG (0), BASELINE (another vornet, timed beside them
# with its default --jobs and with --jobs 1: the tree before a change).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}
jobs_list=${JOBS:-1 2 3 4 6 8}

. "$root/bench/lib/timing.sh"
. "$root/bench/lib/bench_table.sh"
bench_build "$root" "$build" vornet_cli
tool=$build/tools/vornet/vornet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/bench.db
make_bench_table "$db" "$rows" "$seed"
query='SELECT * FROM bench'

for ((round = 0; round < runs; round++)); do
  rm -f "$work"/*.csv "$work"/*.xml "$work"/*.xml.gz
  run_once sqlite3 -csv -cmd ".output $work/out.csv" "$db" "$query"
  record csv
  for jobs in $jobs_list; do
    run_once "$tool" export "$db" "$query" --output "$work/jobs$jobs.xml" --jobs "$jobs" --quiet
    record "jobs$jobs"
  done
  run_once "$tool" export "$db" "$query" --output "$work/default.xml" --quiet
  record default
  if [ -n "${BASELINE:-}" ]; then
    run_once "$BASELINE" export "$db" "$query" --output "$work/baseline.xml" --quiet
    record baseline
    run_once "$BASELINE" export "$db" "$query" --output "$work/baseline1.xml" --jobs 1 --quiet
    record baseline1
  fi
  run_once "$tool" export "$db" "$query" --output "$work/default.xml.gz" --quiet
  record gzip
  run_once "$tool" export "$db" "$query" --output "$work/serial.xml.gz" --jobs 1 --quiet
  record gzip1
done
for jobs in $jobs_list default; do
  cmp -s "$work/jobs1.xml" "$work/$( [ "$jobs" = default ] && echo default || echo "jobs$jobs").xml" ||
    echo "warning: --jobs $jobs differs from --jobs 1" >&2
done
zcat "$work/default.xml.gz" | cmp -s - "$work/jobs1.xml" ||
  echo "warning: the compressed document differs" >&2

echo "rows: $rows (seed $seed), best of $runs runs, nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %8s s  %8s s cpu  %s\n' "sqlite3 -csv (floor)" "$wall_csv" "$cpu_csv" "$(mib "$peak_csv")"
for jobs in $jobs_list default; do
  w=wall_jobs$jobs c=cpu_jobs$jobs p=peak_jobs$jobs
  [ "$jobs" = default ] && w=wall_default c=cpu_default p=peak_default
  printf '%-40s %8s s  %8s s cpu  %s  (%s of the floor)\n' "vornet export --jobs $jobs" "${!w}" "${!c}" \
    "$(mib "${!p}")" "$(awk -v x="${!w}" -v f="$wall_csv" 'BEGIN {printf "%.2f", x / f}')"
done
if [ -n "${BASELINE:-}" ]; then
  for name in baseline baseline1; do
    cmp -s "$work/jobs1.xml" "$work/$name.xml" || echo "warning: the $name document differs" >&2
  done
  printf '%-40s %8s s  %8s s cpu  %s  (%s of the floor)\n' "baseline" "$wall_baseline" \
    "$cpu_baseline" "$(mib "$peak_baseline")" \
    "$(awk -v x="$wall_baseline" -v f="$wall_csv" 'BEGIN {printf "%.2f", x / f}')"
  printf '%-40s %8s s  %8s s cpu  %s  (--jobs 1 over it: %s)\n' "baseline --jobs 1" \
    "$wall_baseline1" "$cpu_baseline1" "$(mib "$peak_baseline1")" \
    "$(awk -v x="$wall_jobs1" -v f="$wall_baseline1" 'BEGIN {printf "%.2f", x / f}')"
fi
printf '%-40s %8s s  %8s s cpu  %s  (%s of the plain default)\n' "-o out.xml.gz, default --jobs" \
  "$wall_gzip" "$cpu_gzip" "$(mib "$peak_gzip")" \
  "$(awk -v x="$wall_gzip" -v f="$wall_default" 'BEGIN {printf "%.2f", x / f}')"
printf '%-40s %8s s  %8s s cpu  %s\n' "-o out.xml.gz --jobs 1" "$wall_gzip1" "$cpu_gzip1" \
  "$(mib "$peak_gzip1")"

if [ "${BIG:-0}" = 1 ]; then
  rm -f "$work"/*.xml "$work"/*.xml.gz "$work"/*.csv
  big=$((rows * 10))
  make_bench_table "$work/big.db" "$big" "$seed"
  run_once "$tool" export "$work/big.db" "$query" --output /dev/null --quiet
  echo "peak memory, default --jobs: $(mib "$peak_default") at $rows rows, $(mib "$rss") at $big rows"
fi

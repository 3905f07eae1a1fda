#!/usr/bin/env bash
# Times `vornet export` of a generated 1,000,000-row table against
# `sqlite3 -csv` of the same query (the cost of reading the rows: the floor),
# side by side in one run, with the peak memory of each: the default (the
# markup mode with the xsd value forms), the markup mode with the classic
# value forms, and --raw (the library's own output, classic forms too), so
# that the markup mode's cost is the ratio of the last two. Then the
# streaming tool on a tenth of the rows (its memory should not move), the
# in-memory path (AddRecordset then PersistXML) with its peak memory per
# output byte, at the full size and at 60% of it, and compressed output, the
# tool's own gzip stream against a pipe through gzip(1).
#
# Usage: bench/export_vs_csv.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}

. "$root/bench/lib/timing.sh"
bench_build "$root" "$build" vornet_cli in_memory_export
tool=$build/tools/vornet/vornet
in_memory=$build/bench/tools/in_memory_export

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/bench.db

. "$root/bench/lib/bench_table.sh"
bench_table "$db" "$rows" "$seed"
query='SELECT * FROM bench'

tenth=$((rows / 10))
for ((round = 0; round < runs; round++)); do
  # Side by side: each run of the floor is followed by a run of the tool.
  # Every run writes a new file: replacing the last round's output would time
  # the freeing of its blocks too, which the tool pays inside its rename and
  # the floor inside its truncation, each for a file of another size.
  rm -f "$work"/out.csv "$work"/*.xml "$work"/*.xml.gz
  run_once sqlite3 -csv -cmd ".output $work/out.csv" "$db" "$query"
  record csv
  run_once "$tool" export "$db" "$query" --output "$work/out.xml" --quiet
  record xml
  # The same export to standard output, redirected to a file as the floor's
  # is: no temporary file, no fsync and no rename, so that the two differ in
  # the work of the export alone.
  run_output=$work/stdout.xml run_once "$tool" export "$db" "$query" --quiet
  record stdout
  # The value forms side by side: the default xsd forms against the classic
  # conversion, both in the markup mode, and against --raw.
  run_once "$tool" export "$db" "$query" --output "$work/classic.xml" --values classic --quiet
  record classic
  run_once "$tool" export "$db" "$query" --output "$work/raw.xml" --raw --quiet
  record raw
  run_once "$tool" export "$db" "$query" --output "$work/out1252.xml" --encoding windows-1252 \
    --quiet
  record xml1252
  run_once "$tool" export "$db" "$query LIMIT $tenth" --output "$work/tenth.xml" --quiet
  record tenth
  # Compressed output: the tool's own gzip stream against the same export
  # piped through gzip(1) at the same level.
  run_once "$tool" export "$db" "$query" --output "$work/out.xml.gz" --quiet
  record gzip
  run_once sh -c '"$1" export "$2" "$3" --quiet | gzip -6 >"$4"' sh "$tool" "$db" "$query" \
    "$work/piped.xml.gz"
  record piped
done
gzip_bytes=$(stat -c %s "$work/out.xml.gz")
piped_bytes=$(stat -c %s "$work/piped.xml.gz")
zcat "$work/out.xml.gz" | cmp -s - "$work/out.xml" ||
  echo "warning: the compressed document differs" >&2
rm -f "$work/out.xml.gz" "$work/piped.xml.gz"
csv_bytes=$(stat -c %s "$work/out.csv")
xml_bytes=$(stat -c %s "$work/out.xml")
raw_bytes=$(stat -c %s "$work/raw.xml")
rm -f "$work/out.csv" "$work/out1252.xml" "$work/tenth.xml" "$work/classic.xml"

run_once "$in_memory" "$db" "$query" "$work/in_memory.xml"
record memory
cmp -s "$work/out.xml" "$work/stdout.xml" || echo "warning: standard output differs from the file" >&2
rm -f "$work/stdout.xml"
cmp -s "$work/out.xml" "$work/in_memory.xml" || echo "warning: the in-memory document differs" >&2
xmllint --noout --stream "$work/out.xml" || echo "warning: the default output is not well-formed" >&2
rm -f "$work/in_memory.xml"
# The builder's body grows by doubling, so the peak per byte depends on where
# the size falls between two doublings: 60% of the rows lands past one.
part=$((rows * 6 / 10))
run_once "$in_memory" "$db" "$query LIMIT $part" "$work/in_memory.xml"
record memory_part
part_bytes=$(stat -c %s "$work/in_memory.xml")

echo "rows: $rows (seed $seed), best of $runs runs"
echo "output: XML $xml_bytes bytes (--raw $raw_bytes), CSV $csv_bytes bytes"
printf '%-46s %8s s  %s\n' "sqlite3 -csv (floor)" "$wall_csv" "$(mib "$peak_csv")"
printf '%-46s %8s s  %s\n' "vornet export (utf-8)" "$wall_xml" "$(mib "$peak_xml")"
printf '%-46s %8s s  %s\n' "vornet export > file (standard output)" "$wall_stdout" "$(mib "$peak_stdout")"
printf '%-46s %8s s  %s\n' "vornet export --values classic" "$wall_classic" "$(mib "$peak_classic")"
printf '%-46s %8s s  %s\n' "vornet export --raw" "$wall_raw" "$(mib "$peak_raw")"
printf '%-46s %8s s  %s\n' "vornet export (windows-1252)" "$wall_xml1252" "$(mib "$peak_xml1252")"
printf '%-46s %8s s  %s\n' "vornet export, $tenth rows" "$wall_tenth" "$(mib "$peak_tenth")"
printf '%-46s %8s s  %s\n' "vornet export -o out.xml.gz ($gzip_bytes bytes)" "$wall_gzip" \
  "$(mib "$peak_gzip")"
printf '%-46s %8s s  %s\n' "vornet export | gzip -6 ($piped_bytes bytes)" "$wall_piped" \
  "$(mib "$peak_piped")"
printf '%-46s %8s s  %s\n' "in memory (AddRecordset + PersistXML)" "$wall_memory" "$(mib "$peak_memory")"
printf '%-46s %8s s  %s\n' "in memory, $part rows" "$wall_memory_part" "$(mib "$peak_memory_part")"
awk -v x="$wall_xml" -v c="$wall_csv" 'BEGIN {printf "ratio vornet export / sqlite3 -csv: %.2f (target at most 1.0)\n", x / c}'
awk -v x="$wall_stdout" -v c="$wall_csv" 'BEGIN {printf "ratio vornet export > file / sqlite3 -csv: %.2f (no fsync in either)\n", x / c}'
awk -v x="$cpu_xml" -v c="$cpu_csv" 'BEGIN {printf "processor time vornet export / sqlite3 -csv: %.2f\n", x / c}'
awk -v x="$wall_classic" -v r="$wall_raw" 'BEGIN {printf "ratio markup mode / --raw (both classic value forms): %.2f (target at most 1.10)\n", x / r}'
awk -v x="$wall_xml" -v c="$wall_classic" 'BEGIN {printf "ratio xsd value forms / classic: %.2f (target at most 1.10)\n", x / c}'
awk -v g="$wall_gzip" -v p="$wall_piped" -v x="$wall_xml" \
  'BEGIN {printf "gzip output: %.2f of the time of a pipe through gzip -6, %.2f of the plain export'"'"'s\n", g / p, g / x}'
awk -v k="$peak_xml" 'BEGIN {printf "streaming peak memory: %.1f MiB (target under 64 MiB, flat)\n", k / 1024}'
awk -v k="$peak_memory" -v b="$xml_bytes" -v kp="$peak_memory_part" -v bp="$part_bytes" \
  -v r="$rows" -v p="$part" \
  'BEGIN {printf "in-memory peak per output byte: %.2f at %d rows, %.2f at %d rows (target at most 2.5)\n",
          k * 1024 / b, r, kp * 1024 / bp, p}'

#!/usr/bin/env bash
# Times the Python module vornet on the generated benchmark table, in one run
# side by side: vornet.export from the SQLite file against the tool (the
# module adds nothing, so the ratio should be close to 1), vornet.export from
# a sqlite3 cursor against the tool, a hand-written Python loop and pandas'
# read_sql(...).to_xml(...), and a DataFrame's export against df.to_xml(),
# with the peak memory of each run. The DataFrame figures time the export
# alone (the frame is read first), measured inside the interpreter.
#
# Usage: bench/python_export.sh [BUILD_DIR]     (default: build/bench)
# Environment: ROWS (1000000), SEED (42), RUNS (3; the best wall time counts),
# PANDAS (1; 0 leaves out the pandas runs, minutes and gigabytes at 1,000,000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rows=${ROWS:-1000000}
seed=${SEED:-42}
runs=${RUNS:-3}
pandas=${PANDAS:-1}
python=/usr/bin/python3

. "$root/bench/lib/timing.sh"
. "$root/bench/lib/bench_table.sh"
bench_build "$root" "$build" vornet_cli vornet_python
tool=$build/tools/vornet/vornet
export PYTHONPATH=$build/bindings/python/package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/bench.db
make_bench_table "$db" "$rows" "$seed"
query='SELECT * FROM bench'
export BENCH_DB=$db BENCH_QUERY=$query BENCH_OUT=$work/out.xml

path_export='import os, vornet
vornet.export(os.environ["BENCH_DB"], os.environ["BENCH_QUERY"], os.environ["BENCH_OUT"])'
cursor_export='import os, sqlite3, vornet
cursor = sqlite3.connect(os.environ["BENCH_DB"]).execute(os.environ["BENCH_QUERY"])
vornet.export(cursor, os.environ["BENCH_OUT"])'
# What a script writes by hand: escape each value, one element per field.
hand_loop='import base64, os, sqlite3
from xml.sax.saxutils import escape
cursor = sqlite3.connect(os.environ["BENCH_DB"]).execute(os.environ["BENCH_QUERY"])
names = [d[0] for d in cursor.description]
with open(os.environ["BENCH_OUT"], "w", encoding="utf-8") as out:
    out.write("<?xml version=\"1.0\"?>\n<Recordset>\n")
    for row in cursor:
        out.write("<Row>\n")
        for name, value in zip(names, row):
            if value is None:
                text = ""
            elif isinstance(value, bytes):
                text = base64.b64encode(value).decode()
            else:
                text = escape(str(value))
            out.write(f"<{name}>{text}</{name}>\n")
        out.write("</Row>\n")
    out.write("</Recordset>\n")'
pandas_export='import os, sqlite3, pandas
frame = pandas.read_sql(os.environ["BENCH_QUERY"], sqlite3.connect(os.environ["BENCH_DB"]))
frame.to_xml(os.environ["BENCH_OUT"], parser="etree")'
# The frame read first; the time of the export alone is printed.
frame_exports='import os, sqlite3, time, pandas, vornet
frame = pandas.read_sql(os.environ["BENCH_QUERY"], sqlite3.connect(os.environ["BENCH_DB"]))
frame["tag"] = frame["tag"].map(lambda b: None if b is None else b.hex())
start = time.perf_counter()
vornet.export(frame, os.environ["BENCH_OUT"] + ".1")
middle = time.perf_counter()
frame.to_xml(os.environ["BENCH_OUT"] + ".2", parser="etree")
end = time.perf_counter()
print(f"{middle - start:.2f} {end - middle:.2f}")'

for ((round = 0; round < runs; round++)); do
  rm -f "$work"/out.xml*
  run_once "$tool" export "$db" "$query" --output "$work/out.xml" --quiet
  record tool
  rm -f "$work"/out.xml*
  run_once "$python" -c "$path_export"
  record path
  rm -f "$work"/out.xml*
  run_once "$python" -c "$cursor_export"
  record cursor
  rm -f "$work"/out.xml*
  run_once "$python" -c "$hand_loop"
  record loop
  [ "$pandas" = 0 ] && continue
  rm -f "$work"/out.xml*
  run_once "$python" -c "$pandas_export"
  record pandas
  rm -f "$work"/out.xml*
  read -r frame_vornet frame_pandas < <("$python" -c "$frame_exports")
  lower frame_vornet "$frame_vornet"
  lower frame_pandas "$frame_pandas"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
printf '%s rows, best of %s runs (wall seconds, peak memory)\n' "$rows" "$runs"
printf '  vornet export (tool)            %6.2f s  %s\n' "$wall_tool" "$(mib "$peak_tool")"
printf '  vornet.export(path)             %6.2f s  %s  %s x the tool (target <= 1.05)\n' \
  "$wall_path" "$(mib "$peak_path")" "$(ratio "$wall_path" "$wall_tool")"
printf '  vornet.export(sqlite3 cursor)   %6.2f s  %s  %s x the tool (target <= 2)\n' \
  "$wall_cursor" "$(mib "$peak_cursor")" "$(ratio "$wall_cursor" "$wall_tool")"
printf '  hand-written Python loop        %6.2f s  %s  %s x the cursor export\n' \
  "$wall_loop" "$(mib "$peak_loop")" "$(ratio "$wall_loop" "$wall_cursor")"
[ "$pandas" = 0 ] && exit 0
printf '  pandas read_sql().to_xml()      %6.2f s  %s  %s x the cursor export\n' \
  "$wall_pandas" "$(mib "$peak_pandas")" "$(ratio "$wall_pandas" "$wall_cursor")"
printf '  DataFrame: vornet.export(df)    %6.2f s\n' "$frame_vornet"
printf '  DataFrame: df.to_xml()          %6.2f s  %s x vornet.export(df)\n' \
  "$frame_pandas" "$(ratio "$frame_pandas" "$frame_vornet")"

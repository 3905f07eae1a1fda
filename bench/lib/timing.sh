# Helpers that the bench scripts source: building the tool, one timed run,
# the best and largest figures of several runs, and what to undo at exit.
# Needs $work, a temporary folder of the script's own.

# at_exit COMMAND: evaluates COMMAND when the script exits, the latest
# first, and then removes $work; so a script can start several servers and
# each is stopped however the script ends.
exit_commands=()
at_exit() {
  exit_commands=("$1" "${exit_commands[@]}")
  trap 'for command in "${exit_commands[@]}"; do eval "$command" || true; done; rm -rf "$work"' EXIT
}

# bench_build ROOT BUILD TARGET...: installs what is missing, configures a
# release build in BUILD if there is none, and builds the targets.
bench_build() {
  local root=$1 build=$2
  shift 2
  "$root/scripts/install-deps"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNET_BUILD_TESTS=OFF \
      >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}

# run_once COMMAND...: one run, its standard output to $run_output (default
# /dev/null); sets wall and cpu (user and system time, seconds) and rss
# (peak, KiB).
run_once() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >"${run_output:-/dev/null}"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
           n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' \
         "$work/time.txt")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
}

# lower NAME VALUE: sets the variable NAME to VALUE unless it holds less.
lower() {
  if [ -z "${!1:-}" ] || awk -v a="$2" -v b="${!1}" 'BEGIN {exit !(a < b)}'; then
    printf -v "$1" '%s' "$2"
  fi
}

# record NAME: folds the last run into wall_NAME and cpu_NAME (the least),
# peak_NAME and, where the run set backend (KiB), server_NAME (the largest),
# and where it set backend_cpu (seconds), scpu_NAME (the least).
record() {
  local peak_name=peak_$1 server_name=server_$1
  lower "wall_$1" "$wall"
  lower "cpu_$1" "$cpu"
  if [ -n "${backend_cpu:-}" ]; then lower "scpu_$1" "$backend_cpu"; fi
  if [ "$rss" -gt "${!peak_name:-0}" ]; then printf -v "$peak_name" '%s' "$rss"; fi
  if [ -z "${!server_name:-}" ] || [ "${backend:-0}" -gt "${!server_name}" ]; then
    printf -v "$server_name" "%s" "${backend:-0}"
  fi
}

# mib KIB: the size in MiB, one decimal.
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }

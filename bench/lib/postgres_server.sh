# The tests' PostgreSQL server for a bench script, for scripts to source.
# Needs $root (the source tree) and $work (the script's temporary folder).

# start_postgres_server: starts the server, stopped (and $work removed) when
# the script exits; puts its connection details (PGHOST, PGPORT, PGUSER,
# PGDATABASE, VORNET_PG_BIN, ...) in the environment and sets psql (an
# array: the client and its options).
start_postgres_server() {
  state=$work/server.env
  trap '"$root/tests/servers/postgres-server" stop "$state"; rm -rf "$work"' EXIT
  VORNET_PG_OWNER_PID=$$ "$root/tests/servers/postgres-server" start "$state" >/dev/null
  set -a
  . "$state"
  set +a
  psql=("$VORNET_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1)
}

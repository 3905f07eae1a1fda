# The tests' PostgreSQL server for a bench script, for scripts to source
# after timing.sh. Needs $root (the source tree) and $work (the script's
# temporary folder).

# start_postgres_server: starts the server, stopped when the script exits
# (and $work removed); puts its connection details (PGHOST, PGPORT, PGUSER,
# PGDATABASE, VORNET_PG_BIN, ...) in the environment and sets psql (an
# array: the client and its options).
start_postgres_server() {
  postgres_state=$work/server.env
  at_exit '"$root/tests/servers/postgres-server" stop "$postgres_state"'
  VORNET_PG_OWNER_PID=$$ "$root/tests/servers/postgres-server" start "$postgres_state" >/dev/null
  set -a
  . "$postgres_state"
  set +a
  psql=("$VORNET_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1)
}

# stop_postgres_server: stops it before the script ends.
stop_postgres_server() { "$root/tests/servers/postgres-server" stop "$postgres_state"; }

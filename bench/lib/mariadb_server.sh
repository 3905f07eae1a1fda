# The tests' MariaDB server for a bench script, for scripts to source after
# timing.sh. Needs $root (the source tree) and $work (the script's temporary
# folder).

# start_mariadb_server: starts the server, stopped when the script exits
# (and $work removed); sets socket, user, database, client (an array: the
# client and its options, as the test user) and mariadb_admin (the server's
# administrator over its socket, for SET GLOBAL), and exports MYSQL_PWD, the
# test user's password, which the client library reads and nothing prints.
start_mariadb_server() {
  mariadb_info=$work/mariadb.info
  at_exit '"$root/tests/servers/mariadb-server" stop "$mariadb_info"'
  "$root/tests/servers/mariadb-server" start "$mariadb_info" >/dev/null
  socket=$(sed -n 's/^MARIADB_SOCKET=//p' "$mariadb_info")
  local option_file
  option_file=$(sed -n 's/^MARIADB_OPTION_FILE=//p' "$mariadb_info")
  user=$(sed -n 's/^user=//p' "$option_file")
  database=$(sed -n 's/^database=//p' "$option_file")
  MYSQL_PWD=$(sed -n 's/^password=//p' "$option_file")
  export MYSQL_PWD
  client=(mariadb --defaults-file="$option_file" --default-character-set=utf8mb4)
  # The installation makes root and the system user that ran it
  # administrators who log in over the socket as that system user, without
  # a password; the script runs as one of the two.
  mariadb_admin=(mariadb --no-defaults --socket="$socket" --user="$(id -un)")
}

# stop_mariadb_server: stops it before the script ends.
stop_mariadb_server() { "$root/tests/servers/mariadb-server" stop "$mariadb_info"; }

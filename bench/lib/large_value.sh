# One row that holds one large value, in a SQLite file or in the tests'
# PostgreSQL or MariaDB server, for memory_by_bytes.sh to source after the
# server's own helpers. Needs $work, $large_mb and, for a server, what its
# start_*_server function set.

# The text is 1 KiB blocks of hex digits, each with one '&' and one '<', so
# that the value takes the escaping path; the bytes are blocks of all 256
# byte values (random bytes in SQLite, which has no unhex before 3.41).
large_text_block=$(printf '0123456789abcdef%.0s' {1..64})
large_text_block="${large_text_block:0:300}&${large_text_block:301:399}<${large_text_block:701}"
large_hex_block=$(printf '%02x' {0..255})

# store_large_value ENGINE TYPE: creates the table t of ENGINE (sqlite,
# postgres or mariadb; drop_large_value drops it) with one column v and one
# row whose value is $large_mb MiB of TYPE (text or binary), made where the
# data lives rather than sent by a client; sets large_source (what `vornet
# export` takes), large_digest (the value's digest, computed where the value
# lives) and large_algorithm (hashlib's name of that digest).
store_large_value() {
  local engine=$1 type=$2 blocks=$((large_mb * 1024))
  case $engine:$type in
    sqlite:*)
      large_source=$work/large.db
      rm -f "$large_source"
      if [ "$type" = text ]; then
        sqlite3 "$large_source" "CREATE TABLE t(v TEXT);
          INSERT INTO t SELECT replace(hex(zeroblob($blocks)), '00', '$large_text_block');"
      else
        sqlite3 "$large_source" "CREATE TABLE t(v BLOB);
          INSERT INTO t SELECT randomblob($blocks * 1024);"
      fi
      large_digest=$(sqlite3 "$large_source" "SELECT lower(hex(sha3(v, 256))) FROM t")
      large_algorithm=sha3_256
      ;;
    postgres:text)
      "${psql[@]}" -c "CREATE TABLE t AS SELECT repeat('$large_text_block', $blocks) AS v"
      large_digest=$("${psql[@]}" -At -c "SELECT encode(sha256(convert_to(v, 'UTF8')), 'hex')
                                          FROM t")
      ;;
    postgres:binary)
      "${psql[@]}" -c "CREATE TABLE t AS
        SELECT decode(repeat('$large_hex_block', $blocks * 4), 'hex') AS v"
      large_digest=$("${psql[@]}" -At -c "SELECT encode(sha256(v), 'hex') FROM t")
      ;;
    mariadb:text)
      "${client[@]}" -e "CREATE TABLE t(v LONGTEXT) CHARACTER SET utf8mb4;
        INSERT INTO t SELECT REPEAT('$large_text_block', $blocks)"
      large_digest=$("${client[@]}" -N -e "SELECT SHA2(v, 256) FROM t")
      ;;
    mariadb:binary)
      "${client[@]}" -e "CREATE TABLE t(v LONGBLOB);
        INSERT INTO t SELECT REPEAT(UNHEX('$large_hex_block'), $blocks * 4)"
      large_digest=$("${client[@]}" -N -e "SELECT SHA2(v, 256) FROM t")
      ;;
  esac
  case $engine in
    postgres)
      # Read by a role that is not a superuser, as an export should be
      # (and without the tool's warning about one).
      "${psql[@]}" -c "GRANT SELECT ON t TO large_reader"
      large_source="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=large_reader"
      large_algorithm=sha256
      ;;
    mariadb)
      large_source="mysql://$user@localhost/$database?socket=$socket"
      large_algorithm=sha256
      ;;
  esac
}

# drop_large_value ENGINE: removes the table, or the SQLite file.
drop_large_value() {
  case $1 in
    sqlite) rm -f "$work/large.db" ;;
    postgres) "${psql[@]}" -c "DROP TABLE t" ;;
    mariadb) "${client[@]}" -e "DROP TABLE t" ;;
  esac
}

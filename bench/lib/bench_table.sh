# The benchmark table that the bench scripts export, for scripts to source:
# in a SQLite file, or in the PostgreSQL server that "psql" (an array: the
# client and its options) reaches.

# make_bench_table DB ROWS SEED: creates the table bench in the SQLite file DB.
make_bench_table() {
  # Eight columns of mixed types from a MINSTD generator with a fixed seed:
  # integers, text (some beyond ASCII, some with markup), reals, Booleans,
  # dates, NULLs and BLOBs.
  sqlite3 "$1" <<SQL
  CREATE TABLE bench(id INTEGER PRIMARY KEY, name TEXT, amount REAL, quantity INTEGER,
                     active BOOLEAN, day DATE, note TEXT, tag BLOB);
  WITH RECURSIVE r(i, x) AS (
    SELECT 1, $3
    UNION ALL
    SELECT i + 1, (x * 48271) % 2147483647 FROM r WHERE i < $2)
  INSERT INTO bench
  SELECT i,
         'customer ' || (x % 100000) ||
           CASE x % 7 WHEN 0 THEN ' Zoë' WHEN 1 THEN ' & <Co>' ELSE '' END,
         (x % 1000000) / 100.0,
         x % 1000,
         x % 2,
         date('2000-01-01', '+' || (x % 9000) || ' days'),
         CASE WHEN x % 3 = 0 THEN NULL
              ELSE 'note ' || substr('abcdefghijklmnopqrstuvwxyz', 1 + x % 20, 6) END,
         CASE WHEN x % 5 = 0 THEN NULL ELSE cast(printf('%x', x) AS BLOB) END
  FROM r;
SQL
}

# create_bench_table ROWS SEED: the same table in the PostgreSQL server that
# "psql" (an array: the client and its options) reaches, ROWS rows of eight columns
# from a MINSTD generator with a fixed seed: integers, text (some beyond
# ASCII, some with markup), doubles, numerics, Booleans, dates, timestamps,
# NULLs and bytes.
create_bench_table() {
  "${psql[@]}" <<SQL
CREATE TABLE bench AS
WITH RECURSIVE r(i, x) AS (
  SELECT 1::bigint, $2::bigint
  UNION ALL
  SELECT i + 1, (x * 48271) % 2147483647 FROM r WHERE i < $1)
SELECT i AS id,
       'customer ' || (x % 100000) ||
         CASE x % 7 WHEN 0 THEN ' Zoë' WHEN 1 THEN ' & <Co>' ELSE '' END AS name,
       (x % 1000000) / 100.0::float8 AS amount,
       ((x % 100000000) / 100.0)::numeric(12,2) AS price,
       (x % 2 = 0) AS active,
       date '2000-01-01' + (x % 9000)::int AS day,
       CASE WHEN x % 3 = 0 THEN NULL
            ELSE timestamp '2000-01-01' + (x % 700000000) * interval '1 second' END AS seen,
       CASE WHEN x % 5 = 0 THEN NULL ELSE decode(lpad(to_hex(x), 8, '0'), 'hex') END AS tag
FROM r;
VACUUM ANALYZE bench;
SQL
}

# create_mariadb_bench_table ROWS SEED: the same table in the MariaDB server
# that "client" (an array: the client and its options) reaches: integers,
# text (some beyond ASCII, some with markup), doubles, decimals, Booleans,
# dates, timestamps with NULLs and bytes with NULLs.
create_mariadb_bench_table() {
  "${client[@]}" <<SQL
CREATE TABLE bench (
  id INT PRIMARY KEY, name VARCHAR(40), amount DOUBLE, price DECIMAL(12,2), active BOOLEAN,
  day DATE, seen DATETIME NULL, tag VARBINARY(8) NULL) CHARACTER SET utf8mb4;
INSERT INTO bench
SELECT seq,
       CONCAT('customer ', x % 100000,
              CASE x % 7 WHEN 0 THEN ' Zoë' WHEN 1 THEN ' & <Co>' ELSE '' END),
       (x % 1000000) / 100.0e0,
       (x % 100000000) / 100.0,
       x % 2 = 0,
       DATE '2000-01-01' + INTERVAL (x % 9000) DAY,
       IF(x % 3 = 0, NULL, TIMESTAMP '2000-01-01 00:00:00' + INTERVAL (x % 700000000) SECOND),
       IF(x % 5 = 0, NULL, UNHEX(LPAD(HEX(x), 8, '0')))
FROM (SELECT seq, (seq * 48271 + $2) % 2147483647 AS x FROM seq_1_to_$1) AS generated;
ANALYZE TABLE bench;
SQL
}

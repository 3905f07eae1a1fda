# The benchmark table: bench_table DATABASE ROWS SEED creates table bench,
# eight columns of mixed types from a MINSTD generator with a fixed seed:
# integers, text (some beyond ASCII, some with markup), reals, Booleans,
# dates, NULLs and BLOBs.
bench_table() {
  local db=$1 rows=$2 seed=$3
  sqlite3 "$db" <<SQL
CREATE TABLE bench(id INTEGER PRIMARY KEY, name TEXT, amount REAL, quantity INTEGER,
                   active BOOLEAN, day DATE, note TEXT, tag BLOB);
WITH RECURSIVE r(i, x) AS (
  SELECT 1, $seed
  UNION ALL
  SELECT i + 1, (x * 48271) % 2147483647 FROM r WHERE i < $rows)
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

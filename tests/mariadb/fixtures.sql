-- The tables that the MariaDB tests read; loaded once into the test server.
CREATE TABLE kinds (
  id INT PRIMARY KEY,
  t TINYINT, tu TINYINT UNSIGNED, b BOOLEAN, s SMALLINT, su SMALLINT UNSIGNED,
  m MEDIUMINT, i INT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, y YEAR,
  f FLOAT, d DOUBLE, n DECIMAL(12,2), wide DECIMAL(65,30),
  dt DATE, ts DATETIME(6), tm TIME, stamp TIMESTAMP NULL,
  bit1 BIT(1), bit12 BIT(12),
  c CHAR(5), v VARCHAR(40), tx TEXT, e ENUM('red','green'), st SET('a','b','c'), j JSON,
  bin BINARY(3), vb VARBINARY(10), bl BLOB
) CHARACTER SET utf8mb4;

INSERT INTO kinds VALUES
  (1, -128, 255, TRUE, -32768, 65535, -8388608, -2147483648, 4294967295,
   -9223372036854775808, 18446744073709551615, 2024,
   1.5, 2.5e300, -1234567890.12, 12.5,
   '2024-02-29', '2024-02-29 13:45:10.250000', '08:05:03', '2024-02-29 13:45:10',
   b'1', b'101010101010',
   'ab', 'Åsa <b>&amp;', '日本 😀', 'green', 'a,c', '{"k": [1, 2]}',
   x'000102', x'ff00', x'41424344'),
  (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 2, 0, FALSE, 0, 0, 0, 0, 0, 9223372036854775807, 9223372036854775808, 1999,
   -0.25, 0.1, 0.00, 123456789012345678901234567890123.000000000000000000000000000001,
   '0000-00-00', '1066-10-14 09:30:00.000000', '838:59:59', NULL,
   b'0', b'0', '', '', '', 'red', '', 'null', x'', x'', x'');

-- Two fields of one name, and names that differ only in case.
CREATE TABLE names (id INT, Name VARCHAR(10), other VARCHAR(10));
INSERT INTO names VALUES (1, 'one', 'x'), (2, 'two', 'y');

-- BOOLEAN is TINYINT(1), which holds other numbers too.
CREATE TABLE flags (id INT, b BOOLEAN);
INSERT INTO flags VALUES (1, 0), (2, 1), (3, 2), (4, -1);

-- Numbers at the edges of the copy of the server's own digits: ZEROFILL's
-- leading zeros, 18 and 19 digits, trailing zeros of a fraction, zeros of
-- either sign, 28 and 29 digits of a decimal.
CREATE TABLE numbers (
  id INT, z INT(6) ZEROFILL, zd DECIMAL(8,2) ZEROFILL, i BIGINT, u BIGINT UNSIGNED,
  d DECIMAL(30,4));
INSERT INTO numbers VALUES
  (1, 42, 3.50, 999999999999999999, 999999999999999999, 12.5000),
  (2, 0, 0, -999999999999999999, 1000000000000000000, -0.5000),
  (3, 7, 120.00, -9223372036854775808, 0, 0.0000),
  (4, 1, 0.01, 0, 18446744073709551615, -0.0001),
  (5, 1, 1, -1, 1, 123456789012345678901234.5678),
  (6, 1, 1, 1000000000000000000, 1, -1234567890123456789012345.6789),
  (7, 1, 1, 1, 1, 10000.0000);

-- Decimals keep the server's digits and scale.
CREATE TABLE decimals (id INT, d DECIMAL(10,4), wide DECIMAL(40,5), tiny DECIMAL(38,38));
INSERT INTO decimals VALUES
  (1, 14.2300, 12345678901234567890123456789012345.67800, 0.00000000000000000000000000000000000001),
  (2, -0.5000, -0.00001, 0),
  (3, 0, 1.10000, NULL);

-- What a statement that writes would change: a table, and a procedure and
-- a function that write to it, the procedure after leaving its transaction.
CREATE TABLE victim (id INT);
INSERT INTO victim VALUES (1);
DELIMITER //
CREATE PROCEDURE prw()
BEGIN COMMIT; SET TRANSACTION READ WRITE; INSERT INTO victim VALUES (2); END//
CREATE FUNCTION fw() RETURNS INT MODIFIES SQL DATA
BEGIN INSERT INTO victim VALUES (3); RETURN 1; END//
DELIMITER ;

-- A small shop: customers, products, orders and order lines. Built with
--   sqlite3 samples/sample.db < samples/sample.sql
-- The data hold NULLs, markup characters, names beyond ASCII and a BLOB
-- column; orders and their lines are generated from fixed formulas, so the
-- database is the same on every machine.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE customer (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  city TEXT,
  email VARCHAR(80),
  joined DATE,
  vip BOOLEAN NOT NULL DEFAULT 0,
  note TEXT
);

INSERT INTO customer (id, name, city, email, joined, vip, note) VALUES
  (1, 'Ann Baker', 'Leeds', 'ann@example.com', '2021-03-14', 1, NULL),
  (2, 'Smith & Sons <Ltd>', 'London', 'orders@smith.example', '2019-11-02', 0,
      'Invoices to the <b>head office</b> only'),
  (3, 'Zoë Dubois', 'Lyon', 'zoe@example.fr', '2022-06-30', 0, NULL),
  (4, 'Søren Kierkegaard', 'København', NULL, '2020-01-15', 1, 'Prefers "plain" packaging'),
  (5, 'Łukasz Nowak', 'Kraków', 'lukasz@example.pl', NULL, 0, NULL),
  (6, 'Nguyễn Văn An', 'Hà Nội', 'an@example.vn', '2023-02-01', 0, NULL),
  (7, '山田 太郎', '東京', 'taro@example.jp', '2018-09-09', 1, '配達は午前中'),
  (8, 'Brian O''Brien', 'Dublin', 'brian@example.ie', '2021-12-24', 0, 'It''s "urgent" & fragile'),
  (9, 'Çağla Yılmaz', 'İstanbul', NULL, '2022-04-18', 0, NULL),
  (10, 'Ærøskøbing Ferries', NULL, 'info@ferry.example', '2017-05-05', 1, 'Section ends ]]> here'),
  (11, 'Maria José Gonçalves', 'Lisboa', 'mj@example.pt', '2024-01-08', 0, NULL),
  (12, 'Владимир Петров', 'Санкт-Петербург', 'vp@example.ru', '2020-10-10', 0, NULL),
  (13, 'Ελένη Παπαδοπούλου', 'Αθήνα', NULL, '2023-07-21', 1, NULL),
  (14, 'Jörg Müller GmbH', 'Köln', 'einkauf@mueller.example', '2016-02-29', 0, 'Tax id: DE<123>'),
  (15, 'Ada Lovelace', 'London', 'ada@example.com', '2015-12-10', 1, NULL),
  (16, 'Pedro Núñez', 'Sevilla', 'pedro@example.es', NULL, 0, NULL),
  (17, 'Chloé & Élodie', 'Montréal', 'bonjour@example.ca', '2022-09-01', 0, 'Ring twice <2x>'),
  (18, 'Grace Hopper', 'Arlington', 'grace@example.com', '2019-03-03', 1, NULL),
  (19, '김민준', '서울', 'minjun@example.kr', '2023-11-11', 0, NULL),
  (20, 'Anaïs Nin', NULL, NULL, NULL, 0, NULL),
  (21, 'Émile Zola', 'Paris', 'emile@example.fr', '2018-01-13', 0, NULL),
  (22, 'Tromsø Outdoor AS', 'Tromsø', 'post@tromso.example', '2021-08-08', 1, NULL),
  (23, 'Fatma Şahin', 'Ankara', 'fatma@example.tr', '2024-05-19', 0, 'Call first; ask for Mr. "Ali"'),
  (24, 'A & B < C > D', 'Nowhere', 'odd@example.com', '2020-02-02', 0, NULL);

CREATE TABLE product (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  price DECIMAL(10,2) NOT NULL,
  weight_kg REAL,
  thumbnail BLOB,
  discontinued BOOLEAN NOT NULL DEFAULT 0
);

INSERT INTO product (id, name, price, weight_kg, thumbnail, discontinued) VALUES
  (1, 'Teapot, 1.2 l', 24.5, 0.85, x'89504E470D0A1A0A0000000D49484452', 0),
  (2, 'Cup & saucer', 6.25, 0.3, x'47494638396101000100800000FFFFFF', 0),
  (3, 'Crème brûlée torch', 31, 0.45, NULL, 0),
  (4, 'Knife <chef, 20 cm>', 59.9, 0.22, x'FFD8FFE000104A464946000101', 0),
  (5, 'Cutting board (oak)', 18, 1.4, x'', 0),
  (6, 'Espresso beans, 1 kg', 16.8, 1, x'00010203040506070809', 0),
  (7, 'Café au lait bowl', 9.5, NULL, NULL, 1),
  (8, 'Gift card', 25, NULL, x'3C3F786D6C3E', 0),
  (9, 'Tea towel "Ærø"', 7.75, 0.1, NULL, 0),
  (10, 'Whisk', 4.2, 0.08, x'DEADBEEF', 1),
  (11, 'Kettle 😀 edition', 42, 1.1, x'CAFEBABE', 0),
  (12, 'Measuring spoons', 5, 0.12, NULL, 0);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customer(id),
  ordered_at DATETIME NOT NULL,
  status TEXT NOT NULL,
  note TEXT
);

-- 3000 orders spread over customers, two years and the day.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO orders (id, customer_id, ordered_at, status, note)
SELECT i,
       (i * 7919) % 24 + 1,
       datetime('2023-01-01', '+' || ((i * 37) % 730) || ' days',
                '+' || ((i * 4513) % 86400) || ' seconds'),
       CASE i % 10 WHEN 0 THEN 'cancelled' WHEN 1 THEN 'new' WHEN 2 THEN 'paid'
                   ELSE 'shipped' END,
       CASE WHEN i % 97 = 0 THEN 'Leave at the door & ring <twice>'
            WHEN i % 89 = 0 THEN 'Geschenk – bitte ohne Rechnung'
            ELSE NULL END
FROM n;

CREATE TABLE order_line (
  order_id INTEGER NOT NULL REFERENCES orders(id),
  line INTEGER NOT NULL,
  product_id INTEGER NOT NULL REFERENCES product(id),
  quantity INTEGER NOT NULL,
  unit_price DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, line)
);

-- One to three lines per order.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
     l(k) AS (VALUES (1), (2), (3))
INSERT INTO order_line (order_id, line, product_id, quantity, unit_price)
SELECT i, k, p.id, (i + k) % 4 + 1, p.price
FROM n JOIN l ON k <= (i % 3) + 1
JOIN product AS p ON p.id = (i * 31 + k * 17) % 12 + 1;

COMMIT;

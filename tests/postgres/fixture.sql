-- Tables that the tests read; loaded into the test server's database when
-- it starts. Tests that need data of their own create it under names of
-- their own.
CREATE TABLE customer (
  id integer PRIMARY KEY,
  name text NOT NULL,
  city varchar(40),
  joined date,
  vip boolean
);
INSERT INTO customer VALUES
  (1, 'Ann Baker', 'Leeds', '2021-03-14', true),
  (2, 'Zoë Ødegård', 'Tromsø', '2022-11-02', false),
  (3, 'Bob <& Co>', NULL, NULL, NULL);

-- Types that come from an extension or a definition, whose OIDs differ from
-- one database to the next.
CREATE EXTENSION citext;
CREATE TYPE mood AS ENUM ('sad', 'happy');
CREATE DOMAIN positive AS integer CHECK (VALUE > 0);

"""vornet.export against the test PostgreSQL server: a SOURCE gives the
tool's bytes, whole and split by a key, and a psycopg2 cursor what the
PostgreSQL source writes."""

import os

import psycopg2
import pytest
import vornet

from conftest import (check_partitioned_export, postgres_table, run_tool, use_postgres_server,
                      validate)

use_postgres_server()

TABLE = f"py_kinds_{os.getpid()}"
QUERY = f"SELECT * FROM {TABLE} ORDER BY id"


@pytest.fixture(scope="module")
def table():
    yield from postgres_table(TABLE, f"""
        CREATE TABLE {TABLE} (id int4, s int2, b int8, r float4, d float8, n numeric(20,4),
                              ok boolean, day date, at timestamp, atz timestamptz, t time,
                              name text, v varchar(20), u uuid, raw bytea)""", f"""
        INSERT INTO {TABLE} VALUES
          (1, -32768, 9223372036854775807, 1.5, 2.5e300, -1234567.125, true, '2024-02-29',
           '2024-02-29 13:45:10.25', '2024-02-29 13:45:10+05:30', '08:05:03.5',
           'Smith & <Sons>', 'Zoë 東京', '12345678-1234-5678-1234-567812345678',
           '\\x00ff'),
          (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
           NULL),
          (3, 0, -1, 0.1, -0.25, 0, false, '1066-10-14', '1999-12-31 23:59:59', NULL,
           '00:00:00', E'bell\\x07', '', NULL, '')""")


def test_a_source_gives_the_tools_bytes(table, tmp_path):
    run_tool("postgresql://", QUERY, "-o", str(tmp_path / "tool.xml"),
             "--schema", str(tmp_path / "tool.xsd"), "--null", "nil")
    result = vornet.export("postgresql://", QUERY, tmp_path / "module.xml",
                           schema=tmp_path / "module.xsd", null="nil")
    assert result.rows == 3
    assert (tmp_path / "module.xml").read_bytes() == (tmp_path / "tool.xml").read_bytes()
    assert (tmp_path / "module.xsd").read_bytes() == (tmp_path / "tool.xsd").read_bytes()


def test_a_psycopg2_cursor_writes_what_the_source_writes(table, tmp_path):
    vornet.export("postgresql://", QUERY, tmp_path / "native.xml", schema=tmp_path / "native.xsd")
    connection = psycopg2.connect("")
    with connection.cursor() as cursor:
        cursor.execute(QUERY)
        vornet.export(cursor, tmp_path / "cursor.xml", schema=tmp_path / "cursor.xsd",
                      batch_size=2)
    connection.close()
    assert (tmp_path / "cursor.xml").read_text() == (tmp_path / "native.xml").read_text()
    assert (tmp_path / "cursor.xsd").read_bytes() == (tmp_path / "native.xsd").read_bytes()
    validate(tmp_path / "cursor.xml", tmp_path / "cursor.xsd")


@pytest.fixture(scope="module")
def documents():
    name = f"py_documents_{os.getpid()}"
    yield from postgres_table(name, f"""
        CREATE TABLE {name} (customer int4, name text, doc xml, note text)""", f"""
        INSERT INTO {name} VALUES (1, 'Ann', '<a>x &amp; y</a>', 'first'),
                                  (1, 'Ann', '<b/>text', NULL), (2, 'Bo', NULL, NULL)""")


def test_an_xml_column_in_a_shape_gives_the_tools_bytes(documents, tmp_path):
    query = (f'SELECT customer, name, doc AS "info/doc", note FROM {documents} '
             "ORDER BY customer, note NULLS LAST")
    run_tool("postgresql://", query, "-o", str(tmp_path / "tool.xml"),
             "--schema", str(tmp_path / "tool.xsd"), "--paths", "--attributes", "customer",
             "--group", "Customer:customer,name", "--skip-null-rows",
             "--namespace", "s=urn:shop", "--prefix", "s", "--indent", "1")
    vornet.export("postgresql://", query, tmp_path / "module.xml", schema=tmp_path / "module.xsd",
                  paths=True, attribute_columns=["customer"],
                  groups=[("Customer", ["customer", "name"])], skip_null_rows=True,
                  namespaces={"s": "urn:shop"}, prefix="s", indent=1)
    assert b"<s:doc><a>x &amp; y</a></s:doc>" in (tmp_path / "module.xml").read_bytes()
    assert (tmp_path / "module.xml").read_bytes() == (tmp_path / "tool.xml").read_bytes()
    assert (tmp_path / "module.xsd").read_bytes() == (tmp_path / "tool.xsd").read_bytes()
    validate(tmp_path / "module.xml", tmp_path / "module.xsd")


@pytest.fixture(scope="module")
def keyed():
    """Skewed keys: NULLs, a dense run and a sparse tail, of every kind of value."""
    name = f"py_keyed_{os.getpid()}"
    yield from postgres_table(name, f"""
        CREATE TABLE {name} AS
        SELECT CASE WHEN g % 97 = 0 THEN NULL WHEN g > 1900 THEN g * 1000 ELSE g END AS id,
               g * 0.5 AS half, 'row ' || g AS name, DATE '2024-01-01' + g AS day,
               CASE WHEN g % 3 = 0 THEN NULL ELSE g % 2 = 0 END AS even
        FROM generate_series(1, 2000) AS g""")


@pytest.mark.parametrize("split", [
    {"partitions": 4, "jobs": 4},
    {"partitions": 3, "lower_bound": 100, "upper_bound": 1500, "jobs": 3},
], ids=["bounds read", "bounds given"])
def test_a_split_writes_the_tools_and_the_single_exports_bytes(keyed, tmp_path, split):
    query = f"SELECT * FROM {keyed} ORDER BY id NULLS FIRST, name"
    check_partitioned_export("postgresql://", query, tmp_path, "id", **split)


def test_a_split_of_a_server_refuses_what_the_tool_refuses(keyed, tmp_path):
    with pytest.raises(vornet.UsageError, match="'name'") as raised:
        vornet.export("postgresql://", f"SELECT * FROM {keyed}", tmp_path / "x.xml",
                      partition_column="name", partitions=2)
    assert raised.value.number == 5
    assert not (tmp_path / "x.xml").exists()


def test_server_errors_carry_the_sqlstate(tmp_path):
    with pytest.raises(vornet.Error) as raised:
        vornet.export("postgresql://", "SELECT * FROM no_such_table", tmp_path / "x.xml")
    # The engine's code: native_code where the source sets it, else in the text.
    assert "42P01" in (raised.value.native_code or raised.value.description)
    assert raised.value.category == "usage"
    assert not (tmp_path / "x.xml").exists()


def test_keyboard_interrupt_stops_a_statement_that_waits_in_the_server(tmp_path):
    import signal
    import threading
    import time

    old = tmp_path / "out.xml"
    old.write_bytes(b"old content")
    timer = threading.Timer(0.5, lambda: signal.raise_signal(signal.SIGINT))
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vornet.export("postgresql://", "SELECT pg_sleep(60)", old)
    finally:
        timer.cancel()
    # The server was told: the statement did not run its minute.
    assert time.monotonic() - started < 30
    assert old.read_bytes() == b"old content"

"""vornet.export over a DB-API cursor writes what the library writes for the
same data from its own source, and reads every Python kind of value."""

import datetime
import decimal
import io
import sqlite3
import uuid

import pytest
import vornet

from conftest import ROWS, read_rows, validate

QUERY = "SELECT * FROM item ORDER BY rowid"


@pytest.mark.parametrize("options", [
    {}, {"null": "nil"}, {"cdata": True, "values": "classic"}, {"raw": True}, {"null": "omit"},
])
def test_sqlite3_cursor_matches_the_sqlite_source(database, tmp_path, options):
    schema = {} if options else {"schema": tmp_path / "native.xsd"}
    vornet.export(database, QUERY, tmp_path / "native.xml", **options, **schema)
    connection = sqlite3.connect(database)
    cursor = connection.execute(QUERY)
    schema = {} if options else {"schema": tmp_path / "cursor.xsd"}
    # A small batch, so that rows come in several fetches.
    result = vornet.export(cursor, tmp_path / "cursor.xml", batch_size=2, **options, **schema)
    connection.close()
    assert result.rows == len(ROWS)
    assert (tmp_path / "cursor.xml").read_bytes() == (tmp_path / "native.xml").read_bytes()
    if not options:
        assert (tmp_path / "cursor.xsd").read_bytes() == (tmp_path / "native.xsd").read_bytes()


class ListCursor:
    """A cursor of the DB-API's shape over rows in memory, without types."""

    def __init__(self, names, rows, types=None):
        types = types or [None] * len(names)
        self.description = [(name, kind, None, None, None, None, True)
                            for name, kind in zip(names, types)]
        self.rows = list(rows)
        self.calls = 0

    def fetchmany(self, size):
        self.calls += 1
        batch, self.rows = self.rows[:size], self.rows[size:]
        return batch


ZONE = datetime.timezone(datetime.timedelta(hours=5, minutes=30))

# (value, the element's text in the xsd forms)
VALUES = [
    (42, "42"),
    (-(2**63), "-9223372036854775808"),
    (2**70, "1180591620717411303424"),
    (1.5, "1.5"),
    (float("inf"), "INF"),
    (decimal.Decimal("1234.5600"), "1234.5600"),  # the scale is kept, as a database's
    (decimal.Decimal("-0.001"), "-0.001"),
    (decimal.Decimal("NaN"), "NaN"),
    (True, "true"),
    ("Smith & <Sons>", "Smith & <Sons>"),
    ("Zoë 東京 🎉", "Zoë 東京 🎉"),
    ("a\x01b", "a\ufffdb"),
    ("lone \ud800 surrogate", "lone \ufffd surrogate"),
    (b"\x00\xff", "AP8="),
    (bytearray(b"ab"), "YWI="),
    (memoryview(b"ab"), "YWI="),
    (datetime.date(2025, 4, 9), "2025-04-09"),
    (datetime.time(19, 45, 33), "19:45:33"),
    (datetime.time(19, 45, 33, 120000), "19:45:33.12"),
    (datetime.datetime(2025, 4, 9, 19, 45, 33), "2025-04-09T19:45:33"),
    (datetime.datetime(2025, 4, 9, 19, 45, 33, 5, tzinfo=ZONE), "2025-04-09T19:45:33.000005+05:30"),
    (datetime.datetime(2025, 4, 9, 19, 45, tzinfo=datetime.timezone.utc), "2025-04-09T19:45:00+00:00"),
    (uuid.UUID("12345678-1234-5678-1234-567812345678"), "12345678-1234-5678-1234-567812345678"),
]


def test_every_python_kind_reads_back_and_validates(tmp_path):
    names = [f"c{i}" for i in range(len(VALUES))]
    # Each value twice, then a row of NULLs: the schema has to take both.
    rows = [tuple(value for value, _ in VALUES)] * 2 + [tuple([None] * len(VALUES))]
    document = tmp_path / "all.xml"
    result = vornet.export(ListCursor(names, rows), document, schema=tmp_path / "all.xsd")
    assert result.rows == 3
    read = read_rows(document.read_bytes())
    assert read[0] == [(name, text) for name, (_, text) in zip(names, VALUES)]
    assert read[2] == [(name, "") for name in names]
    validate(document, tmp_path / "all.xsd")


def test_types_from_the_description_shape_the_schema(tmp_path):
    # A column whose first batch holds only None: the driver's type decides.
    cursor = ListCursor(["when", "n"], [(None, None), (datetime.datetime(2025, 1, 2), 7)],
                        types=[datetime.datetime, int])
    vornet.export(cursor, tmp_path / "t.xml", schema=tmp_path / "t.xsd", batch_size=1)
    schema = (tmp_path / "t.xsd").read_text()
    assert "xs:dateTime" in schema and "xs:long" in schema
    validate(tmp_path / "t.xml", tmp_path / "t.xsd")


def test_numpy_style_scalars_and_other_objects():
    class Scalar:
        dtype = "int64"

        def item(self):
            return 5

    class Named:
        def __str__(self):
            return "named <x>"

    stream = io.BytesIO()
    vornet.export(ListCursor(["a", "b"], [(Scalar(), Named())]), stream)
    assert read_rows(stream.getvalue()) == [[("a", "5"), ("b", "named <x>")]]


def test_an_empty_result_writes_the_empty_document(tmp_path):
    connection = sqlite3.connect(":memory:")
    cursor = connection.execute("SELECT 1 AS a WHERE 0")
    stream = io.BytesIO()
    assert vornet.export(cursor, stream).rows == 0
    assert stream.getvalue().startswith(b"<?xml")

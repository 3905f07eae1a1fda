"""vornet.export's shape and document-form options: the tool's document and
schema for the same options over SQLite, from a SOURCE, a cursor and a
DataFrame, and the library's refusals as vornet.UsageError."""

import io
import sqlite3

import pandas
import pytest
import vornet

from conftest import assert_untouched, run_tool

QUERY = "SELECT * FROM shop ORDER BY customer_id, order_id"

# Customer 1 with two orders, customer 2 with none (a LEFT JOIN's NULLs), and
# an XML fragment, text beyond ASCII and a value with a line break.
ROWS = [
    (1, "Ann & Co", "Leeds", 24, "shipped", "<p>a &amp; <b>b</b></p>", "Дом é"),
    (1, "Ann & Co", "Leeds", 48, "open", "<p/>", "two\nlines"),
    (2, "Søren", "København", None, None, None, None),
]


@pytest.fixture
def shop(tmp_path):
    path = tmp_path / "shop.db"
    with sqlite3.connect(path) as connection:
        connection.execute('CREATE TABLE shop (customer_id INTEGER, name TEXT, "address/city" '
                           "TEXT, order_id INTEGER, status TEXT, body TEXT, note TEXT)")
        connection.executemany("INSERT INTO shop VALUES (?, ?, ?, ?, ?, ?, ?)", ROWS)
    connection.close()
    return path


NESTED = {"paths": True, "attribute_columns": ["customer_id", "order_id"],
          "groups": [("Customer", ["customer_id", "name", "address/city"]),
                     ("Order", ["order_id", "status"])]}
NESTED_ARGUMENTS = ["--paths", "--attributes", "customer_id,order_id",
                    "--group", "Customer:customer_id,name,address/city",
                    "--group", "Order:order_id,status"]

# (keyword options, the tool's arguments for them)
OPTIONS = [
    (dict(NESTED, skip_null_rows=True), NESTED_ARGUMENTS + ["--skip-null-rows"]),
    ({"attribute_columns": ["*"], "null": "nil"}, ["--attributes", "*", "--null", "nil"]),
    ({"groups": {"Customer": ["customer_id"]}, "attribute_columns": ["customer_id"]},
     ["--group", "Customer:customer_id", "--attributes", "customer_id"]),
    ({"namespaces": {"": "urn:shop"}, "schema_location": "shop.xsd"},
     ["--namespace", "urn:shop", "--schema-location", "shop.xsd"]),
    (dict(NESTED, namespaces=[("s", "urn:shop"), ("h", "urn:html")], prefix="s",
          xml_columns=["body"]),
     NESTED_ARGUMENTS + ["--namespace", "s=urn:shop", "--namespace", "h=urn:html",
                         "--prefix", "s", "--xml-columns", "body"]),
    ({"xml_columns": ["body"], "invalid_xml": "escape", "cdata": True},
     ["--xml-columns", "body", "--invalid-xml", "escape", "--cdata"]),
    (dict(NESTED, newline="lf", indent=3), NESTED_ARGUMENTS + ["--newline", "lf", "--indent", "3"]),
    ({"encoding": "KOI8-R", "attribute_columns": ["note"]},
     ["--encoding", "KOI8-R", "--attributes", "note"]),
    ({"encoding": "iso-8859-15", "paths": True}, ["--encoding", "iso-8859-15", "--paths"]),
    ({"encoding": "utf-16"}, ["--encoding", "utf-16"]),
    ({"encoding": "CP1252"}, ["--encoding", "cp1252"]),
]


@pytest.mark.parametrize("options,arguments", OPTIONS)
def test_shapes_and_forms_match_the_tool(shop, tmp_path, options, arguments):
    run_tool(str(shop), QUERY, "-o", str(tmp_path / "tool.xml"),
             "--schema", str(tmp_path / "tool.xsd"), *arguments)
    result = vornet.export(shop, QUERY, tmp_path / "module.xml", schema=tmp_path / "module.xsd",
                           **options)
    expected = (tmp_path / "tool.xml").read_bytes()
    assert (tmp_path / "module.xml").read_bytes() == expected
    assert (tmp_path / "module.xsd").read_bytes() == (tmp_path / "tool.xsd").read_bytes()
    assert result.bytes == len(expected)
    stream = io.BytesIO()
    vornet.export(shop, QUERY, stream, **options)
    assert stream.getvalue() == expected


def test_zstd_on_threads_matches_the_tool(shop, tmp_path):
    run_tool(str(shop), QUERY, "-o", str(tmp_path / "tool.xml"), "--compress", "zstd",
             "--compress-threads", "2")
    vornet.export(shop, QUERY, tmp_path / "module.xml", compress="zstd", compress_threads=2)
    written = (tmp_path / "module.xml").read_bytes()
    assert written == (tmp_path / "tool.xml").read_bytes()
    assert written.startswith(b"\x28\xb5\x2f\xfd")  # a zstd frame


@pytest.mark.parametrize("options,error,words", [
    ({"attribute_columns": ["nope"]}, vornet.UsageError, "--attributes names column 'nope'"),
    ({"groups": [("Customer", ["nope"])]}, vornet.UsageError, "--group names column 'nope'"),
    ({"paths": True, "xml_columns": ["nope"]}, vornet.UsageError, "--xml-columns.*'nope'"),
    ({"xml_columns": ["body"], "attribute_columns": ["body"]}, vornet.UsageError,
     "--xml-columns names column 'body'"),
    ({"attributes": {"xmlns:s": "urn:shop"}}, vornet.UsageError, "--attribute xmlns:s"),
    ({"namespaces": {"xml": "urn:shop"}}, vornet.UsageError, "--namespace"),
    ({"prefix": "s"}, vornet.UsageError, "--prefix"),
    ({"indent": 17}, vornet.UsageError, "--indent"),
    ({"indent": -1}, vornet.UsageError, "--indent"),
    ({"paths": True, "raw": True}, vornet.UsageError, "--raw"),
    ({"newline": "lf", "markup": False}, vornet.UsageError, "--newline"),
    ({"skip_null_rows": True, "number_rows": True}, vornet.UsageError, "--number-rows"),
    ({"compress_threads": 1000}, vornet.UsageError, "threads"),
    ({"encoding": "utf-32"}, vornet.UsageError, "--encoding"),
    ({"newline": "cr"}, ValueError, "newline"),
    ({"invalid_xml": "drop"}, ValueError, "invalid_xml"),
    ({"indent": 2**40}, ValueError, "indent"),
    ({"attribute_columns": "customer_id"}, TypeError, "attribute_columns"),
    ({"groups": ["Customer"]}, ValueError, "groups"),
    ({"groups": [("Customer", "customer_id")]}, TypeError, "keys of groups"),
    ({"namespaces": "urn:shop"}, TypeError, "namespaces"),
    ({"paths": 1}, TypeError, "paths"),
])
def test_refused_options_write_nothing(shop, old_file, options, error, words):
    with pytest.raises(error, match=words) as raised:
        vornet.export(shop, QUERY, old_file, schema=old_file.parent / "out.xsd", **options)
    if error is vornet.UsageError:
        assert (raised.value.number, raised.value.category) == (5, "usage")
    assert_untouched(old_file)


def test_a_cursor_with_a_shape_writes_what_the_source_writes(shop, tmp_path):
    options = dict(NESTED, skip_null_rows=True, xml_columns=["body"], indent=2)
    vornet.export(shop, QUERY, tmp_path / "native.xml", schema=tmp_path / "native.xsd",
                  **options)
    connection = sqlite3.connect(shop)
    vornet.export(connection.execute(QUERY), tmp_path / "cursor.xml",
                  schema=tmp_path / "cursor.xsd", batch_size=1, **options)
    connection.close()
    assert (tmp_path / "cursor.xml").read_bytes() == (tmp_path / "native.xml").read_bytes()
    assert (tmp_path / "cursor.xsd").read_bytes() == (tmp_path / "native.xsd").read_bytes()


def test_a_dataframe_with_a_shape_writes_what_the_source_writes(tmp_path):
    frame = pandas.DataFrame({"customer_id": [1, 1, 2], "name": ["Ann", "Ann", "Søren"],
                              "order_id": [24, 48, 7], "doc": ["<a/>", "<b>x</b>", "<c/>"]})
    database = tmp_path / "frame.db"
    with sqlite3.connect(database) as connection:
        frame.to_sql("frame", connection, index=False)
    connection.close()
    options = {"groups": [("Customer", ["customer_id", "name"])],
               "attribute_columns": ["customer_id", "order_id"], "xml_columns": ["doc"],
               "namespaces": {"": "urn:frame"}, "encoding": "windows-1252"}
    vornet.export(database, "SELECT * FROM frame", tmp_path / "native.xml",
                  schema=tmp_path / "native.xsd", **options)
    vornet.export(frame, tmp_path / "frame.xml", schema=tmp_path / "frame.xsd", **options)
    assert (tmp_path / "frame.xml").read_bytes() == (tmp_path / "native.xml").read_bytes()
    assert (tmp_path / "frame.xsd").read_bytes() == (tmp_path / "native.xsd").read_bytes()

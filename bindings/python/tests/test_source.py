"""vornet.export over a SOURCE writes the tool's bytes for the same options."""

import gzip
import io
import pathlib

import pytest
import vornet

from conftest import run_tool

QUERY = "SELECT * FROM item ORDER BY rowid"

# (keyword options, the tool's arguments for them)
OPTIONS = [
    ({}, []),
    ({"start_tag": "Items", "row_tag": "Item", "attributes": {"source": "shop & co", "v": "2"}},
     ["--start-tag", "Items", "--row-tag", "Item", "--attribute", "source=shop & co",
      "--attribute", "v=2"]),
    ({"number_rows": True, "cdata": True, "attributes": [("b", "1"), ("a", "2")]},
     ["--number-rows", "--cdata", "--attribute", "b=1", "--attribute", "a=2"]),
    ({"raw": True}, ["--raw"]),
    ({"markup": False, "start_tag": ""}, ["--raw", "--start-tag", ""]),
    ({"null": "nil", "values": "classic"}, ["--null", "nil", "--values", "classic"]),
    ({"null": "omit", "invalid_chars": "replace"}, ["--null", "omit"]),
    ({"encoding": "windows-1252"}, ["--encoding", "windows-1252"]),
]


@pytest.mark.parametrize("options,arguments", OPTIONS)
def test_path_and_file_object_match_the_tool(database, tmp_path, options, arguments):
    expected = tmp_path / "tool.xml"
    run_tool(str(database), QUERY, "-o", str(expected), *arguments)
    written = tmp_path / "module.xml"
    result = vornet.export(str(database), QUERY, written, **options)
    assert written.read_bytes() == expected.read_bytes()
    stream = io.BytesIO()
    vornet.export(pathlib.Path(database), QUERY, stream, **options)
    assert stream.getvalue() == expected.read_bytes()
    assert result.rows == 5
    assert result.bytes == len(expected.read_bytes())


def test_replacements_are_reported(database, tmp_path):
    result = vornet.export(str(database), QUERY, tmp_path / "out.xml")
    assert (result.replaced, result.first_replaced) == (1, "U+0007")
    assert result.first_replaced_at == 'row 3, column "name"'


def test_schema_and_gzip_match_the_tool(database, tmp_path):
    run_tool(str(database), QUERY, "-o", str(tmp_path / "tool.xml.gz"),
             "--schema", str(tmp_path / "tool.xsd"))
    vornet.export(database, QUERY, tmp_path / "module.xml.gz", schema=tmp_path / "module.xsd")
    assert (gzip.decompress((tmp_path / "module.xml.gz").read_bytes()) ==
            gzip.decompress((tmp_path / "tool.xml.gz").read_bytes()))
    assert (tmp_path / "module.xsd").read_bytes() == (tmp_path / "tool.xsd").read_bytes()
    stream = io.BytesIO()
    vornet.export(database, QUERY, stream, compress="gzip")
    assert gzip.decompress(stream.getvalue()) == gzip.decompress(
        (tmp_path / "tool.xml.gz").read_bytes())


@pytest.mark.parametrize("query,params,arguments", [
    ("SELECT * FROM item WHERE id >= ? AND ? IS NULL", ["2", None], ["--param", "2", "--param-null"]),
    ("SELECT * FROM item WHERE id >= :low AND @tag = 'x'", {"low": 2, "@tag": "x"},
     ["--param", ":low=2", "--param", "@tag=x"]),
])
def test_parameters_match_the_tool(database, tmp_path, query, params, arguments):
    run_tool(str(database), query, "-o", str(tmp_path / "tool.xml"), *arguments)
    vornet.export(database, query, tmp_path / "module.xml", params=params)
    assert (tmp_path / "module.xml").read_bytes() == (tmp_path / "tool.xml").read_bytes()


def test_other_threads_run_while_the_library_reads(tmp_path):
    import sqlite3
    import threading

    database = tmp_path / "empty.db"
    sqlite3.connect(database).close()
    query = ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
             "SELECT i, 'a row of text' FROM n")
    worker = threading.Thread(target=vornet.export, args=(database, query, tmp_path / "out.xml"))
    ticks = 0
    worker.start()
    while worker.is_alive():
        ticks += 1
    worker.join()
    # Holding the GIL for the export would have left this thread a few ticks.
    assert ticks > 1000
    assert (tmp_path / "out.xml").stat().st_size > 300000

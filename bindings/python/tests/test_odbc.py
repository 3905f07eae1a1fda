"""vornet.export through ODBC (Debian's SQLite driver, registered in the build
tree): an odbc: SOURCE gives the tool's bytes, and a pyodbc cursor, whose
description carries Python types, the document of the ODBC source."""

import pyodbc
import vornet

from conftest import run_tool, validate

QUERY = "SELECT * FROM item ORDER BY rowid"


def connection_string(database):
    return f"DRIVER=VornetSQLite;Database={database}"


def test_an_odbc_source_gives_the_tools_bytes(database, tmp_path):
    source = "odbc:" + connection_string(database)
    run_tool(source, QUERY, "-o", str(tmp_path / "tool.xml"))
    vornet.export(source, QUERY, tmp_path / "module.xml")
    assert (tmp_path / "module.xml").read_bytes() == (tmp_path / "tool.xml").read_bytes()


def test_a_pyodbc_cursor_writes_what_the_odbc_source_writes(database, tmp_path):
    # Small ids: the driver describes INTEGER as 32-bit, and pyodbc reads it so.
    query = "SELECT id, name, price, note FROM item WHERE id BETWEEN 0 AND 100 ORDER BY rowid"
    vornet.export("odbc:" + connection_string(database), query, tmp_path / "native.xml")
    connection = pyodbc.connect(connection_string(database))
    cursor = connection.cursor()
    cursor.execute(query)
    vornet.export(cursor, tmp_path / "cursor.xml", schema=tmp_path / "cursor.xsd")
    connection.close()
    assert (tmp_path / "cursor.xml").read_text() == (tmp_path / "native.xml").read_text()
    validate(tmp_path / "cursor.xml", tmp_path / "cursor.xsd")

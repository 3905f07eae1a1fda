"""vornet.export against the test MariaDB server: a SOURCE gives the tool's
bytes, and a pymysql cursor the same document as the MariaDB source."""

import configparser
import os

import pymysql
import pytest
import vornet

from conftest import run_tool, validate

with open(os.environ["VORNET_MARIADB_INFO"], encoding="utf-8") as info:
    SERVER = dict(line.strip().split("=", 1) for line in info if "=" in line)
_options = configparser.ConfigParser()
_options.read(SERVER["MARIADB_OPTION_FILE"])
CLIENT = _options["client"]
# The password reaches the library and the tool through the environment,
# never through SOURCE or a command line.
os.environ["MYSQL_PWD"] = CLIENT["password"]
SOURCE = (f"mysql://{CLIENT['user']}@localhost/{CLIENT['database']}"
          f"?socket={SERVER['MARIADB_SOCKET']}")


def connect():
    return pymysql.connect(unix_socket=SERVER["MARIADB_SOCKET"], user=CLIENT["user"],
                           password=CLIENT["password"], database=CLIENT["database"],
                           charset="utf8mb4")


def test_a_source_gives_the_tools_bytes(tmp_path):
    query = "SELECT * FROM kinds ORDER BY id"
    run_tool(SOURCE, query, "-o", str(tmp_path / "tool.xml"), "--schema", str(tmp_path / "tool.xsd"))
    vornet.export(SOURCE, query, tmp_path / "module.xml", schema=tmp_path / "module.xsd")
    assert (tmp_path / "module.xml").read_bytes() == (tmp_path / "tool.xml").read_bytes()
    assert (tmp_path / "module.xsd").read_bytes() == (tmp_path / "tool.xsd").read_bytes()


def test_a_pymysql_cursor_writes_what_the_source_writes(tmp_path):
    # The kinds whose Python values pymysql gives as the server has them.
    query = ("SELECT id, i, bi, d, n, wide, dt, ts, v, tx, vb, bl FROM kinds "
             "WHERE id < 3 ORDER BY id")
    vornet.export(SOURCE, query, tmp_path / "native.xml")
    connection = connect()
    with connection.cursor() as cursor:
        cursor.execute(query)
        vornet.export(cursor, tmp_path / "cursor.xml", schema=tmp_path / "cursor.xsd")
    connection.close()
    assert (tmp_path / "cursor.xml").read_text() == (tmp_path / "native.xml").read_text()
    validate(tmp_path / "cursor.xml", tmp_path / "cursor.xsd")


def test_password_stays_out_of_errors(tmp_path):
    with pytest.raises(vornet.Error) as raised:
        vornet.export(SOURCE, "SELECT * FROM no_such_table", tmp_path / "x.xml")
    assert raised.value.category == "usage"
    assert "no_such_table" in raised.value.description
    assert CLIENT["password"] not in str(raised.value)

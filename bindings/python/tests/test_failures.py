"""What stops an export reaches the caller as it was raised, and a file
output keeps its old content with no temporary file left."""

import os
import signal
import sqlite3
import threading

import pytest
import vornet

from conftest import assert_untouched

QUERY = "SELECT * FROM item ORDER BY rowid"


class Refusing:
    def __init__(self, after):
        self.after = after
        self.written = 0

    def write(self, data):
        if self.written >= self.after:
            raise OSError(28, "the file object is full")
        self.written += len(data)
        return len(data)


def test_a_file_object_that_raises_stops_the_export(database):
    with pytest.raises(OSError, match="the file object is full"):
        vornet.export(database, QUERY, Refusing(0))


class Failing:
    """A cursor whose second fetch raises."""

    description = [("a", None, None, None, None, None, True)]

    def __init__(self):
        self.fetches = 0

    def fetchmany(self, size):
        self.fetches += 1
        if self.fetches > 1:
            raise LookupError("the server went away")
        return [(i,) for i in range(size)]


def test_a_cursor_that_raises_mid_way_stops_the_export(old_file):
    with pytest.raises(LookupError, match="the server went away") as raised:
        vornet.export(Failing(), old_file, batch_size=10)
    assert raised.traceback[-1].name == "fetchmany"
    assert_untouched(old_file)


def test_keyboard_interrupt_cancels_a_long_export(tmp_path, old_file):
    class Endless:
        description = [("a", None, None, None, None, None, True)]

        def fetchmany(self, size):
            return [(i, ) for i in range(size)]

    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vornet.export(Endless(), old_file)
    finally:
        timer.cancel()
    assert_untouched(old_file)


@pytest.mark.parametrize("split", [
    {},
    {"partition_column": "i", "partitions": 4, "lower_bound": 1, "upper_bound": 1000, "jobs": 4},
], ids=["whole", "every range of a split"])
def test_keyboard_interrupt_cancels_a_source_export(tmp_path, old_file, split):
    database = tmp_path / "big.db"
    with sqlite3.connect(database) as connection:
        connection.execute("CREATE TABLE item (a INTEGER, b TEXT)")
    connection.close()
    # A recursive query that runs for as long as it is read, as does each of
    # its ranges.
    query = ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
             "SELECT i, 'text of a row' FROM n")
    timer = threading.Timer(0.3, lambda: signal.raise_signal(signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vornet.export(database, query, old_file, **split)
    finally:
        timer.cancel()
    assert_untouched(old_file)


@pytest.mark.parametrize("options,error,words", [
    ({"start_tag": 5}, TypeError, "start_tag"),
    ({"number_rows": "yes"}, TypeError, "number_rows"),
    ({"null": "none"}, ValueError, "null"),
    ({"encoding": "no-such-charset"}, vornet.UsageError, "--encoding"),
    ({"encoding": ""}, vornet.UsageError, "--encoding"),
    ({"values": "xsd", "raw": True}, vornet.UsageError, "--raw"),
    ({"null": "nil", "raw": True}, vornet.UsageError, "--null"),
    ({"raw": True, "markup": True}, ValueError, "raw"),
    ({"compress": "zip"}, ValueError, "compress"),
    ({"attributes": ["a=b"]}, ValueError, "attributes"),
    ({"params": "abc"}, TypeError, "params"),
    ({"params": [object()]}, TypeError, "params"),
    ({"busy_timeout": -1}, ValueError, "busy_timeout"),
    ({"connect_timeout": 1.5}, TypeError, "connect_timeout"),
    ({"schema": "s.xsd", "number_rows": True}, ValueError, "schema"),
    ({"start_tag": ""}, ValueError, "start"),
    ({"colour": "red"}, TypeError, "colour"),
])
def test_bad_options_raise_and_write_nothing(database, old_file, options, error, words):
    with pytest.raises(error, match=words):
        vornet.export(database, QUERY, old_file, **options)
    assert_untouched(old_file)


def test_bad_arguments_raise(database, old_file):
    with pytest.raises(ValueError, match="SOURCE|source"):
        vornet.export("ftp://x", QUERY, old_file)
    with pytest.raises(TypeError, match="output"):
        vornet.export(database, QUERY, 42)
    with pytest.raises(TypeError, match="binary"):
        with open(old_file.parent / "text.xml", "w") as text:
            vornet.export(database, QUERY, text)
    with pytest.raises(TypeError, match="cursor"):
        vornet.export(object(), old_file)
    with pytest.raises(TypeError, match="params"):
        vornet.export(sqlite3.connect(database).execute(QUERY), old_file, params=[1])
    assert_untouched(old_file)


@pytest.mark.parametrize("query,number,category,native", [
    ("SELECT * FROM missing", 1, "usage", None),
    ("DELETE FROM item", None, "usage", None),
])
def test_library_errors_carry_their_number_and_category(database, old_file, query, number,
                                                          category, native):
    with pytest.raises(vornet.Error) as raised:
        vornet.export(database, query, old_file)
    error = raised.value
    assert error.category == category
    assert error.number != 0 and error.description
    if number is not None:
        assert error.number == number
    if native is not None:
        assert error.native_code == native
    assert_untouched(old_file)


def test_a_missing_database_is_a_connection_error(tmp_path, old_file):
    with pytest.raises(vornet.Error) as raised:
        vornet.export(tmp_path / "none.db", QUERY, old_file)
    assert raised.value.category == "connection"
    assert raised.value.number == 14

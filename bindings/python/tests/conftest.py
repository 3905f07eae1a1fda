"""Fixtures of the package's tests: the tool, a SQLite table of every kind of
value SQLite holds, and the reading of a document back."""

import os
import sqlite3
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

TOOL = os.environ.get("VORNET_TOOL", "vornet")

# Markup, text beyond ASCII, a control character XML cannot carry, a BLOB
# with every kind of byte, the limits of a 64-bit integer, and NULLs.
ROWS = [
    (1, "Smith & Sons <Ltd>", 12.5, b"\x00\x01\xfe\xff", "a\"b'c"),
    (2, "Zoë Łukasz 東京 🎉", -0.25, None, None),
    (3, "bell\x07here", None, b"", "]]> in text"),
    (9223372036854775807, "", 1e300, b"x" * 100, "tab\tand\nnewline"),
    (-9223372036854775808, None, 0.0, None, "last"),
]


@pytest.fixture
def database(tmp_path):
    path = tmp_path / "shop.db"
    with sqlite3.connect(path) as connection:
        connection.execute(
            "CREATE TABLE item (id INTEGER, name TEXT, price REAL, data BLOB, note TEXT)")
        connection.executemany("INSERT INTO item VALUES (?, ?, ?, ?, ?)", ROWS)
    connection.close()
    return path


def run_tool(*arguments):
    """Runs `vornet export` with arguments; fails the test when it fails."""
    completed = subprocess.run([TOOL, "export", *arguments], capture_output=True, check=False)
    assert completed.returncode == 0, completed.stderr.decode()
    return completed


def read_rows(document):
    """The rows of a document as lists of (name, text) pairs."""
    root = ElementTree.fromstring(document)
    return [[(field.tag, field.text or "") for field in row] for row in root]


def validate(document_path, schema_path):
    completed = subprocess.run(["xmllint", "--noout", "--schema", str(schema_path),
                                str(document_path)], capture_output=True, check=False)
    assert completed.returncode == 0, completed.stderr.decode()

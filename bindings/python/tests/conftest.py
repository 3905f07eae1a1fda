"""Fixtures of the package's tests: the tool, a SQLite table of every kind of
value SQLite holds, the reading of a document back, and the check of a
partitioned export against the tool's."""

import io
import os
import sqlite3
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest
import vornet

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


@pytest.fixture
def old_file(tmp_path):
    path = tmp_path / "out.xml"
    path.write_bytes(b"old content")
    return path


def assert_untouched(path):
    """The old content, and nothing left beside it: no temporary file, no
    sidecar, no schema."""
    assert path.read_bytes() == b"old content"
    assert sorted(p.name for p in path.parent.iterdir()
                  if p.name.startswith(".") or p.name.startswith(path.stem)) == [path.name]


def use_postgres_server():
    """Puts the connection details of the server that the CTest fixture
    started in the environment, for libpq (the library's source, the tool)
    and psycopg2 alike."""
    with open(os.environ["VORNET_POSTGRES_ENV"], encoding="utf-8") as state:
        for line in state:
            key, _, value = line.strip().partition("=")
            if key.startswith("PG"):
                os.environ[key] = value


def postgres_table(name, *statements):
    """For a fixture to yield from: the table name of the test server, made
    by statements, and dropped after."""
    import psycopg2

    connection = psycopg2.connect("")
    connection.autocommit = True
    with connection.cursor() as cursor:
        for statement in statements:
            cursor.execute(statement)
    yield name
    with connection.cursor() as cursor:
        cursor.execute(f"DROP TABLE {name}")
    connection.close()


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


def tool_split(column, **split):
    """The tool's options for the keywords of a split."""
    arguments = ["--partition-column", column]
    for name, value in split.items():
        arguments += ["--" + name.replace("_", "-"), str(value)]
    return arguments


def check_partitioned_export(source, query, folder, column, **split):
    """Checks the partitioned forms of vornet.export for query, which is
    ordered by column: the partitioned export writes the tool's bytes for the
    same split, and those of the single export, to a path and to a file
    object; each fragment and its sidecar are the tool's; and assemble() of
    them writes the single export's document and schema. Returns the
    fragments' paths."""
    single = folder / "single.xml"
    run_tool(str(source), query, "-o", str(single), "--schema", str(folder / "single.xsd"))
    tool = folder / "tool.xml"
    run_tool(str(source), query, "-o", str(tool), "--schema", str(folder / "tool.xsd"),
             *tool_split(column, **split))
    module = folder / "module.xml"
    result = vornet.export(source, query, module, schema=folder / "module.xsd",
                           partition_column=column, **split)
    assert module.read_bytes() == tool.read_bytes() == single.read_bytes()
    assert (folder / "module.xsd").read_bytes() == (folder / "single.xsd").read_bytes()
    assert (folder / "tool.xsd").read_bytes() == (folder / "single.xsd").read_bytes()
    assert result.bytes == single.stat().st_size
    memory = io.BytesIO()
    vornet.export(source, query, memory, partition_column=column, **split)
    assert memory.getvalue() == single.read_bytes()

    fragments = []
    for part in range(1, split.get("partitions", 1) + 1):
        fragment = folder / f"part-{part}.xml"
        by_tool = folder / f"tool-part-{part}.xml"
        vornet.export(source, query, fragment, partition_column=column, partition=part, **split)
        run_tool(str(source), query, "-o", str(by_tool), "--partition", str(part),
                 *tool_split(column, **split))
        assert fragment.read_bytes() == by_tool.read_bytes()
        assert sidecar(fragment).read_bytes() == sidecar(by_tool).read_bytes()
        fragments.append(fragment)
    assembled = vornet.assemble(fragments, folder / "assembled.xml", schema=folder / "assembled.xsd")
    assert (folder / "assembled.xml").read_bytes() == single.read_bytes()
    assert (folder / "assembled.xsd").read_bytes() == (folder / "single.xsd").read_bytes()
    assert (assembled.rows, assembled.bytes) == (result.rows, result.bytes)
    return fragments


def sidecar(fragment):
    return fragment.with_name(fragment.name + ".fragment")

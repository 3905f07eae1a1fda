"""vornet.export split by a key over SQLite: the tool's bytes for the same
split and the single export's for a query ordered by the key, fragments that
are the tool's and assemble to that document, and the tool's refusals, as
vornet.UsageError, before anything is written."""

import io
import os
import sqlite3

import pytest
import vornet

from conftest import assert_untouched, check_partitioned_export, sidecar

# SQLite puts NULLs first in ascending order, where the first range has them.
QUERY = "SELECT * FROM item ORDER BY id"


@pytest.fixture
def keyed(tmp_path):
    """Keys with NULLs, a repeated key, a dense run and a far outlier."""
    path = tmp_path / "keyed.db"
    rows = [(None, "no key"), (None, "no key either")]
    rows += [(key, f"row {key}") for key in range(1, 41)]
    rows += [(7, "seven again"), (1_000_000, "far")]
    with sqlite3.connect(path) as connection:
        connection.execute("CREATE TABLE item (id INTEGER, name TEXT)")
        connection.executemany("INSERT INTO item VALUES (?, ?)", rows)
    connection.close()
    return path


@pytest.mark.parametrize("split", [
    {"partitions": 4, "jobs": 4},
    {"partitions": 3, "lower_bound": 10, "upper_bound": "30", "jobs": 2},
    {"partitions": 9, "lower_bound": 5, "upper_bound": 8},
    {"partitions": 1},
], ids=["bounds read", "bounds given", "more ranges than keys", "one range"])
def test_a_split_writes_the_tools_and_the_single_exports_bytes(keyed, tmp_path, split):
    # Repeated keys need a total order for the ranges to keep it.
    check_partitioned_export(keyed, "SELECT * FROM item ORDER BY id, name", tmp_path, "id",
                             **split)


def test_keys_at_the_ends_of_64_bits_split(database, tmp_path):
    check_partitioned_export(database, QUERY, tmp_path, "id", partitions=5, jobs=3)


@pytest.mark.parametrize("options,error,words", [
    ({"partitions": 4}, ValueError, "give partition_column"),
    ({"jobs": 2, "lower_bound": 1}, ValueError, "give partition_column"),
    ({"partition_column": "id", "partitions": 4, "partition": 5}, vornet.UsageError,
     "part 5 is not one of the 4"),
    ({"partition_column": "id", "partition": 0}, vornet.UsageError, "part 0"),
    ({"partition_column": "id", "partitions": 0}, vornet.UsageError, "partitions"),
    ({"partition_column": "id", "partitions": 2, "jobs": 0}, vornet.UsageError, "jobs"),
    ({"partition_column": "id", "partitions": 2, "lower_bound": 1}, vornet.UsageError,
     "both bounds"),
    ({"partition_column": "id", "partitions": 2, "number_rows": True}, vornet.UsageError,
     "number"),
    ({"partition_column": "", "partitions": 2}, vornet.UsageError, "column"),
    ({"partition_column": "nope", "partitions": 2}, vornet.UsageError, "'nope'"),
    ({"partition_column": "name", "partitions": 2}, vornet.UsageError, "'name'"),
    ({"partition_column": "id", "partitions": 2, "lower_bound": "a", "upper_bound": "z"},
     vornet.UsageError, "bound 'a'"),
    ({"partition_column": "id", "partitions": 2, "partition": 1, "schema": "s.xsd"},
     vornet.UsageError, "schema"),
    ({"partition_column": "id", "partitions": 2, "partition": 1, "compress": "gzip"},
     vornet.UsageError, "uncompressed"),
    ({"partition_column": "id", "partitions": 2, "partition": True}, TypeError, "partition"),
    ({"partition_column": 1, "partitions": 2}, TypeError, "partition_column"),
    ({"partition_column": "id", "partitions": 2, "lower_bound": True, "upper_bound": 2},
     TypeError, "lower_bound"),
])
def test_refused_splits_write_nothing(database, old_file, options, error, words):
    with pytest.raises(error, match=words) as raised:
        vornet.export(database, QUERY, old_file, **options)
    if error is vornet.UsageError:
        # The library's refusal: numbered, and a ValueError as the module's own are.
        assert (raised.value.number, raised.value.category) == (5, "usage")
        assert isinstance(raised.value, ValueError)
    assert_untouched(old_file)


def test_a_split_needs_a_source_and_a_fragment_a_path(database, tmp_path):
    cursor = sqlite3.connect(database).execute(QUERY)
    with pytest.raises(TypeError, match="partition_column is an option of a SOURCE"):
        vornet.export(cursor, tmp_path / "x.xml", partition_column="id", partitions=2)
    with pytest.raises(TypeError, match="output must be a path"):
        vornet.export(database, QUERY, io.BytesIO(), partition_column="id", partitions=2,
                      partition=1)
    assert list(tmp_path.glob("x.xml*")) == []


@pytest.fixture
def fragments(keyed, tmp_path):
    paths = []
    for part in (1, 2, 3):
        path = tmp_path / f"part-{part}.xml"
        vornet.export(keyed, QUERY, path, partition_column="id", partitions=3, partition=part)
        paths.append(path)
    return paths


def test_assemble_refuses_fragments_that_do_not_make_a_document(fragments, old_file):
    first, second, third = fragments
    cut = old_file.parent / "cut.xml"
    cut.write_bytes(third.read_bytes()[:-5])
    sidecar(cut).write_bytes(sidecar(third).read_bytes())
    os.remove(sidecar(second))
    cases = [
        ([], "fragment"),
        ([first, second, third], "part-2.xml.fragment"),
        ([first, third], "part 2 of 3"),
        ([first, first, third], "part-1.xml"),
        ([first, old_file.parent / "none.xml", third], "none.xml"),
        ([first, cut], "cut.xml"),
    ]
    for given, words in cases:
        with pytest.raises(vornet.UsageError, match=words) as raised:
            vornet.assemble(given, old_file, schema=old_file.parent / "out.xsd")
        assert raised.value.number == 5, given
        assert_untouched(old_file)


def test_assemble_takes_paths_and_writes_to_a_path_or_a_file_object(fragments, tmp_path):
    with pytest.raises(TypeError, match="fragments must be a sequence of paths"):
        vornet.assemble(str(fragments[0]), tmp_path / "x.xml")
    with pytest.raises(TypeError, match="a fragment"):
        vornet.assemble([fragments[0], 2], tmp_path / "x.xml")
    with pytest.raises(ValueError, match="same file"):
        vornet.assemble(fragments, tmp_path / "x.xml", schema=str(tmp_path / "x.xml"))
    memory = io.BytesIO()
    result = vornet.assemble([os.fspath(path) for path in fragments], memory)
    vornet.assemble(fragments, tmp_path / "x.xml")
    assert memory.getvalue() == (tmp_path / "x.xml").read_bytes()
    assert result.rows == 44 and result.bytes == len(memory.getvalue())



@pytest.mark.parametrize("jobs", [1, 2, 8])
def test_jobs_without_a_split_make_the_serial_bytes(keyed, tmp_path, jobs):
    """jobs alone is the threads that write the rows, which change no byte."""
    serial = tmp_path / "serial.xml"
    threaded = tmp_path / "threaded.xml"
    vornet.export(str(keyed), QUERY, str(serial), jobs=1)
    vornet.export(str(keyed), QUERY, str(threaded), jobs=jobs)
    assert threaded.read_bytes() == serial.read_bytes()
    with pytest.raises(vornet.UsageError, match="1 to 64"):
        vornet.export(str(keyed), QUERY, str(threaded), jobs=65)

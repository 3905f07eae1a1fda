"""examples/dask_partitioned_export.py against the test PostgreSQL server: a
local cluster of worker processes exports the ranges as fragments and
assembles them into the single export's document and schema, byte for
byte; a range that fails fails the run, named, with no document."""

import os
import subprocess
import sys

import pytest

from conftest import postgres_table, run_tool, use_postgres_server

use_postgres_server()

EXAMPLE = os.environ["VORNET_DASK_EXAMPLE"]
TABLE = f"py_dask_{os.getpid()}"
QUERY = f"SELECT * FROM {TABLE} ORDER BY id NULLS FIRST, at"


@pytest.fixture(scope="module")
def table():
    # NULL keys (ordered by at among themselves), a dense run and a sparse
    # tail, so that the ranges differ in size.
    yield from postgres_table(TABLE, f"""
        CREATE TABLE {TABLE} AS
        SELECT CASE WHEN g % 501 = 0 THEN NULL WHEN g > 18000 THEN g * 100 ELSE g END AS id,
               g * 0.25 AS amount, 'customer ' || (g % 977) AS name,
               TIMESTAMP '2024-01-01 00:00' + g * INTERVAL '1 minute' AS at
        FROM generate_series(1, 20000) AS g""")


def run_example(*arguments):
    return subprocess.run([sys.executable, EXAMPLE, "postgresql://", *arguments],
                          capture_output=True, text=True, timeout=240, check=False)


def test_the_cluster_writes_the_single_exports_document_and_schema(table, tmp_path):
    run_tool("postgresql://", QUERY, "-o", str(tmp_path / "single.xml"),
             "--schema", str(tmp_path / "single.xsd"))
    completed = run_example(QUERY, "--key", "id", "--partitions", "6", "--workers", "3",
                            "--folder", str(tmp_path / "shared"),
                            "-o", str(tmp_path / "cluster.xml"),
                            "--schema", str(tmp_path / "cluster.xsd"))
    assert completed.returncode == 0, completed.stderr
    assert "6 fragments, 20000 rows" in completed.stderr
    assert (tmp_path / "cluster.xml").read_bytes() == (tmp_path / "single.xml").read_bytes()
    assert (tmp_path / "cluster.xsd").read_bytes() == (tmp_path / "single.xsd").read_bytes()
    assert os.listdir(tmp_path / "shared") == []


def test_a_range_that_fails_fails_the_run(table, tmp_path):
    completed = run_example(QUERY, "--key", "name", "--partitions", "3", "--workers", "2",
                            "--folder", str(tmp_path / "shared"), "-o", str(tmp_path / "x.xml"))
    assert completed.returncode == 1, completed.stderr
    assert "dask_partitioned_export: error 5: the key column 'name'" in completed.stderr
    assert not (tmp_path / "x.xml").exists()

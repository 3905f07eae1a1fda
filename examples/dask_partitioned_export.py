#!/usr/bin/env python3
"""Export a query as one XML document through a Dask distributed cluster.

The query is split by an integer key into ranges; each range is one task,
which writes its range as a fragment (vornet.export(..., partition=K)) into a
folder that every worker and this process see at the same path. Once every
task is done, vornet.assemble puts the fragments together, here, into the
document and its schema: for a query ordered by the key, the bytes that one
`vornet export` of the same query writes.

    python3 examples/dask_partitioned_export.py postgresql://app@db/shop \\
        'SELECT * FROM orders ORDER BY id' --key id --partitions 8 \\
        --lower-bound 1 --upper-bound 80000000 --folder /shared/orders \\
        -o orders.xml --schema orders.xsd

Without --scheduler, a local cluster of --workers worker processes (one
thread each) is started on 127.0.0.1 with no dashboard, and stopped at the
end; --scheduler tcp://HOST:8786 uses a running cluster instead. Each task
opens its own connection to SOURCE, so every worker must reach the database,
and read its password from its own environment or ~/.pgpass, never from the
SOURCE text.

Give --lower-bound and --upper-bound when the data may change during the
run: without them each task reads the bounds itself, and fragments whose
bounds differ belong to different splits, which assemble refuses.

Exit status: 0 when the document is written, 1 when the library refused or
failed (the message names the range or fragment), 2 for bad arguments.
"""

import argparse
import os
import resource
import sys
import time

import vornet
from dask.distributed import Client, LocalCluster


class Range:
    """What one task exports: range part of the split that arguments give.
    Its repr, which Dask's logs show for a task that failed, names the range
    only: the SOURCE text may hold a password."""

    def __init__(self, arguments, part):
        self.source = arguments.source
        self.query = arguments.query
        self.folder = arguments.folder
        self.key = arguments.key
        self.partitions = arguments.partitions
        self.lower_bound = arguments.lower_bound
        self.upper_bound = arguments.upper_bound
        self.part = part

    def __repr__(self):
        return f"Range({self.part} of {self.partitions})"


def export_fragment(task):
    """One task: its range written to its folder as a fragment. Returns the
    fragment's path, the seconds it took, and the worker's peak memory so
    far in KiB."""
    started = time.monotonic()
    path = os.path.join(task.folder, f"part-{task.part:05d}-of-{task.partitions:05d}.xml")
    vornet.export(task.source, task.query, path, partition_column=task.key,
                  partitions=task.partitions, partition=task.part,
                  lower_bound=task.lower_bound, upper_bound=task.upper_bound)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    return path, time.monotonic() - started, peak


def export_through(client, arguments, started):
    """Runs the ranges as tasks of client's cluster, then assembles them;
    started is when the run began, for the summary."""
    submitted = time.monotonic()
    os.makedirs(arguments.folder, exist_ok=True)
    futures = [
        client.submit(export_fragment, Range(arguments, part), key=f"vornet-fragment-{part}",
                      pure=False)
        for part in range(1, arguments.partitions + 1)
    ]
    # The first task that fails raises its own exception here (vornet.Error
    # crosses the processes with its number and category); the others are
    # cancelled.
    try:
        fragments = client.gather(futures)
    except BaseException:
        client.cancel(futures)
        raise
    exported = time.monotonic()
    result = vornet.assemble([path for path, _, _ in fragments], arguments.output,
                             schema=arguments.schema)
    if not arguments.quiet:
        print(f"{len(fragments)} fragments, {result.rows} rows, {result.bytes} bytes; "
              f"cluster ready {submitted - started:.2f} s, tasks {exported - submitted:.2f} s "
              f"(the longest {max(seconds for _, seconds, _ in fragments):.2f} s), "
              f"assembly {time.monotonic() - exported:.2f} s; the largest worker peak "
              f"{max(peak for _, _, peak in fragments) / 1024:.0f} MiB", file=sys.stderr)
    if not arguments.keep_fragments:
        for path, _, _ in fragments:
            os.remove(path)
            os.remove(path + ".fragment")
    return result


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Export a query as one XML document through a Dask cluster: one task "
                    "per range of a key, each writing a fragment, then assembled.")
    parser.add_argument("source", help="the SOURCE, as vornet export takes it")
    parser.add_argument("query", help="the query; order it by the key for the single "
                                      "export's bytes")
    parser.add_argument("--key", required=True, help="the integer key column to split by")
    parser.add_argument("--partitions", type=int, required=True, help="the number of ranges")
    parser.add_argument("--lower-bound", help="the least key to split (read when not given)")
    parser.add_argument("--upper-bound", help="the greatest key to split (read when not given)")
    parser.add_argument("--folder", required=True,
                        help="where the tasks write the fragments, the same path on every "
                             "worker")
    parser.add_argument("-o", "--output", required=True, help="the document")
    parser.add_argument("--schema", help="where the document's XML Schema goes")
    parser.add_argument("--scheduler", help="a running cluster's scheduler address; without "
                                            "it a local cluster is started")
    parser.add_argument("--workers", type=int, default=4,
                        help="the local cluster's worker processes (default 4)")
    parser.add_argument("--keep-fragments", action="store_true",
                        help="leave the fragments and their sidecars in the folder")
    parser.add_argument("-q", "--quiet", action="store_true", help="print no summary")
    arguments = parser.parse_args(argv)
    if arguments.partitions < 1 or arguments.workers < 1:
        parser.error("--partitions and --workers are 1 or more")
    return arguments


def main(argv=None):
    arguments = parse_arguments(argv)
    started = time.monotonic()
    try:
        if arguments.scheduler:
            with Client(arguments.scheduler) as client:
                export_through(client, arguments, started)
        else:
            # Loopback only and no dashboard: nothing listens beyond this
            # machine, and nothing needs the network.
            with LocalCluster(n_workers=arguments.workers, threads_per_worker=1,
                              processes=True, host="127.0.0.1", dashboard_address=None) as cluster, \
                    Client(cluster) as client:
                export_through(client, arguments, started)
    except vornet.Error as error:
        print(f"dask_partitioned_export: error {error.number}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

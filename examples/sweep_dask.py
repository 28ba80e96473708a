"""A sweep over many materials spread over a Dask cluster: uranium of several enrichments, each
aged by several ages, each task one ostrel.Source; the results come back as one table.

Run from the repository root after the build, with Debian's interpreter (the one the module
is built for, with python3-distributed) and the build's module:

    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py       # a local cluster
    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py --scheduler tcp://host:8786
    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py --enrichments 0.2 0.7 3 20 90 --ages 1 10 30 --csv sweep.csv

With the module installed by pip, that environment's interpreter needs no PYTHONPATH. The
workers of a local cluster import the module as this process does; those of another cluster
need it installed where they run. Every worker loads the nuclear data once (the first task it
runs) and keeps it; a source holds nothing shared, so a worker may run several tasks at once in
its threads.
"""
import argparse
import csv
import importlib.util
import os
import sys

from dask.distributed import Client, LocalCluster

COLUMNS = ("enrichment", "age", "lines", "bremsstrahlung", "total", "u235_186keV",
           "pa234m_1001keV")


def strongest_line_near(lines, energy, width=0.5):
    """Intensity of the strongest line within width keV of energy (0 without one)."""
    near = abs(lines.energy - energy) <= width
    return float(lines.intensity[near].max()) if near.any() else 0.0


def source_term(enrichment, age):
    """One material: uranium with the given U-235 atom percent, aged by age years."""
    import ostrel  # imported where the task runs, in the worker

    source = ostrel.Source({"U235": enrichment, "U238": 100.0 - enrichment}, age=age)
    lines = source.lines()
    return {
        "enrichment": enrichment,
        "age": age,
        "lines": source.line_intensity(),
        "bremsstrahlung": source.brem_intensity(),
        "total": source.total_intensity(),
        "u235_186keV": strongest_line_near(lines, 185.7),
        "pa234m_1001keV": strongest_line_near(lines, 1001.0),
    }


def sweep(client, enrichments, ages):
    """Every (enrichment, age) pair as a task on the client's cluster; rows in sweep order."""
    pairs = [(enrichment, age) for enrichment in enrichments for age in ages]
    futures = client.map(source_term, [e for e, _ in pairs], [a for _, a in pairs], pure=True)
    return client.gather(futures)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=2, help="local cluster: processes")
    parser.add_argument("--threads", type=int, default=2, help="local cluster: threads each")
    parser.add_argument("--enrichments", type=float, nargs="+", default=[0.2, 0.72, 3.0, 20.0])
    parser.add_argument("--ages", type=float, nargs="+", default=[1.0, 10.0, 30.0])
    parser.add_argument("--csv", help="write the table to this file instead of the screen")
    args = parser.parse_args(argv)
    # Every task would fail on the workers without it: say so once, before a cluster starts.
    if importlib.util.find_spec("ostrel") is None:
        sys.exit("sweep_dask.py: the ostrel module cannot be imported; run it with "
                 "PYTHONPATH=build/python (the build's module) or the interpreter it was "
                 "installed for")

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=args.threads,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        rows = sweep(client, args.enrichments, args.ages)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    if not args.csv:
        write_table(sys.stdout, rows)
        return
    # Written whole to a temporary file beside the table, then renamed over it.
    partial = args.csv + ".partial"
    with open(partial, "w", newline="") as out:
        write_table(out, rows)
    os.replace(partial, args.csv)


def write_table(out, rows):
    writer = csv.DictWriter(out, fieldnames=COLUMNS)
    writer.writeheader()
    for row in rows:
        writer.writerow({key: repr(value) for key, value in row.items()})


if __name__ == "__main__":
    main()

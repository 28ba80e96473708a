"""A sweep over many materials spread over a Dask cluster: uranium of several enrichments, each
aged by several ages, each task one ostrel.Source; the results come back as one table. With
--activities-only each task ages a batch of materials with ostrel.age_many instead, and the
table holds their activities alone: a source computes its lines only when asked for them, so
activities never pay for the line table.

Run from the repository root after the build, with Debian's interpreter (the one the module
is built for, with python3-distributed) and the build's module:

    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py       # a local cluster
    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py --scheduler tcp://host:8786
    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py --enrichments 0.2 0.7 3 20 90 --ages 1 10 30 --csv sweep.csv
    PYTHONPATH=build/python /usr/bin/python3 examples/sweep_dask.py --activities-only --batch 50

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

COLUMNS = ("enrichment", "age", "activity", "lines", "bremsstrahlung", "total", "u235_186keV",
           "pa234m_1001keV")
ACTIVITY_COLUMNS = ("enrichment", "age", "activity", "pa234m_activity")


def strongest_line_near(lines, energy, width=0.5):
    """Intensity of the strongest line within width keV of energy (0 without one)."""
    near = abs(lines.energy - energy) <= width
    return float(lines.intensity[near].max()) if near.any() else 0.0


def uranium(enrichment):
    """Uranium with the given U-235 atom percent."""
    return {"U235": enrichment, "U238": 100.0 - enrichment}


def source_term(enrichment, age):
    """One material: uranium with the given U-235 atom percent, aged by age years."""
    import ostrel  # imported where the task runs, in the worker

    source = ostrel.Source(uranium(enrichment), age=age)
    lines = source.lines()
    return {
        "enrichment": enrichment,
        "age": age,
        "activity": source.total_activity(),
        "lines": source.line_intensity(),
        "bremsstrahlung": source.brem_intensity(),
        "total": source.total_intensity(),
        "u235_186keV": strongest_line_near(lines, 185.7),
        "pa234m_1001keV": strongest_line_near(lines, 1001.0),
    }


def activities(pairs):
    """Materials of (enrichment, age) pairs aged in one call: a row of activities (Bq per gram
    of the input) each, the numbers a Source of each gives."""
    import ostrel

    aged = ostrel.age_many([uranium(enrichment) for enrichment, _ in pairs],
                           [age for _, age in pairs])
    pa234m = aged.nuclides.index("Pa-234m")
    rows = []
    for place, (enrichment, age) in enumerate(pairs):
        # Summed in nuclide order, as Source.total_activity sums them.
        total = 0.0
        for activity in aged.activities[place]:
            total += float(activity)
        rows.append({"enrichment": enrichment, "age": age, "activity": total,
                     "pa234m_activity": float(aged.activities[place, pa234m])})
    return rows


def sweep(client, enrichments, ages, activities_only=False, batch=50):
    """Every (enrichment, age) pair as a task on the client's cluster (with activities_only,
    batches of pairs as tasks); rows in sweep order."""
    pairs = [(enrichment, age) for enrichment in enrichments for age in ages]
    if activities_only:
        batches = [pairs[k:k + batch] for k in range(0, len(pairs), batch)]
        return [row for rows in client.gather(client.map(activities, batches, pure=True))
                for row in rows]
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
    parser.add_argument("--activities-only", action="store_true",
                        help="the activities alone, batches of materials per task")
    parser.add_argument("--batch", type=int, default=50,
                        help="with --activities-only: materials per task")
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
        rows = sweep(client, args.enrichments, args.ages, args.activities_only, args.batch)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    columns = ACTIVITY_COLUMNS if args.activities_only else COLUMNS
    if not args.csv:
        write_table(sys.stdout, rows, columns)
        return
    # Written whole to a temporary file beside the table, then renamed over it.
    partial = args.csv + ".partial"
    with open(partial, "w", newline="") as out:
        write_table(out, rows, columns)
    os.replace(partial, args.csv)


def write_table(out, rows, columns=COLUMNS):
    writer = csv.DictWriter(out, fieldnames=columns)
    writer.writeheader()
    for row in rows:
        writer.writerow({key: repr(value) for key, value in row.items()})


if __name__ == "__main__":
    main()

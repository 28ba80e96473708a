#!/usr/bin/env python3
"""Throughput of many materials side by side with radioactivedecay, through Python on worker
processes, in one run.

Each material is a dozen nuclides drawn from actinides and fission products both programs know,
at random shares, with an age of its own (1 to 100 years, log-uniform); the same materials go to
both programs (a fixed seed). A pool of --workers processes runs them in chunks of --chunk:
  radioactivedecay:    Inventory(shares, "num").decay(age, "y").activities("Bq"), a material
                       at a time
  ostrel activities:   age_many(chunk's shares, chunk's ages): each material aged as a Source
                       ages it, a chunk in one call
  ostrel Source:       Source(shares, age=age).activities(), a material at a time (its lines
                       are not computed: a source computes them when first asked)
  ostrel lines:        Source(shares, age=age) with its activities and its whole line table
                       (lines()), on the first --line-materials materials
Printed: materials per second (all workers) and per second per core for each, the minimum and
median wall time of --runs runs, the machine's load, and the ratios of throughput
  activities:  ostrel activities / radioactivedecay   (goal: at least 30)
  Source:      ostrel Source / radioactivedecay
  line table:  ostrel lines / radioactivedecay        (goal: at least 5)
Pin it to as many cores as workers, with Debian's Python and the build's module:
  PYTHONPATH=build/python taskset -c 2-5 /usr/bin/python3 bench/materials_vs_peer.py
The peer is looked for in ../shared/peers/radioactivedecay beside the repository unless --peer
names its directory. A module without age_many (an older build) is measured by its Source
alone.
"""
import argparse
import multiprocessing
import os
import pathlib
import random
import statistics
import sys
import time

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent
ACTINIDES = ("U-234", "U-235", "U-236", "U-238", "Np-237", "Pu-238", "Pu-239", "Pu-240",
             "Pu-241", "Pu-242", "Am-241", "Am-243", "Cm-244", "Th-232", "Ra-226")
FISSION_PRODUCTS = ("Cs-137", "Cs-134", "Sr-90", "Y-90", "Co-60", "Eu-152", "Eu-154",
                    "Eu-155", "Kr-85", "Tc-99", "I-129", "Sm-151", "Ru-106", "Ce-144",
                    "Pm-147", "Sb-125", "Nb-94", "Zr-93", "Se-79", "Sn-126")
NUCLIDES_PER_MATERIAL = 12


def materials(count, seed):
    """[(shares {peer name: share}, age in years)], the same for every run."""
    chooser = random.Random(seed)
    pool = ACTINIDES + FISSION_PRODUCTS
    made = []
    for _ in range(count):
        names = chooser.sample(pool, NUCLIDES_PER_MATERIAL)
        shares = {name: chooser.random() for name in names}
        total = sum(shares.values())
        made.append(({name: share / total for name, share in shares.items()},
                     10.0 ** chooser.uniform(0.0, 2.0)))
    return made


def peer_chunk(chunk):
    import radioactivedecay as rd
    for shares, age in chunk:
        rd.Inventory(shares, "num").decay(age, "y").activities("Bq")
    return len(chunk)


def percent(shares):
    """The shares in atom percent, under ostrel's names."""
    return {name.replace("-", ""): 100.0 * share for name, share in shares.items()}


def engine_chunk(arguments):
    lines, chunk = arguments
    import ostrel
    for shares, age in chunk:
        source = ostrel.Source(percent(shares), age=age)
        source.activities()
        if lines:
            source.lines()
    return len(chunk)


def batch_chunk(chunk):
    import ostrel
    aged = ostrel.age_many([percent(shares) for shares, _ in chunk], [age for _, age in chunk])
    return len(aged.activities)


def has_batch():
    import ostrel
    return hasattr(ostrel, "age_many")


def warm(_):
    """Imports both programs and loads their data in the worker, outside the timing."""
    engine_chunk((True, materials(2, 1)))
    if has_batch():
        batch_chunk(materials(2, 1))
    peer_chunk(materials(2, 1))
    return os.getpid()


def timed(pool, function, chunks):
    start = time.perf_counter()
    done = sum(pool.map(function, chunks))
    return done, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--peer", default=str(REPOSITORY.parent / "shared" / "peers" /
                                              "radioactivedecay"))
    parser.add_argument("--materials", type=int, default=10000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--chunk", type=int, default=50)
    parser.add_argument("--line-materials", type=int, default=None,
                        help="materials of the line-table runs (default: all of them)")
    options = parser.parse_args()
    sys.path.insert(0, options.peer)
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [options.peer] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

    work = materials(options.materials, 2027)
    line_work = work[:options.line_materials or len(work)]

    def chunked(items):
        return [items[k:k + options.chunk] for k in range(0, len(items), options.chunk)]

    chunks, line_chunks = chunked(work), chunked(line_work)
    counts = {"radioactivedecay": len(work), "ostrel activities": len(work),
              "ostrel Source": len(work), "ostrel lines": len(line_work)}
    load = os.getloadavg()
    times = {label: [] for label in counts}
    with multiprocessing.get_context("spawn").Pool(options.workers) as pool:
        pool.map(warm, range(options.workers), chunksize=1)
        batch = pool.apply(has_batch)
        if not batch:
            del counts["ostrel activities"], times["ostrel activities"]
        for _ in range(options.runs):
            times["radioactivedecay"].append(timed(pool, peer_chunk, chunks)[1])
            if batch:
                times["ostrel activities"].append(timed(pool, batch_chunk, chunks)[1])
            times["ostrel Source"].append(
                timed(pool, engine_chunk, [(False, c) for c in chunks])[1])
            times["ostrel lines"].append(
                timed(pool, engine_chunk, [(True, c) for c in line_chunks])[1])
    load_after = os.getloadavg()

    print(f"{options.materials} materials of {NUCLIDES_PER_MATERIAL} nuclides "
          f"({len(line_work)} with lines), {options.workers} worker processes, "
          f"{options.runs} runs")
    print(f"load average: {load[0]:.2f} before, {load_after[0]:.2f} after "
          f"({os.cpu_count()} processors)")
    # Throughput per core: materials per second of all workers over the workers.
    rates = {label: [counts[label] / value / options.workers for value in values]
             for label, values in times.items()}
    for label, values in times.items():
        print(f"{label:<20} wall min {min(values):8.2f} s  median {statistics.median(values):8.2f}"
              f" s  {statistics.median(rates[label]):9.1f} materials/s per core"
              f" (best {max(rates[label]):.1f})")

    def ratio(label, engine, goal):
        if engine not in rates:
            return
        peer = rates["radioactivedecay"]
        print(f"{label:<20} min {min(rates[engine]) / min(peer):7.3g}  median "
              f"{statistics.median(rates[engine]) / statistics.median(peer):7.3g}  goal {goal}")

    ratio("activities", "ostrel activities", ">= 30")
    ratio("Source", "ostrel Source", "")
    ratio("line table", "ostrel lines", ">= 5")
    return 0


if __name__ == "__main__":
    sys.exit(main())

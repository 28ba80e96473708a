#!/usr/bin/env python3
"""Throughput of many materials side by side with radioactivedecay, through Python on worker
processes, in one run.

Each material is a dozen nuclides drawn from actinides and fission products both programs know,
at random shares, with an age of its own (1 to 100 years, log-uniform); the same materials go to
both programs (a fixed seed). A pool of --workers processes runs them in chunks:
  radioactivedecay:  Inventory(shares, "num").decay(age, "y").activities("Bq")
  ostrel activities: Source(shares, age=age).activities()
  ostrel lines:      Source(shares, age=age) with its activities and its line table
Printed: materials per second (all workers) and per second per core for each, the minimum and
median wall time of --runs runs, the machine's load, and the ratios
  activities:  ostrel activities / radioactivedecay   (goal: at least 30)
  line table:  ostrel lines / radioactivedecay        (goal: at least 5)
Pin it to as many cores as workers, with Debian's Python and the build's module:
  PYTHONPATH=build/python taskset -c 2-5 /usr/bin/python3 bench/materials_vs_peer.py
The peer is looked for in ../shared/peers/radioactivedecay beside the repository unless --peer
names its directory.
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


def engine_chunk(arguments):
    lines, chunk = arguments
    import ostrel
    for shares, age in chunk:
        source = ostrel.Source({name.replace("-", ""): 100.0 * share
                                for name, share in shares.items()}, age=age)
        source.activities()
        if lines:
            source.lines()
    return len(chunk)


def warm(_):
    """Imports both programs and loads their data in the worker, outside the timing."""
    engine_chunk((True, materials(2, 1)))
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
    options = parser.parse_args()
    sys.path.insert(0, options.peer)
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [options.peer] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

    work = materials(options.materials, 2027)
    chunks = [work[k:k + options.chunk] for k in range(0, len(work), options.chunk)]
    load = os.getloadavg()
    times = {"radioactivedecay": [], "ostrel activities": [], "ostrel lines": []}
    with multiprocessing.get_context("spawn").Pool(options.workers) as pool:
        pool.map(warm, range(options.workers), chunksize=1)
        for _ in range(options.runs):
            times["radioactivedecay"].append(timed(pool, peer_chunk, chunks)[1])
            times["ostrel activities"].append(
                timed(pool, engine_chunk, [(False, c) for c in chunks])[1])
            times["ostrel lines"].append(
                timed(pool, engine_chunk, [(True, c) for c in chunks])[1])
    load_after = os.getloadavg()

    print(f"{options.materials} materials of {NUCLIDES_PER_MATERIAL} nuclides, "
          f"{options.workers} worker processes, {options.runs} runs")
    print(f"load average: {load[0]:.2f} before, {load_after[0]:.2f} after "
          f"({os.cpu_count()} processors)")
    for label, values in times.items():
        best = options.materials / min(values)
        typical = options.materials / statistics.median(values)
        print(f"{label:<20} wall min {min(values):8.2f} s  median {statistics.median(values):8.2f}"
              f" s  {typical:9.1f} materials/s  {typical / options.workers:9.1f} per core"
              f" (best {best / options.workers:.1f})")

    def ratio(label, engine, goal):
        peer = times["radioactivedecay"]
        print(f"{label:<20} min {min(peer) / min(times[engine]):7.3g}  median "
              f"{statistics.median(peer) / statistics.median(times[engine]):7.3g}  goal {goal}")

    ratio("activities", "ostrel activities", ">= 30")
    ratio("line table", "ostrel lines", ">= 5")
    return 0


if __name__ == "__main__":
    sys.exit(main())

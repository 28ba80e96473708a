#!/usr/bin/env python3
"""Aging speed side by side with radioactivedecay, on the same inventory, in one run.

The inventory is every nuclide the bundled data directory shares with radioactivedecay's
default data (about 1,500), at equal shares. radioactivedecay ages it with Inventory.decay; the
engine, in bench_aging_series, ages it once as a new input (FirstAge, and FirstAgeNewComputer
on a new computer), once as the first aging of a process, the records it reaches read from the
data directory (FirstAgeOfAProcess), again at a new age (FurtherAge) and at a series of 100 ages
(Series).
Printed: the minimum and median of several runs of each, and the ratios
  first age:    radioactivedecay's decay / FirstAge              (goal: at least 50)
  new computer: radioactivedecay's decay / FirstAgeNewComputer   (goal: at least 50)
  new process:  radioactivedecay's decay / FirstAgeOfAProcess    (goal: at least 15)
  further age:  radioactivedecay's decay / FurtherAge            (goal: at least 300)
  series:       Series / FirstAge                                (goal: at most 10)
with the machine's load average. Pin it to one core, with Debian's Python (which has numpy):
  taskset -c 2 /usr/bin/python3 bench/aging_vs_peer.py --bench build/bench/bench_aging_series
The peer is looked for in ../shared/peers/radioactivedecay beside the repository unless --peer
names its directory.
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent
AGE_YEARS = 10.0


def import_peer(peer):
    sys.path.insert(0, str(peer))
    import radioactivedecay
    return radioactivedecay


def peer_times(rd, names, runs):
    """Seconds of Inventory.decay per aging, one per run (each the best of three calls)."""
    inventory = rd.Inventory({name: 1.0 / len(names) for name in names}, "num")
    times = []
    for run in range(runs):
        best = float("inf")
        for call in range(3):
            start = time.perf_counter()
            inventory.decay(AGE_YEARS + run + call / 10.0, "y")
            best = min(best, time.perf_counter() - start)
        times.append(best)
    return times


def engine_times(bench, names, runs):
    """{benchmark: [seconds per iteration of each repetition]} of bench_aging_series."""
    with tempfile.TemporaryDirectory() as work:
        inventory = pathlib.Path(work) / "inventory.txt"
        inventory.write_text("\n".join(names) + "\n")
        env = dict(os.environ, OSTREL_BENCH_INVENTORY=str(inventory))
        completed = subprocess.run(
            [str(bench), "--benchmark_format=json", f"--benchmark_repetitions={runs}"],
            env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    result = {}
    for entry in json.loads(completed.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        result.setdefault(entry["run_name"], []).append(
            entry["real_time"] * scale[entry["time_unit"]])
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", required=True, help="the bench_aging_series program")
    parser.add_argument("--peer", default=str(REPOSITORY.parent / "shared" / "peers" /
                                              "radioactivedecay"))
    parser.add_argument("--runs", type=int, default=7)
    options = parser.parse_args()

    rd = import_peer(options.peer)
    names = list(rd.DEFAULTDATA.nuclides)
    load = os.getloadavg()
    engine = engine_times(options.bench, names, options.runs)
    peer = peer_times(rd, names, options.runs)
    load_after = os.getloadavg()

    def line(label, values):
        print(f"{label:<34} min {min(values) * 1e3:9.3f} ms  median "
              f"{statistics.median(values) * 1e3:9.3f} ms")

    print(f"inventory: {len(names)} radioactivedecay names (the engine keeps those the bundled "
          f"data holds); age {AGE_YEARS} years; {options.runs} runs")
    print(f"load average: {load[0]:.2f} before, {load_after[0]:.2f} after "
          f"({os.cpu_count()} processors)")
    line("radioactivedecay Inventory.decay", peer)
    for name in ("FirstAge", "FirstAgeNewComputer", "FirstAgeOfAProcess", "FurtherAge", "Series"):
        line(f"engine {name}", engine[name])

    def ratio(label, numerator, denominator, goal):
        # min / min and median / median: the least disturbed runs, and the typical ones.
        best = min(numerator) / min(denominator)
        typical = statistics.median(numerator) / statistics.median(denominator)
        print(f"{label:<34} min {best:9.1f}     median {typical:9.1f}     goal {goal}")

    ratio("first age: peer / FirstAge", peer, engine["FirstAge"], ">= 50")
    ratio("new computer: peer / FirstAgeNew", peer, engine["FirstAgeNewComputer"], ">= 50")
    ratio("new process: peer / FirstAgeOfAPr", peer, engine["FirstAgeOfAProcess"], ">= 15")
    ratio("further age: peer / FurtherAge", peer, engine["FurtherAge"], ">= 300")
    ratio("series: Series / FirstAge", engine["Series"], engine["FirstAge"], "<= 10")
    return 0


if __name__ == "__main__":
    sys.exit(main())

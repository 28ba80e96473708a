#!/usr/bin/env python3
"""Loading what a problem needs, measured as ratios within one run (min and median of several
rounds, every command pinned to one core with taskset):

  run ratio      ostrel on examples/cs137.cfg  /  cat DATA/* > /dev/null
  library ratio  the whole library read on demand (every record asked for)
                 /  the whole directory read at once, as before loading on demand (bench_load)

  loading_ratio.py --build BUILD [--rounds 9] [--cpu 2]

BUILD is a build directory configured with -DOSTREL_BUILD_BENCH=ON (for bench_load); the data
directory is the repository's data/. Nothing is read from standard input.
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

SOURCE = pathlib.Path(__file__).resolve().parents[1]


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   **kwargs)
    return time.perf_counter() - start


def summary(values):
    return f"min {min(values):.3f}, median {statistics.median(values):.3f}"


def run_ratios(build, cpu, rounds):
    data = SOURCE / "data"
    ostrel = build / "app" / "ostrel"
    example = SOURCE / "examples" / "cs137.cfg"
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env["OSTREL_DATA"] = str(data)
    pin = ["taskset", "-c", str(cpu)]
    cats, runs, ratios = [], [], []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(rounds):
            cat = timed(pin + ["sh", "-c", 'cat "$0"/* > /dev/null', str(data)])
            run = timed(pin + [str(ostrel), "-q", str(example)], cwd=work, env=env)
            cats.append(cat * 1000)
            runs.append(run * 1000)
            ratios.append(run / cat)
    print(f"cat data/*:            ms {summary(cats)}")
    print(f"ostrel cs137.cfg:      ms {summary(runs)}")
    print(f"run ratio:             {summary(ratios)}   (goal: at most 0.3)")


def library_ratios(build, cpu, rounds):
    bench = build / "bench" / "bench_load"
    if not bench.exists():
        print("library ratio: skipped, bench_load not built (-DOSTREL_BUILD_BENCH=ON)")
        return
    ratios, wholes, lazies = [], [], []
    for _ in range(rounds):
        output = subprocess.run(
            ["taskset", "-c", str(cpu), str(bench), "--benchmark_format=json",
             "--benchmark_filter=BM_LoadWholeRead|BM_LoadOnDemandEverything"],
            check=True, stdin=subprocess.DEVNULL, capture_output=True, text=True).stdout
        times = {entry["name"]: entry["real_time"] for entry in json.loads(output)["benchmarks"]}
        whole = times["BM_LoadWholeRead"]
        lazy = times["BM_LoadOnDemandEverything"]
        wholes.append(whole)
        lazies.append(lazy)
        ratios.append(lazy / whole)
    print(f"whole read at once:    ms {summary(wholes)}")
    print(f"whole read on demand:  ms {summary(lazies)}")
    print(f"library ratio:         {summary(ratios)}   (goal: at most 0.5)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cpu", type=int, default=2)
    options = parser.parse_args()
    print(f"load average: {' '.join(f'{v:.2f}' for v in os.getloadavg())}; "
          f"{options.rounds} rounds on core {options.cpu}")
    run_ratios(options.build.resolve(), options.cpu, options.rounds)
    library_ratios(options.build.resolve(), options.cpu, max(3, options.rounds // 3))
    return 0


if __name__ == "__main__":
    sys.exit(main())

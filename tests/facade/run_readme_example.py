#!/usr/bin/env python3
"""Runs the README's library example (examples/cmake_consumer/main.cpp, built against this tree)
on the small fixture library, whole and with Co-60's decay data file cut short: the damaged
library must end the example with the library's reason and status 1, never with an uncaught
exception, and the library itself must print nothing.

Usage: run_readme_example.py --example PROGRAM --fixtures DIR
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

NO_DATA = "the problem did not run: no data for Co-60 in the loaded library\n"


def run(example, data, work):
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env["OSTREL_LEGACYDATA"] = str(data)
    return subprocess.run([example], cwd=work, env=env, capture_output=True, text=True,
                          timeout=120)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--example", required=True)
    parser.add_argument("--fixtures", type=pathlib.Path, required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as root:
        data = pathlib.Path(root) / "data"
        shutil.copytree(args.fixtures / "mini", data)
        whole = run(args.example, data, root)
        if whole.returncode != 0 or "Co-60 " not in whole.stdout or whole.stderr:
            failures.append(f"intact data: status {whole.returncode}\n{whole.stdout}{whole.stderr}")
        cobalt = data / "CO60.GAM"
        cobalt.write_bytes(cobalt.read_bytes()[:26])
        damaged = run(args.example, data, root)
        # The file's diagnostic (handed back, shown by the example), then the refusal.
        said = str(cobalt) + ": the decay data of Co-60 cannot be read"
        if damaged.returncode != 1:
            failures.append(f"damaged data: status {damaged.returncode}, expected 1")
        if not damaged.stderr.startswith(said) or not damaged.stderr.endswith(NO_DATA):
            failures.append(f"damaged data: error stream {damaged.stderr!r}")
        if damaged.stderr.count("\n") != 2:
            failures.append(f"damaged data: more than the two messages {damaged.stderr!r}")
    if failures:
        sys.exit("\n".join(failures))
    print("the README example runs on intact data and refuses damaged data with its reason")


if __name__ == "__main__":
    main()

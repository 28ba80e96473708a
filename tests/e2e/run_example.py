#!/usr/bin/env python3
"""Runs one file of examples/ on the bundled data directory and checks that the run succeeds.

The numbers depend on the bundled data, so nothing is compared with goldens: the run must end
with status 0, write nothing on the error stream, and leave output.def and output.lin (and,
when the example asks for decks, output.mci and output.zek) in its working directory; an
output.mci must pass mcnp_deck_check (read as MCNP reads it). A file
ending in .txt is piped to standard input (an interactive run); any other is named as the
configuration file.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import mcnp_deck_check


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ostrel", required=True)
    parser.add_argument("--source", required=True, help="the repository root")
    parser.add_argument("--example", required=True)
    parser.add_argument("--decks", action="store_true", help="the example writes decks")
    options = parser.parse_args()

    source = pathlib.Path(options.source).resolve()
    example = pathlib.Path(options.example).resolve()
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({"OSTREL_DATA": str(source / "data"), "OSTREL_HOME": str(source),
                "TZ": "UTC", "LC_ALL": "C"})
    work = pathlib.Path(tempfile.mkdtemp(prefix="ostrel-example-"))
    try:
        if example.suffix == ".txt":
            completed = subprocess.run([options.ostrel], input=example.read_bytes(), cwd=work,
                                       env=env, capture_output=True, timeout=300)
        else:
            completed = subprocess.run([options.ostrel, str(example)], stdin=subprocess.DEVNULL,
                                       cwd=work, env=env, capture_output=True, timeout=300)
        expected = ["output.def", "output.lin"]
        if options.decks:
            expected += ["output.mci", "output.zek"]
        problems = []
        if completed.returncode != 0:
            problems.append(f"exit status {completed.returncode}")
        if completed.stderr:
            problems.append("error stream:\n" + completed.stderr.decode("latin-1"))
        problems += [f"{name} not written" for name in expected if not (work / name).is_file()]
        deck = work / "output.mci"
        if deck.is_file():
            problems += [f"output.mci as MCNP reads it: {problem}"
                         for problem in mcnp_deck_check.check(deck.read_text("latin-1"))]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if problems:
        print(f"example {example.name}: FAILED")
        print("\n".join(problems))
        return 1
    print(f"example {example.name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

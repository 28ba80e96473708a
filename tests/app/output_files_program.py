#!/usr/bin/env python3
"""Runs the real ostrel program where its output files are at risk and checks that every file
it leaves is whole: killed part-way (SIGTERM, SIGINT), two runs in one directory at once, a
planted symbolic link. A run that does not complete leaves the previous files exactly as they
were and no temporary file beside them.

  output_files_program.py --list                      the case names
  output_files_program.py --ostrel PROG --case NAME   runs one case

The problem ages the bundled data (data/) and writes decks of many bins, so a run takes long
enough to be killed while it computes and while it writes.
"""

import argparse
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = pathlib.Path(__file__).resolve().parents[2]
OUTPUTS = ("output.def", "output.lin", "output.mci", "output.zek")
DATE_LINE = re.compile(rb"Ostrel Run: [^\n]*")
TIMEOUT_SECONDS = 120


def problem(bins):
    """U-238 and Th-232 a billion years old, decks with `bins` equal gamma bins."""
    return f"U238 50 Th232 50\nage 1e9\ny\n3\n{bins}\n10\n3000\n1\n\n1\n"


def environment():
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({"OSTREL_LEGACYDATA": str(SOURCE / "data"), "OSTREL_HOME": str(SOURCE),
                "LC_ALL": "C"})
    return env


def start(ostrel, work, config):
    (work / config[0]).write_text(config[1])
    return subprocess.Popen([ostrel, "-q", config[0]], cwd=work, env=environment(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def outputs(work):
    """The output files with the run's date masked."""
    return {name: DATE_LINE.sub(b"Ostrel Run: <date>", (work / name).read_bytes())
            for name in OUTPUTS if (work / name).exists()}


def reference(ostrel, root, config):
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    run = start(ostrel, work, config)
    _, err = run.communicate(timeout=TIMEOUT_SECONDS)
    if run.returncode != 0:
        raise RuntimeError(f"the reference run failed: {err.decode('latin-1')}")
    return outputs(work)


def plant_previous(work):
    for name in OUTPUTS:
        (work / name).write_bytes(f"{name} of a previous run\n".encode())
    return outputs(work)


def stray_files(work, inputs):
    return sorted(path.name for path in work.iterdir()
                  if path.name not in inputs and path.name not in OUTPUTS)


def killed_part_way(ostrel, root):
    """Runs killed after delays spread over a whole run: each either completed (the new files,
    whole) or left the previous files; never a temporary file."""
    config = ("run.cfg", problem(200000))
    expected = reference(ostrel, root, config)
    began = time.monotonic()
    reference(ostrel, root, config)
    duration = time.monotonic() - began
    failures = []
    killed = 0
    for step in range(12):
        work = pathlib.Path(tempfile.mkdtemp(dir=root))
        previous = plant_previous(work)
        run = start(ostrel, work, config)
        time.sleep(duration * (step + 0.5) / 12)
        sent = signal.SIGINT if step % 2 else signal.SIGTERM
        run.send_signal(sent)
        run.communicate(timeout=TIMEOUT_SECONDS)
        left = outputs(work)
        if run.returncode == -sent:
            killed += 1
            # A signal that arrives while the files are renamed waits until all are in place
            # and then ends the run: its files are then the new ones, whole.
            if left != previous and left != expected:
                failures.append(f"step {step}: killed, and the files are neither the previous "
                                f"nor the new ones")
        elif run.returncode != 0 or left != expected:
            failures.append(f"step {step}: status {run.returncode}, files whole: "
                            f"{left == expected}")
        strays = stray_files(work, {"run.cfg"})
        if strays:
            failures.append(f"step {step}: left {strays}")
    if killed == 0:
        failures.append("no run was killed: the runs end too soon for this test")
    return failures


def two_runs_at_once(ostrel, root):
    """Two different problems in one directory at the same time: every file is whole, one
    run's or the other's, never a mixture of both."""
    first = ("first.cfg", problem(200000))
    second = ("second.cfg", problem(150000))
    expected = [reference(ostrel, root, first), reference(ostrel, root, second)]
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    runs = [start(ostrel, work, first), start(ostrel, work, second)]
    failures = []
    for run in runs:
        run.communicate(timeout=TIMEOUT_SECONDS)
        if run.returncode != 0:
            failures.append(f"a run ended with status {run.returncode}")
    for name, content in outputs(work).items():
        if content not in (expected[0].get(name), expected[1].get(name)):
            failures.append(f"{name} is neither run's file")
    strays = stray_files(work, {"first.cfg", "second.cfg"})
    if strays:
        failures.append(f"left {strays}")
    return failures


def planted_link(ostrel, root):
    """output.lin planted as a link to a file elsewhere: the link is replaced, the file it
    points to is left alone."""
    config = ("run.cfg", problem(100))
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    precious = pathlib.Path(tempfile.mkdtemp(dir=root)) / "precious"
    precious.write_text("precious\n")
    (work / "output.lin").symlink_to(precious)
    run = start(ostrel, work, config)
    run.communicate(timeout=TIMEOUT_SECONDS)
    failures = []
    if run.returncode != 0:
        failures.append(f"status {run.returncode}")
    if (work / "output.lin").is_symlink():
        failures.append("output.lin is still the link")
    if precious.read_text() != "precious\n":
        failures.append("the link's target was overwritten")
    return failures


CASES = {"killed_part_way": killed_part_way, "two_runs_at_once": two_runs_at_once,
         "planted_link": planted_link}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--ostrel", help="path of the ostrel program")
    parser.add_argument("--case", help="the case to run")
    options = parser.parse_args()
    if options.list:
        print(";".join(CASES))
        return 0
    if not options.ostrel or options.case not in CASES:
        parser.error("--ostrel and a known --case are needed")
    root = pathlib.Path(tempfile.mkdtemp(prefix="ostrel-output-files-"))
    try:
        failures = CASES[options.case](str(pathlib.Path(options.ostrel).resolve()), root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"case {options.case}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

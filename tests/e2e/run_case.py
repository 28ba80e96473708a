#!/usr/bin/env python3
"""Runs the ostrel program on one end-to-end case and compares everything it produced with the
case's golden files.

A case is a directory under cases/:

  args        the command-line arguments, one per line (missing or empty: none)
  stdin       piped to the program's standard input (missing: an empty input)
  env         optional environment changes, one per line: NAME=value sets, -NAME unsets; the
              value may name @DATA@ (the fixture data directory), @HOME@ (the fixture
              distribution directory), @FIXTURES@ and @WORK@ (the working directory)
  input/      files and directories copied into the working directory before the run
  replay      optional marker: the run's output.def, given back as the configuration file in a
              fresh working directory, must reproduce the same output files
  expected/   the golden files: status (the exit status), stdout, stderr, and every file the
              run leaves in the working directory besides the inputs

An output.mci must moreover pass mcnp_deck_check (read as MCNP reads its data block).

The program runs in a fresh temporary working directory with OSTREL_DATA pointing at the
fixture data directory, OSTREL_HOME at the fixture distribution directory (whose lib/ holds
the default bin and line files), TZ=UTC and the C locale. Before comparing, the date of every
"Ostrel Run: " line is masked and the fixture and working directory paths are replaced by
their @NAME@ placeholders, so the goldens do not depend on the machine or the clock.

Regenerating goldens: run with --update (or set OSTREL_UPDATE_GOLDENS=1 for the ctest run);
the expected/ directory is rewritten from the run. Review every changed golden by hand.
"""

import argparse
import difflib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import mcnp_deck_check

OUTPUT_FILES = ("output.def", "output.lin", "output.mci", "output.zek")
DATE_LINE = re.compile(r"^(.*?Ostrel Run: ).*$", re.MULTILINE)
TIMEOUT_SECONDS = 120


def read_lines(path):
    if not path.exists():
        return []
    return [line for line in path.read_text().split("\n") if line != ""]


def build_environment(case, fixtures, work):
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({
        "OSTREL_DATA": str(fixtures / "data"),
        "OSTREL_HOME": str(fixtures / "home"),
        "TZ": "UTC",
        "LC_ALL": "C",
    })
    places = {"@DATA@": str(fixtures / "data"), "@HOME@": str(fixtures / "home"),
              "@FIXTURES@": str(fixtures), "@WORK@": str(work)}
    for line in read_lines(case / "env"):
        if line.startswith("-"):
            env.pop(line[1:], None)
            continue
        name, _, value = line.partition("=")
        for placeholder, path in places.items():
            value = value.replace(placeholder, path)
        env[name] = value
    return env, places


def mask(text, places):
    text = DATE_LINE.sub(lambda match: match.group(1) + "<date>", text)
    # Longest paths first, so the working directory is not masked as part of another path.
    for placeholder, path in sorted(places.items(), key=lambda item: -len(item[1])):
        text = text.replace(path, placeholder)
    return text


def run_ostrel(ostrel, args, stdin_bytes, env, work):
    completed = subprocess.run([ostrel] + args, input=stdin_bytes, cwd=work, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=TIMEOUT_SECONDS)
    return completed


def collect_outputs(work, inputs, places, completed):
    """Everything the run produced: its streams, its status and its new files (masked)."""
    produced = {
        "status": f"{completed.returncode}\n",
        "stdout": mask(completed.stdout.decode("latin-1"), places),
        "stderr": mask(completed.stderr.decode("latin-1"), places),
    }
    for path in sorted(work.iterdir()):
        if path.name in inputs or not path.is_file():
            continue
        produced[path.name] = mask(path.read_bytes().decode("latin-1"), places)
    return produced


def compare(expected_dir, produced):
    failures = []
    expected_names = {p.name for p in expected_dir.iterdir()} if expected_dir.exists() else set()
    for name in sorted(expected_names | set(produced)):
        if name not in produced:
            failures.append(f"{name}: expected but not produced")
            continue
        if name not in expected_names:
            failures.append(f"{name}: produced but not expected")
            continue
        want = (expected_dir / name).read_bytes().decode("latin-1")
        if want != produced[name]:
            diff = difflib.unified_diff(want.splitlines(True), produced[name].splitlines(True),
                                        f"expected/{name}", f"produced/{name}")
            failures.append(f"{name}: differs\n" + "".join(list(diff)[:80]))
    return failures


def write_goldens(expected_dir, produced):
    if expected_dir.exists():
        shutil.rmtree(expected_dir)
    expected_dir.mkdir(parents=True)
    for name, content in produced.items():
        (expected_dir / name).write_bytes(content.encode("latin-1"))


def prepare_work(case, root):
    work = pathlib.Path(tempfile.mkdtemp(prefix="ostrel-e2e-", dir=root))
    inputs = set()
    source = case / "input"
    if source.exists():
        for item in source.iterdir():
            inputs.add(item.name)
            if item.is_dir():
                shutil.copytree(item, work / item.name)
            else:
                shutil.copy(item, work / item.name)
    return work, inputs


def replay(ostrel, case, fixtures, root, first):
    """Runs output.def of the first run as the configuration file; the files must agree."""
    if "output.def" not in first:
        return ["replay: the first run wrote no output.def"]
    work, inputs = prepare_work(case, root)
    (work / "replay.cfg").write_bytes(first["output.def"].encode("latin-1"))
    inputs.add("replay.cfg")
    env, places = build_environment(case, fixtures, work)
    completed = run_ostrel(ostrel, ["replay.cfg"], b"", env, work)
    produced = collect_outputs(work, inputs, places, completed)
    failures = []
    if completed.returncode != 0:
        failures.append(f"replay: exit status {completed.returncode}\n{produced['stderr']}")
    for name in OUTPUT_FILES:
        if first.get(name) != produced.get(name):
            failures.append(f"replay: {name} differs from the first run")
    shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ostrel", required=True, help="path of the ostrel program")
    parser.add_argument("--fixtures", required=True, help="directory with data/ and home/")
    parser.add_argument("--case", required=True, help="the case directory")
    parser.add_argument("--update", action="store_true", help="rewrite the goldens")
    options = parser.parse_args()

    case = pathlib.Path(options.case).resolve()
    fixtures = pathlib.Path(options.fixtures).resolve()
    update = options.update or os.environ.get("OSTREL_UPDATE_GOLDENS") == "1"

    root = tempfile.mkdtemp(prefix="ostrel-e2e-case-")
    try:
        work, inputs = prepare_work(case, root)
        env, places = build_environment(case, fixtures, work)
        stdin_path = case / "stdin"
        stdin_bytes = stdin_path.read_bytes() if stdin_path.exists() else b""
        args = read_lines(case / "args")
        completed = run_ostrel(options.ostrel, args, stdin_bytes, env, work)
        produced = collect_outputs(work, inputs, places, completed)

        failures = []
        if update:
            write_goldens(case / "expected", produced)
        else:
            failures += compare(case / "expected", produced)
        if (case / "replay").exists():
            failures += replay(options.ostrel, case, fixtures, root, produced)
        # A deck must also read as MCNP reads it, whatever the goldens say.
        if "output.mci" in produced:
            failures += [f"output.mci as MCNP reads it: {problem}"
                         for problem in mcnp_deck_check.check(produced["output.mci"])]
    finally:
        shutil.rmtree(root, ignore_errors=True)

    if failures:
        print(f"case {case.name}: FAILED")
        for failure in failures:
            print(failure)
        return 1
    print(f"case {case.name}: {'goldens written' if update else 'passed'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

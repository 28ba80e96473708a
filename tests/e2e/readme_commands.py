#!/usr/bin/env python3
"""Runs every command of the README that calls the program, as written, after the quick start:
the commands are the indented lines whose first word is `./build/app/ostrel` or `ostrel`
(a synopsis, with its `[...]` or its alternatives `a | b`, is no command). Each runs in a fresh directory that holds the
repository's examples/ and the program the quick start builds at build/app/ostrel, with the
PATH the quick start leaves and no OSTREL_ variable; it must end with status 0 and write
nothing on the error stream.

Usage: readme_commands.py --ostrel PROGRAM --source REPOSITORY
"""

import argparse
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 300


def readme_commands(readme):
    commands = []
    for line in readme.read_text().splitlines():
        if not line.startswith("    ") or "[" in line or " | " in line:
            continue
        # Only a line that calls the program is read as a command: other indented lines (a
        # table, a file's contents) need not be shell words.
        first = line.split(maxsplit=1)[0] if line.strip() else ""
        if first in ("./build/app/ostrel", "ostrel"):
            commands.append(shlex.split(line.strip()))
    return commands


def run(words, ostrel, source, root):
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    (work / "examples").symlink_to(source / "examples")
    (work / "build" / "app").mkdir(parents=True)
    # A link: the program still knows the build tree it lives in (/proc/self/exe).
    (work / "build" / "app" / "ostrel").symlink_to(ostrel)
    stdin = subprocess.DEVNULL
    if "<" in words:
        at = words.index("<")
        stdin = open(work / words[at + 1], "rb")
        words = words[:at] + words[at + 2:]
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    try:
        completed = subprocess.run(words, cwd=work, env=env, stdin=stdin, capture_output=True,
                                   timeout=TIMEOUT_SECONDS)
    except FileNotFoundError as error:
        return f"{shlex.join(words)}: {error}"
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()
    if completed.returncode != 0 or completed.stderr:
        return (f"{shlex.join(words)}: status {completed.returncode}, error stream:\n"
                f"{completed.stderr.decode(errors='replace')}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ostrel", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    options = parser.parse_args()
    commands = readme_commands(options.source / "README.md")
    if not commands:
        sys.exit("README.md shows no command that runs the program")
    with tempfile.TemporaryDirectory(prefix="ostrel-readme-") as root:
        failures = [failure for words in commands
                    if (failure := run(words, options.ostrel.resolve(), options.source.resolve(),
                                       root))]
    for failure in failures:
        print(failure)
    print(f"{len(commands) - len(failures)} of {len(commands)} README commands ran")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

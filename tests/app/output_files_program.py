#!/usr/bin/env python3
"""Runs the real ostrel program where its output files are at risk and checks that every file
it leaves is whole: killed part-way (SIGTERM, SIGINT), two runs in one directory at once, a
planted symbolic link, a standard output closed by its reader, a particle file killed while it
is written. A run that does not complete leaves the previous files exactly as they were and no
temporary file beside them.

  output_files_program.py --list                      the case names
  output_files_program.py --ostrel PROG --case NAME   runs one case

The problem ages the bundled data (data/) and writes decks of many bins, so a run takes long
enough to be killed while it computes and while it writes.
"""

import argparse
import fcntl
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


def small_problem(bins):
    """Co-60 and Cs-137 ten years old, decks with `bins` equal gamma bins: a run of a moment."""
    return f"Co60 50 Cs137 50\nage 10\ny\n3\n{bins}\n10\n3000\n1\n\n1\n"


def renames_wait_for_the_directory_lock(ostrel, root):
    """Another run holding the lock of the directory is putting its set in place: a run that
    is done meanwhile waits, its files staged, and puts its own set in place only after, so two
    runs' sets never interleave."""
    config = ("run.cfg", small_problem(3000))
    expected = reference(ostrel, root, config)
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    previous = plant_previous(work)
    failures = []
    directory = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(directory, fcntl.LOCK_EX)
        run = start(ostrel, work, config)
        try:
            run.communicate(timeout=3)
            failures.append(f"the run ended (status {run.returncode}) while the lock was held")
        except subprocess.TimeoutExpired:
            pass
        if outputs(work) != previous:
            failures.append("files were replaced while another run held the lock")
    finally:
        os.close(directory)  # releases the lock
    run.communicate(timeout=TIMEOUT_SECONDS)
    if run.returncode != 0:
        failures.append(f"status {run.returncode} once the lock was released")
    if outputs(work) != expected:
        failures.append("the run's files are not in place once the lock was released")
    return failures


def closed_standard_output(ostrel, root):
    """Standard output a pipe whose reader has gone (`ostrel run.cfg | head -1`): the run ends
    with a message and the failure status, the previous files stay, no temporary file is left."""
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    (work / "run.cfg").write_text(small_problem(3000))
    previous = plant_previous(work)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        run = subprocess.run([ostrel, "run.cfg"], cwd=work, env=environment(),
                             stdin=subprocess.DEVNULL, stdout=writer, stderr=subprocess.PIPE,
                             timeout=TIMEOUT_SECONDS)
    finally:
        os.close(writer)
    failures = []
    if run.returncode != 255:
        failures.append(f"status {run.returncode}, expected 255")
    if b"Unable to write standard output: Broken pipe" not in run.stderr:
        failures.append(f"no message on the error stream: {run.stderr.decode('latin-1')!r}")
    if outputs(work) != previous:
        failures.append("the previous files were changed")
    strays = stray_files(work, {"run.cfg"})
    if strays:
        failures.append(f"left {strays}")
    return failures


MCPL_PROBLEM = "Co60 100\nage 1\nn\n"


def particle_file_killed(ostrel, root):
    """A large --mcpl run killed while it writes output.mcpl (SIGTERM, SIGINT, SIGHUP): its
    temporary file, in the output directory, is removed; the previous particle file stays; no
    scratch file is left in $TMPDIR."""
    failures = []
    for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        work = pathlib.Path(tempfile.mkdtemp(dir=root))
        scratch = pathlib.Path(tempfile.mkdtemp(dir=root))
        (work / "run.cfg").write_text(MCPL_PROBLEM)
        (work / "output.mcpl").write_bytes(b"previous particles\n")
        env = dict(environment(), TMPDIR=str(scratch))
        run = subprocess.Popen([ostrel, "-q", "run.cfg", "--mcpl", "200000000"], cwd=work,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
        began = time.monotonic()
        while run.poll() is None and time.monotonic() - began < 30:
            growing = [path for path in work.glob("output.mcpl.tmp.*")
                       if path.stat().st_size > 1 << 20]
            if growing:
                break
            time.sleep(0.01)
        else:
            failures.append(f"{sent.name}: no temporary particle file grew in the directory")
        run.send_signal(sent)
        run.communicate(timeout=TIMEOUT_SECONDS)
        if run.returncode != -sent:
            failures.append(f"{sent.name}: status {run.returncode}")
        if (work / "output.mcpl").read_bytes() != b"previous particles\n":
            failures.append(f"{sent.name}: the previous particle file was changed")
        strays = sorted(path.name for path in work.iterdir()
                        if path.name not in ("run.cfg", "output.mcpl"))
        if strays:
            failures.append(f"{sent.name}: left {strays}")
        if list(scratch.iterdir()):
            failures.append(f"{sent.name}: left {[p.name for p in scratch.iterdir()]} in $TMPDIR")
    return failures


def peak_memory_kb(ostrel, work, count):
    (work / "run.cfg").write_text(MCPL_PROBLEM)
    run = subprocess.Popen([ostrel, "-q", "run.cfg", "--mcpl", str(count)], cwd=work,
                           env=environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(run.pid, 0)
    run.returncode = os.waitstatus_to_exitcode(status)
    if run.returncode != 0:
        raise RuntimeError(f"--mcpl {count} failed: {run.stderr.read().decode('latin-1')}")
    return usage.ru_maxrss


def particle_file_in_bounded_memory(ostrel, root):
    """Five million photons (140 MB of particles) take no more memory than ten, and mcpltool
    reads every one of them."""
    few = peak_memory_kb(ostrel, pathlib.Path(tempfile.mkdtemp(dir=root)), 10)
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    many = peak_memory_kb(ostrel, work, 5000000)
    failures = []
    if (work / "output.mcpl").stat().st_size < 5000000 * 28:
        failures.append("the particle file is short")
    if shutil.which("mcpltool") is not None:
        # The MCPL library's own reader finds every photon, the last one included.
        head = subprocess.run(["mcpltool", "-j", "output.mcpl"], cwd=work, capture_output=True,
                              text=True)
        last = subprocess.run(["mcpltool", "-n", "-s4999999", "-l0", "output.mcpl"], cwd=work,
                              capture_output=True, text=True)
        if "No. of particles   : 5000000" not in head.stdout:
            failures.append(f"mcpltool reads another count:\n{head.stdout}{head.stderr}")
        rows = last.stdout.strip().splitlines()
        if last.returncode != 0 or not rows or not rows[-1].startswith("4999999 "):
            failures.append(f"mcpltool cannot read the last photon:\n{last.stdout}{last.stderr}")
    if many - few > 8 * 1024:
        failures.append(f"peak memory {many} kB for five million photons, {few} kB for ten")
    return failures


CASES = {"killed_part_way": killed_part_way, "two_runs_at_once": two_runs_at_once,
         "planted_link": planted_link,
         "renames_wait_for_the_directory_lock": renames_wait_for_the_directory_lock,
         "closed_standard_output": closed_standard_output,
         "particle_file_killed": particle_file_killed,
         "particle_file_in_bounded_memory": particle_file_in_bounded_memory}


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

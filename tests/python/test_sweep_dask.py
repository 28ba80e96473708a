"""examples/sweep_dask.py on a local Dask cluster of two processes with two threads each: every
row equals the same source computed here, in one process."""
import csv
import importlib.util
import os
import shlex
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR

pytest.importorskip("dask.distributed", reason="python3-distributed is not installed")

EXAMPLE = SOURCE_DIR / "examples" / "sweep_dask.py"


def load_example():
    spec = importlib.util.spec_from_file_location("sweep_dask", EXAMPLE)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_the_sweep_over_a_local_cluster_equals_the_sources_computed_here(tmp_path):
    enrichments, ages = ["0.2", "3", "20", "93"], ["1", "10", "50"]
    table = tmp_path / "sweep.csv"
    subprocess.run([sys.executable, EXAMPLE, "--workers", "2", "--threads", "2",
                    "--enrichments", *enrichments, "--ages", *ages, "--csv", table],
                   check=True, cwd=tmp_path, stdin=subprocess.DEVNULL, timeout=600)
    with open(table, newline="") as rows:
        rows = list(csv.DictReader(rows))
    example = load_example()
    assert [(float(row["enrichment"]), float(row["age"])) for row in rows] == \
        [(float(e), float(a)) for e in enrichments for a in ages]
    for row in rows:
        here = example.source_term(float(row["enrichment"]), float(row["age"]))
        assert {key: float(value) for key, value in row.items()} == here
    # More U-235, a stronger 186 keV line; older uranium, more Pa-234m in equilibrium.
    line = {(float(r["enrichment"]), float(r["age"])): float(r["u235_186keV"]) for r in rows}
    assert line[(0.2, 10.0)] < line[(3.0, 10.0)] < line[(93.0, 10.0)]


def test_the_activities_alone_in_batches_equal_the_sources_computed_here(tmp_path):
    import ostrel

    enrichments, ages = ["0.2", "3", "93"], ["1", "10", "50"]
    table = tmp_path / "activities.csv"
    subprocess.run([sys.executable, EXAMPLE, "--workers", "2", "--threads", "1",
                    "--activities-only", "--batch", "4", "--enrichments", *enrichments,
                    "--ages", *ages, "--csv", table],
                   check=True, cwd=tmp_path, stdin=subprocess.DEVNULL, timeout=600)
    with open(table, newline="") as rows:
        rows = list(csv.DictReader(rows))
    assert [(float(row["enrichment"]), float(row["age"])) for row in rows] == \
        [(float(e), float(a)) for e in enrichments for a in ages]
    for row in rows:
        enrichment, age = float(row["enrichment"]), float(row["age"])
        source = ostrel.Source({"U235": enrichment, "U238": 100.0 - enrichment}, age=age)
        assert float(row["activity"]) == source.total_activity()
        assert float(row["pa234m_activity"]) == source.activities()["Pa-234m"]


# Debian's tornado warns about the event loop dask's cluster starts; nothing of the sweep's.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_the_sweep_runs_on_a_cluster_given_by_its_scheduler_address(tmp_path):
    from dask.distributed import LocalCluster

    table = tmp_path / "sweep.csv"
    with LocalCluster(n_workers=1, threads_per_worker=2, dashboard_address=None) as cluster:
        subprocess.run([sys.executable, EXAMPLE, "--scheduler", cluster.scheduler_address,
                        "--enrichments", "0.7", "--ages", "5", "--csv", table],
                       check=True, cwd=tmp_path, stdin=subprocess.DEVNULL, timeout=600)
    with open(table, newline="") as rows:
        (row,) = list(csv.DictReader(rows))
    assert {key: float(value) for key, value in row.items()} == \
        load_example().source_term(0.7, 5.0)


def docstring_commands():
    """The commands of the example's docstring, each as its environment and its arguments."""
    commands = []
    for line in load_example().__doc__.splitlines():
        if not line.startswith("    ") or "examples/sweep_dask.py" not in line:
            continue
        words = shlex.split(line.split("#")[0])
        if "examples/sweep_dask.py" in words:
            assignments = [word for word in words if "=" in word and not word.startswith("-")]
            commands.append((dict(word.split("=", 1) for word in assignments),
                             [word for word in words if word not in assignments]))
    return commands


def test_the_docstring_command_runs_as_written_from_the_repository_root():
    """The first command, run in the repository root with only the environment it gives (the
    build's module named where this build put it), prints the whole table."""
    environment, command = docstring_commands()[0]
    module_dir = os.environ["PYTHONPATH"]
    environment = {name: value.replace("build/python", module_dir)
                   for name, value in environment.items()}
    clean = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    completed = subprocess.run(command, cwd=SOURCE_DIR, env={**clean, **environment},
                               stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=600)
    assert completed.returncode == 0, completed.stderr
    rows = list(csv.DictReader(completed.stdout.splitlines()))
    assert len(rows) == 4 * 3 and rows[0]["enrichment"] == "0.2"


def test_without_the_module_the_example_says_how_to_run_it(tmp_path):
    clean = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    completed = subprocess.run([sys.executable, EXAMPLE], cwd=tmp_path, env=clean,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=600)
    assert completed.returncode == 1
    assert "PYTHONPATH=build/python" in completed.stderr

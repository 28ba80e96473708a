"""pip installs the module offline from a copy of the source tree into a fresh virtual
environment made from the system interpreter with its site packages; the installed module then
works from an empty directory without any OSTREL_ variable, on the data installed with it."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR, readme_shows

SCRIPT = """
import os, ostrel
source = ostrel.Source({"Co60": 100}, age=5)
print(os.path.dirname(ostrel.__file__))
print(len(source.lines().energy), source.sample(1000, seed=1).shape[0])
"""


def copy_of_the_source(target):
    """The tree pip builds from, without build directories or version control."""
    def skipped(directory, names):
        at_root = os.path.samefile(directory, SOURCE_DIR)
        return [name for name in names
                if name in (".git", "__pycache__")
                or (at_root and (name.startswith("build") or name in ("venv", ".venv")))]
    shutil.copytree(SOURCE_DIR, target, ignore=skipped)


def test_pip_installs_offline_into_a_venv_and_finds_its_data(tmp_path):
    source = tmp_path / "source"
    copy_of_the_source(source)
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    python = venv / "bin" / "python"
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith(("OSTREL_", "PYTHON", "PIP_"))}
    # No index at all: anything pip would have to download fails the install.
    environment.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                       CMAKE_BUILD_PARALLEL_LEVEL="4")
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "."], cwd=source,
                   env=environment, check=True, stdin=subprocess.DEVNULL)

    empty = tmp_path / "empty"
    empty.mkdir()
    result = subprocess.run([python, "-c", SCRIPT], cwd=empty, env=environment, check=True,
                            capture_output=True, text=True)
    package, counts = result.stdout.splitlines()
    assert package.startswith(str(venv)), "the module imported is not the installed one"
    lines, photons = map(int, counts.split())
    assert lines > 2 and photons == 1000

    # The README's example, with the installed module.
    pytest.importorskip("matplotlib", reason="python3-matplotlib is not installed")
    example = SOURCE_DIR / "examples" / "python_quickstart.py"
    assert readme_shows(example)
    subprocess.run([python, example], cwd=empty, env=dict(environment, MPLBACKEND="Agg"),
                   check=True)
    assert (empty / "du_lines.png").exists()

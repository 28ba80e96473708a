"""Paths of the Python module's tests, given by CTest through the environment."""
import os
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("OSTREL_TEST_SOURCE_DIR", Path(__file__).resolve().parents[2]))
FIXTURE_DATA = SOURCE_DIR / "tests" / "e2e" / "fixtures" / "data"
BUNDLED_DATA = SOURCE_DIR / "data"


@pytest.fixture
def program():
    """The ostrel program of the build under test."""
    path = os.environ.get("OSTREL_TEST_PROGRAM")
    if not path:
        pytest.skip("OSTREL_TEST_PROGRAM names no ostrel program")
    return path


def readme_shows(path):
    """True when README.md carries the file whole, as an indented code block."""
    readme = (SOURCE_DIR / "README.md").read_text()
    block = "".join("    " + line if line.strip() else "\n"
                    for line in Path(path).read_text().splitlines(keepends=True))
    return block in readme

"""Python's line types and floor against the program, and the quick start's picture of
depleted uranium aged 10 years: Pa-234m's 1001 keV line named, no two labels overlapping, eight
decades below the strongest line."""

import csv
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

import ostrel

SOURCE_DIR = pathlib.Path(os.environ["OSTREL_TEST_SOURCE_DIR"])
DATA = SOURCE_DIR / "data"


def test_lines_carry_the_type_of_the_data_files():
    lines = ostrel.Source({"Cs137": 50, "Na22": 50}, age=1, data=str(DATA)).lines()
    kinds = dict(zip(lines.energy.tolist(), lines.type.tolist()))
    assert kinds[661.657] == "gamma"
    assert kinds[32.194] == "xray"
    assert kinds[510.9989] == "annihilation"


def test_the_floor_leaves_out_the_weak_lines_and_says_so():
    source = ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10, data=str(DATA))
    every = source.lines()
    floored = source.lines(floor=1e-8)
    weaker = every.intensity < 1e-8 * every.intensity.max()
    assert weaker.any()
    assert len(floored.energy) == len(every.energy) - weaker.sum()
    assert floored.lines_left_out == weaker.sum()
    assert floored.intensity_left_out == pytest.approx(every.intensity[weaker].sum(), rel=1e-12)
    assert every.floor is None and every.lines_left_out == 0
    rows = source.to_csv(floor=1e-8).splitlines()
    assert rows[-1].startswith(f"# below the floor of 1e-08 of the strongest line")
    assert f": {weaker.sum()} lines, " in rows[-1]
    assert len(rows) == 1 + len(floored.energy) + 1
    assert len(source.to_csv().splitlines()) == 1 + len(every.energy)
    with pytest.raises(ValueError, match="floor must be a number from 0 to 1"):
        source.lines(floor=2)
    with pytest.raises(ValueError, match="floor must be a number from 0 to 1"):
        source.to_json(floor=-1)


def test_the_quick_start_names_the_lines_apart_within_eight_decades(tmp_path):
    matplotlib = pytest.importorskip("matplotlib", reason="no matplotlib (tools/install-deps.sh)")
    matplotlib.use("Agg")
    example = SOURCE_DIR / "examples" / "python_quickstart.py"
    subprocess.run([sys.executable, example], cwd=tmp_path, check=True,
                   env=dict(os.environ, OSTREL_DATA=str(DATA)))
    assert (tmp_path / "du_lines.png").stat().st_size > 0
    from matplotlib.text import Text
    from ostrel.plotting import plot_lines
    lines = ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10, data=str(DATA)).lines()
    figure, axes = plot_lines(lines)
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    texts = [text for text in axes.texts if text.get_text()]
    assert "Pa-234m 1001.03 keV" in [text.get_text() for text in texts]
    boxes = [Text.get_window_extent(text, renderer).extents for text in texts]
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            assert not (a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]), (a, b)
    low, high = axes.get_ylim()
    assert low >= 1e-8 * lines.intensity.max() * (1 - 1e-12)
    assert high / low <= 10 ** 8.5

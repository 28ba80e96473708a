"""The Python module: the same lines and report as the program, sampling within statistics,
Python exceptions for bad input, several threads at once."""
import math
import os
import sys
import subprocess
import threading

import numpy
import pytest

import ostrel
from conftest import BUNDLED_DATA, FIXTURE_DATA, SOURCE_DIR, readme_shows

FIXTURE_PROBLEM = "Cs137 60 Co60 10 U235 30 Age 10"


def program_listing(program, text, data, tmp_path):
    """output.lin of the program for the problem text (no decks), split into its parts."""
    (tmp_path / "run.cfg").write_text(text + "\nn\n")
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(data), TZ="UTC", LC_ALL="C")
    subprocess.run([program, "-q", "run.cfg"], cwd=tmp_path, env=environment, check=True,
                   stdout=subprocess.DEVNULL)
    listing = (tmp_path / "output.lin").read_text()
    report, tables = listing.split("=" * 55 + "\n")
    by_energy, by_intensity = tables.split("Sorted by Intensity:\n")
    rows = lambda table: [line for line in table.splitlines() if " | " in line]
    return report, rows(by_energy), rows(by_intensity)


def comparable(report):
    """The report without its date and its bremsstrahlung totals and range: the program without
    decks bins the bremsstrahlung on the distribution's default bins (here none are found), the
    module on the library's default binning for sampling."""
    lines = report.splitlines()[1:]
    return [line for line in lines if not line.startswith(
        ("Total Bremsstrahlung Intensity:", "Total Intensity:", "Bremsstrahlung counted",
         "Bremsstrahlung not counted"))]


@pytest.mark.parametrize("text, data", [
    (FIXTURE_PROBLEM, FIXTURE_DATA),
    ("U238 99.8 U235 0.2 Age 10", BUNDLED_DATA),
    ("Th228 100 range 200 3000 Age 2", BUNDLED_DATA),
])
def test_lines_and_report_equal_the_programs_listing(program, tmp_path, text, data):
    report, by_energy, by_intensity = program_listing(program, text, data, tmp_path)
    source = ostrel.Source(text, data=data)
    lines = source.lines()
    assert len(lines.energy) == len(by_energy) > 0
    assert [f"{e:10.4f} {i:12.5e} | {d}" for e, i, d in
            zip(lines.energy, lines.intensity, lines.description)] == by_energy
    ranked = source.lines(order="intensity")
    assert [f"{i:12.5e} {e:10.4f} | {d}" for e, i, d in
            zip(ranked.energy, ranked.intensity, ranked.description)] == by_intensity
    assert comparable(source.report()) == comparable(report)


def test_the_module_has_the_projects_version():
    cmake = (SOURCE_DIR / "CMakeLists.txt").read_text()
    assert f"project(ostrel VERSION {ostrel.__version__} " in cmake


def test_line_columns_name_the_decays_and_input_nuclides():
    lines = ostrel.Source({"Cs137": 60, "Co60": 10, "U235": 30}, age=10,
                          data=FIXTURE_DATA).lines()
    line = numpy.flatnonzero(numpy.isclose(lines.energy, 661.657))[0]
    assert (lines.emitter[line], lines.daughter[line], lines.parents[line]) == \
        ("Ba-137m", "Ba-137", "Cs-137")
    assert lines.description[line] == "[ Cs-137 ] Ba-137m -> Ba-137"
    assert lines.energy.dtype == float and lines.emitter.dtype.kind == "U"


def test_a_mixture_is_the_configuration_text_it_stands_for():
    from_mixture = ostrel.Source({"Cs137": 60, "Co60": 10, "U235": 30}, age=10,
                                 data=FIXTURE_DATA)
    from_text = ostrel.Source(FIXTURE_PROBLEM, data=FIXTURE_DATA)
    assert from_mixture.config == "Cs-137 60.0 Co-60 10.0 U-235 30.0 age 10.0"
    assert from_mixture.composition() == from_text.composition()
    assert from_mixture.input_composition() == {"Co-60": 0.1, "Cs-137": 0.6, "U-235": 0.3}
    numpy.testing.assert_array_equal(from_mixture.lines().intensity, from_text.lines().intensity)
    assert ostrel.Source({"Cs137": 100}, age=1, brem=False, line_range=(600, 700),
                         data=FIXTURE_DATA).config == \
        "Cs-137 100.0 brem off range 600.0 700.0 age 1.0"


def test_composition_follows_the_half_life():
    # Cs-137: 30.08 years in the fixture data (9.49e8 s); 365-day years.
    amounts = ostrel.Source({"Cs137": 100}, age=30, data=FIXTURE_DATA).composition()
    half_life_years = 9.4925e8 / 3.1536e7
    assert amounts["Cs-137"] == pytest.approx(2 ** (-30 / half_life_years), rel=1e-3)
    assert sum(amounts.values()) == pytest.approx(1.0)


def test_age_series_columns_are_the_compositions_at_each_age():
    mixture = {"U238": 99.8, "U235": 0.2}
    ages = [0.0, 1.0, 100.0, 1e4]
    series = ostrel.age_series(mixture, ages, data=FIXTURE_DATA)
    assert series.amounts.shape == (len(series.nuclides), len(ages))
    numpy.testing.assert_array_equal(series.ages, ages)
    for column, age in enumerate(ages):
        aged = ostrel.Source(mixture, age=age, data=FIXTURE_DATA).composition()
        for row, nuclide in enumerate(series.nuclides):
            assert series.amounts[row, column] == aged.get(nuclide, 0.0)
    keys = [ostrel._ostrel.nuclide_key(name) for name in series.nuclides]
    assert keys == sorted(keys)


def test_bremsstrahlung_bins_on_the_sampling_edges_sum_to_its_intensity():
    source = ostrel.Source({"Cs137": 50, "H3": 50}, age=1, data=FIXTURE_DATA)
    bins = source.bremsstrahlung(ostrel._ostrel.default_brem_edges)
    assert len(bins) == len(ostrel._ostrel.default_brem_edges) - 1
    assert (bins >= 0).all() and bins.sum() > 0
    assert bins.sum() == pytest.approx(source.brem_intensity(), rel=1e-12)
    # The sampling spectrum is the source's own: a spectrum on other edges leaves it as it was.
    source.bremsstrahlung([50, 500, 2000])
    assert bins.sum() == pytest.approx(source.brem_intensity(), rel=1e-12)


def counts_of(energies, values):
    return numpy.array([(energies == value).sum() for value in values])


def test_sampled_lines_follow_their_intensities():
    source = ostrel.Source({"Cs137": 60, "Co60": 10, "U235": 30}, age=10, brem=False,
                           data=FIXTURE_DATA)
    lines = source.lines()
    n = 400000
    energies = source.sample(n, seed=20261222)
    assert energies.shape == (n,)
    expected = n * lines.intensity / lines.intensity.sum()
    observed = counts_of(energies, lines.energy)
    assert observed.sum() == n  # every photon is one of the lines
    # Chi-square over the lines expected at least 20 times; the rest must stay rare.
    frequent = expected >= 20
    chi2 = (((observed - expected) ** 2 / expected)[frequent]).sum()
    degrees = frequent.sum() - 1
    assert chi2 < degrees + 5 * math.sqrt(2 * degrees)
    assert observed[~frequent].sum() <= expected[~frequent].sum() + 5 * math.sqrt(
        expected[~frequent].sum() + 1)


def test_bremsstrahlung_photons_come_in_their_share_and_inside_the_spectrum():
    source = ostrel.Source({"Sr90": 90, "Cs137": 10}, age=1, data=BUNDLED_DATA)
    n = 200000
    energies = source.sample(n, seed=7)
    continuum = ~numpy.isin(energies, source.lines().energy)
    share = source.brem_intensity() / source.total_intensity()
    assert 0 < share < 1
    assert abs(continuum.sum() - n * share) < 5 * math.sqrt(n * share * (1 - share))
    edges = ostrel._ostrel.default_brem_edges
    assert energies[continuum].min() >= edges[0] and energies[continuum].max() < edges[-1]


def test_directions_are_isotropic_unit_vectors():
    source = ostrel.Source({"Co60": 100}, age=1, data=FIXTURE_DATA)
    n = 100000
    energies, directions = source.sample(n, seed=3, directions=True)
    assert energies.shape == (n,) and directions.shape == (n, 3)
    numpy.testing.assert_allclose((directions ** 2).sum(axis=1), 1.0, rtol=1e-12)
    # Each component of an isotropic unit vector has mean 0 and variance 1/3.
    assert numpy.abs(directions.mean(axis=0)).max() < 5 * math.sqrt(1 / 3 / n)
    assert numpy.abs((directions ** 2).mean(axis=0) - 1 / 3).max() < 0.01


def test_a_seed_repeats_its_draw():
    source = ostrel.Source({"Co60": 100}, age=1, data=FIXTURE_DATA)
    numpy.testing.assert_array_equal(source.sample(1000, seed=5), source.sample(1000, seed=5))
    assert not numpy.array_equal(source.sample(1000, seed=5), source.sample(1000, seed=6))
    assert source.sample(0, seed=1).shape == (0,)


def run_in_threads(work, count):
    """Runs work(i) for i < count, each in its own thread, all at once; their results."""
    results = [None] * count
    def keep(i):
        results[i] = work(i)
    threads = [threading.Thread(target=keep, args=(i,)) for i in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads), "a thread never finished"
    return results


def test_threads_sample_one_source_at_once():
    source = ostrel.Source({"Cs137": 60, "Co60": 40}, age=3, data=FIXTURE_DATA)
    expected = [source.sample(50000, seed=seed) for seed in range(8)]
    drawn = run_in_threads(lambda seed: source.sample(50000, seed=seed), 8)
    for seed in range(8):
        numpy.testing.assert_array_equal(drawn[seed], expected[seed])


def test_threads_build_sources_with_their_bremsstrahlung_at_once():
    # Uranium's chains rebin many bremsstrahlung spectra: sources built in several threads
    # at once must come out as one built alone.
    mixture = {"U238": 99.8, "U235": 0.2}
    alone = ostrel.Source(mixture, age=50, data=BUNDLED_DATA)
    built = run_in_threads(lambda i: [ostrel.Source(mixture, age=50, data=BUNDLED_DATA)
                                      for _ in range(3)], 8)
    for sources in built:
        for source in sources:
            assert source.brem_intensity() == alone.brem_intensity()
            numpy.testing.assert_array_equal(source.lines().intensity, alone.lines().intensity)


BAD_SOURCES = [
    # (arguments, exception, text the message holds)
    (dict(mixture={"Xx12": 100}, age=1), ValueError, "'Xx12' is not a nuclide name"),
    (dict(mixture={"U238 age": 1}, age=1), ValueError, "is not a nuclide name"),
    (dict(mixture={"U238#": 1}, age=1), ValueError, "is not a nuclide name"),
    (dict(mixture={"": 1}, age=1), ValueError, "is not a nuclide name"),
    (dict(mixture={238: 1}, age=1), ValueError, "a nuclide name is a string"),
    (dict(mixture={"U238": "abc"}, age=1), ValueError, "the share of 'U238' is not a number"),
    (dict(mixture={"U238": float("nan")}, age=1), ValueError, "not a finite number"),
    (dict(mixture={"U238": float("inf")}, age=1), ValueError, "not a finite number"),
    (dict(mixture={"U238": -5}, age=1), ValueError, "Error parsing"),
    (dict(mixture={"U238": 50, "U-238": 50}, age=1), ValueError, "U-238 is given twice"),
    (dict(mixture={}, age=1), ValueError, "names no nuclide"),
    (dict(mixture=["U238", 100], age=1), TypeError, "a mixture is a mapping"),
    (dict(mixture={"U238": 100}), ValueError, "needs an age"),
    (dict(mixture={"U238": 100}, age=float("nan")), ValueError, "the age is not a finite"),
    (dict(mixture={"U238": 100}, age=1, units="kg"), ValueError, "units must be one of"),
    (dict(mixture={"U238": 100}, age=1, mass=float("inf")), ValueError, "the mass"),
    (dict(mixture={"Fe55": 100}, age=1), ValueError, "no decay data for Fe-55"),
    (dict(mixture={"U238": 0}, age=1), ValueError, "weighs nothing"),
    (dict(mixture="U238 100"), ValueError, "Error parsing"),
    (dict(mixture="Xx12 100 age 1"), ValueError, "Error parsing"),
    (dict(mixture="U238 100 age 1", age=3), ValueError, "carries the whole problem"),
]


@pytest.mark.parametrize("arguments, exception, message", BAD_SOURCES)
def test_bad_input_raises_with_the_reason(arguments, exception, message):
    with pytest.raises(exception, match=message):
        ostrel.Source(**arguments, data=FIXTURE_DATA)


def test_a_directory_without_data_raises_runtime_error(tmp_path):
    with pytest.raises(RuntimeError, match="no nuclear data in"):
        ostrel.Source({"U238": 100}, age=1, data=tmp_path)


@pytest.mark.parametrize("call, message", [
    (lambda s: s.sample(-1), "must not be negative"),
    (lambda s: s.sample(10, seed=-1), "seed must lie"),
    (lambda s: s.sample(10, seed=2**64), "seed must lie"),
    (lambda s: s.bremsstrahlung([100]), "at least two bin edges"),
    (lambda s: s.bremsstrahlung([100, 50]), "bin edge 1 \\(50 keV\\)"),
    (lambda s: s.bremsstrahlung([0, float("nan")]), "bin edge 1"),
    (lambda s: s.lines(order="size"), "order must be"),
])
def test_bad_calls_raise_value_error(call, message):
    source = ostrel.Source({"Co60": 100}, age=1, data=FIXTURE_DATA)
    with pytest.raises(ValueError, match=message):
        call(source)


def test_a_source_without_photons_refuses_to_sample():
    source = ostrel.Source({"Pb208": 100}, age=1, data=BUNDLED_DATA)
    assert source.total_intensity() == 0
    with pytest.raises(ValueError, match="emits no photons"):
        source.sample(10)


def test_the_readme_example_plots_the_lines(tmp_path):
    pytest.importorskip("matplotlib", reason="python3-matplotlib is not installed")
    example = SOURCE_DIR / "examples" / "python_quickstart.py"
    assert readme_shows(example), "README.md does not show examples/python_quickstart.py"
    environment = dict(os.environ, MPLBACKEND="Agg", OSTREL_DATA=str(BUNDLED_DATA))
    subprocess.run([sys.executable, example], cwd=tmp_path, env=environment, check=True)
    assert (tmp_path / "du_lines.png").stat().st_size > 0

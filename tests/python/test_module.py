"""The Python module: the same lines and report as the program, the user's quantities against
hand-computed values, sampling within statistics, Python exceptions for bad input, several
threads at once."""
import json
import math
import os
import re
import shutil
import signal
import sys
import subprocess
import threading
import time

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
         "Bremsstrahlung not counted", "Bremsstrahlung Emission of the Mass:",
         "Total Emission of the Mass:"))]


@pytest.mark.parametrize("text, data", [
    (FIXTURE_PROBLEM, FIXTURE_DATA),
    ("U238 99.8 U235 0.2 Age 10", BUNDLED_DATA),
    ("Th228 100 range 200 3000 Age 2", BUNDLED_DATA),
    ("units Bq Co60 3.7e10 Cs137 2e6 Age 8.02d", BUNDLED_DATA),
    ("units weight mass 1000 Pu239 93.8 Pu240 5.8 Pu241 0.4 Age 20y", BUNDLED_DATA),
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
    assert lines.energy.dtype == float
    for texts in lines[2:]:  # arrays of str, each text as long as it is
        assert texts.dtype == object and all(type(text) is str for text in texts)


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


def test_an_upper_case_m_after_the_mass_number_names_the_isomer():
    # As in a configuration text: AM242M is Am-242m, not the ground state Am-242.
    upper = ostrel.Source({"AM242M": 100}, age=1, data=BUNDLED_DATA)
    assert upper.config == "Am-242m 100.0 age 1.0"
    assert upper.input_composition() == {"Am-242m": 1.0}
    assert upper.composition() == ostrel.Source("AM242M 100 Age 1",
                                                data=BUNDLED_DATA).composition()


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


def program_brem_table(program, tmp_path, text, data):
    """The rows of the program's output_brem.csv for the problem text, by column name."""
    (tmp_path / "run.cfg").write_text(text + "\nn\n")
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(data), TZ="UTC", LC_ALL="C")
    subprocess.run([program, "-q", "--csv", "run.cfg"], cwd=tmp_path, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    header, *rows = (tmp_path / "output_brem.csv").read_text().splitlines()
    columns = zip(*(row.split(",") for row in rows))
    return {name: numpy.array(column, dtype=float)
            for name, column in zip(header.split(","), columns)}


def test_the_gamma_continuum_is_the_programs_csv_column(program, tmp_path):
    text = "Cf252 100 Age 1"
    table = program_brem_table(program, tmp_path, text, BUNDLED_DATA)
    edges = numpy.append(table["low_keV"], table["high_keV"][-1])
    source = ostrel.Source(text, data=BUNDLED_DATA)
    bins = source.gamma_continuum(edges)
    column = table["gamma_continuum_per_s_per_g"]
    assert len(bins) == len(column) > 0 and column.sum() > 0
    # The table writes nine significant digits.
    assert bins == pytest.approx(column, rel=1e-8)
    whole = source.gamma_continuum_intensity()
    assert bins.sum() < whole
    assert source.total_intensity() == pytest.approx(
        source.line_intensity() + source.brem_intensity() + whole + json.loads(
            source.to_json())["totals"]["prompt_fission_per_s_per_g"], rel=1e-12)
    assert json.loads(source.to_json())["totals"]["gamma_continuum_per_s_per_g"] == whole
    assert ostrel.Source({"Cs137": 100}, age=1, data=FIXTURE_DATA).gamma_continuum_intensity() \
        == 0.0


def every_nth_nuclide_of_the_bundled_data(step):
    """A configuration text of every step-th nuclide of the bundled data's index, in equal
    shares, aged 5 years: a mixture of many chains, whose lines have long texts."""
    index = (BUNDLED_DATA / "Index").read_text().split("\n")
    ids = [line.strip() for line in index if line.strip() and not line.startswith("#")]
    chosen = ids[::step]
    return " ".join(f"{nuclide} {100 / len(chosen)!r}" for nuclide in chosen) + " Age 5"


def peak_kilobytes(command, **options):
    """Runs the command to its end; its peak resident memory in kB."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, **options)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    assert child.returncode == 0, command
    return usage.ru_maxrss


def test_lines_of_a_large_mixture_take_at_most_twice_the_programs_memory(program, tmp_path):
    # A line's texts name every input nuclide its emitters descend from: tens of thousands of
    # characters in a large mixture, where an array of fixed width would hold that many for
    # every line (a gigabyte here, 8.7 GB for the whole library).
    text = every_nth_nuclide_of_the_bundled_data(19)
    (tmp_path / "run.cfg").write_text(text + "\nn\n")
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(BUNDLED_DATA), LC_ALL="C")
    by_program = peak_kilobytes([program, "-q", "run.cfg"], cwd=tmp_path, env=environment)
    script = ("import sys, ostrel\n"
              "lines = ostrel.Source(sys.argv[1], data=sys.argv[2]).lines()\n"
              "assert len(lines.energy) > 10000 and max(map(len, lines.description)) > 2000\n")
    by_module = peak_kilobytes([sys.executable, "-c", script, text, str(BUNDLED_DATA)],
                               env=dict(os.environ))
    assert by_module <= 2 * by_program


INTERRUPTED_CHILD = """
import sys, time, ostrel
data, text = sys.argv[1], sys.argv[2]
source = ostrel.Source({"Co60": 50, "Cs137": 50}, age=1, data=data)
print("ready", flush=True)
try:
    %s
except KeyboardInterrupt:
    print("interrupted")
else:
    print("finished")
"""


@pytest.mark.parametrize("call, delay", [
    # Each takes seconds. The whole library: its aging (with the reading of its data) in its
    # first second, then the origins of its 50,000 lines, worked out when the table is asked.
    ("ostrel.Source(text, data=data)", 0.5),
    ("ostrel.Source(text, data=data).lines()", 3.0),
    ("source.sample(200_000_000, seed=1)", 0.5),
    ("source.sample(100_000_000, seed=1, directions=True)", 0.5),
], ids=["whole_library_aging", "whole_library_line_table", "sample", "sample_with_directions"])
def test_ctrl_c_stops_a_long_call_within_a_fraction_of_a_second(call, delay):
    child = subprocess.Popen(
        [sys.executable, "-c", INTERRUPTED_CHILD % call, str(BUNDLED_DATA),
         every_nth_nuclide_of_the_bundled_data(1)],
        stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "ready\n"
    time.sleep(delay)
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    printed, _ = child.communicate(timeout=300)
    # Bounds for a busy machine: a prompt stop takes a few hundredths of a second.
    assert (printed.splitlines()[-1], child.returncode) == ("interrupted", 0)
    assert time.monotonic() - sent < 3.0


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


# The bundled data's own numbers, as its .GAM files state them, for hand-computed values.
AVOGADRO = 6.023e23  # the library's emission constants (nuclide/emission_constants.h)


def bundled(nuclide_id):
    """(atomic mass in u, half-life in s) of a nuclide of the bundled data, e.g. "CO60"."""
    header = (BUNDLED_DATA / f"{nuclide_id}.GAM").read_text()[:400]
    mass = float(re.search(r"Atomic mass \(u\):\s*(\S+)", header).group(1))
    half_life = float(re.search(r"Half-life: (\S+) s", header).group(1))
    return mass, half_life


def test_activities_give_the_atoms_and_the_mass_of_the_sources():
    # N = A / lambda, lambda = ln 2 / half-life; mass = sum N M / N_A.
    given = {"Co60": 3.7e10, "Cs137": 2e6}
    atoms = {name: becquerels * bundled(name.upper())[1] / math.log(2)
             for name, becquerels in given.items()}
    grams = sum(atoms[name] * bundled(name.upper())[0] for name in given) / AVOGADRO
    source = ostrel.Source(given, units="Bq", age=0, data=BUNDLED_DATA)
    assert source.units == "Bq"
    assert source.mass == pytest.approx(grams, rel=1e-12)
    assert source.input_composition() == pytest.approx(
        {"Co-60": atoms["Co60"] / sum(atoms.values()),
         "Cs-137": atoms["Cs137"] / sum(atoms.values())}, rel=1e-12)
    assert source.input_activities(absolute=True) == pytest.approx(
        {"Co-60": 3.7e10, "Cs-137": 2e6}, rel=1e-12)
    # One curie of Co-60 alone is 0.884 mg, and the same source as 3.7e10 Bq.
    curie = ostrel.Source({"Co60": 1}, units="Ci", age=0, data=BUNDLED_DATA)
    becquerels = ostrel.Source({"Co60": 3.7e10}, units="Bq", age=0, data=BUNDLED_DATA)
    assert curie.mass == pytest.approx(0.884e-3, rel=1e-3)
    assert curie.mass == pytest.approx(becquerels.mass, rel=1e-12)
    assert curie.units == "Ci" and curie.input_composition() == becquerels.input_composition()


def test_activities_decay_with_the_half_life_per_gram_and_absolute():
    source = ostrel.Source({"Co60": 3.7e10}, units="Bq", age="8.02d", data=BUNDLED_DATA)
    mass, half_life = bundled("CO60")
    now = 3.7e10 * 2 ** (-8.02 * 86400 / half_life)
    assert source.total_activity(absolute=True) == pytest.approx(now, rel=1e-9)
    assert source.activities(absolute=True)["Co-60"] == pytest.approx(now, rel=1e-9)
    assert source.activities()["Ni-60"] == 0.0
    # Per gram of the input: lambda N_A / M for the pure nuclide at age 0.
    assert source.input_activities()["Co-60"] == pytest.approx(
        math.log(2) / half_life * AVOGADRO / mass, rel=1e-12)
    assert source.total_activity() * source.mass == pytest.approx(
        source.total_activity(absolute=True), rel=1e-15)


def test_weight_percent_becomes_atom_fractions_by_the_bundled_masses():
    m235, _ = bundled("U235")
    m238, _ = bundled("U238")
    moles = {"U-235": 20 / m235, "U-238": 80 / m238}
    source = ostrel.Source({"U235": 20, "U238": 80}, units="weight", age=0, data=BUNDLED_DATA)
    assert source.units == "weight" and source.mass is None
    assert source.input_composition() == pytest.approx(
        {name: amount / sum(moles.values()) for name, amount in moles.items()}, rel=1e-12)
    series = ostrel.age_series({"U235": 20, "U238": 80}, [0], units="weight",
                               data=BUNDLED_DATA)
    row = series.nuclides.index("U-235")
    assert series.amounts[row, 0] == pytest.approx(moles["U-235"] / sum(moles.values()))


def test_a_mass_scales_every_absolute_answer():
    per_gram = ostrel.Source({"Cs137": 100}, age=5, data=FIXTURE_DATA)
    kilogram = ostrel.Source({"Cs137": 100}, age=5, mass=1000, data=FIXTURE_DATA)
    assert per_gram.mass is None and kilogram.mass == 1000
    assert kilogram.activities() == per_gram.activities()
    assert kilogram.activities(absolute=True) == pytest.approx(
        {name: 1000 * value for name, value in per_gram.activities().items()}, rel=1e-15)
    for total in ("line_intensity", "brem_intensity", "total_intensity", "total_activity"):
        assert getattr(kilogram, total)(absolute=True) == pytest.approx(
            1000 * getattr(per_gram, total)(), rel=1e-15), total
    assert "Mass: 1000 g\n" in kilogram.report() and "Mass:" not in per_gram.report()
    for call in (lambda s: s.activities(absolute=True), lambda s: s.total_activity(True),
                 lambda s: s.input_activities(absolute=True),
                 lambda s: s.total_intensity(absolute=True)):
        with pytest.raises(ValueError, match="has no mass"):
            call(per_gram)


@pytest.mark.parametrize("age, as_given, years", [
    ("8.02d", (8.02, "d"), 8.02 * 86400 / 3.1536e7),
    ("36h", (36.0, "h"), 36 * 3600 / 3.1536e7),
    (" 90 MIN ", (90.0, "min"), 90 * 60 / 3.1536e7),
    ("1e-6s", (1e-6, "s"), 1e-6 / 3.1536e7),
    ("-2y", (-2.0, "y"), -2.0),
    ("365d", (365.0, "d"), 1.0),
    ("3", None, 3.0),
    (3, None, 3.0),
])
def test_an_age_may_carry_a_time_unit(age, as_given, years):
    source = ostrel.Source({"Co60": 100}, age=age, data=FIXTURE_DATA)
    assert source.age_as_given == as_given
    assert source.age == pytest.approx(years, rel=1e-15)
    in_years = ostrel.Source({"Co60": 100}, age=years, data=FIXTURE_DATA)
    assert source.composition() == pytest.approx(in_years.composition(), rel=1e-12)


def test_json_and_csv_are_the_programs_results():
    source = ostrel.Source({"Co60": 3.7e10, "Cs137": 2e6}, units="Bq", age="8.02d",
                           data=BUNDLED_DATA)
    document = json.loads(source.to_json())
    assert document["data"]["directory"] == str(BUNDLED_DATA)
    assert document["problem"]["configuration"] == source.config
    assert document["problem"]["input_units"] == "Bq"
    assert document["problem"]["age_in_user_unit"] == {"value": 8.02, "unit": "d"}
    assert document["problem"]["mass_g"] == source.mass
    assert document["totals"]["activity_Bq"] == pytest.approx(
        source.total_activity(absolute=True), rel=1e-12)
    assert {entry["nuclide"]: entry["activity_Bq_per_g"]
            for entry in document["composition"]["aged"]} == source.activities()
    assert len(document["lines"]) == len(source.lines().energy)
    lines = source.to_csv().splitlines()
    assert lines[0] == "energy_keV,intensity_per_s_per_g,emitter,daughter,parents,type"
    assert len(lines) == 1 + len(source.lines().energy)
    brem = source.to_csv("bremsstrahlung").splitlines()
    assert brem[0] == "low_keV,high_keV,intensity_per_s_per_g"
    assert len(brem) == len(ostrel._ostrel.default_brem_edges)
    with pytest.raises(ValueError, match="table must be"):
        source.to_csv("gammas")


def test_the_readme_example_of_quantities_runs(tmp_path):
    example = SOURCE_DIR / "examples" / "python_quantities.py"
    assert readme_shows(example), "README.md does not show examples/python_quantities.py"
    environment = dict(os.environ, OSTREL_DATA=str(BUNDLED_DATA))
    printed = subprocess.run([sys.executable, example], cwd=tmp_path, env=environment,
                             check=True, capture_output=True, text=True).stdout
    assert printed.startswith("0.8842 mg, 3.69e+10 Bq after 8.02 d\n")
    assert "  Ba-137m  1.893e+06 Bq\n" in printed
    assert "1 kg of plutonium after 20 y: " in printed


# The words of a configuration text and the age= string mean the same age.
@pytest.mark.parametrize("text, age", [
    ("Co60 100 Age 8.02 d", "8.02 d"),
    ("Co60 100 Age 36 h # hours", "36h"),
    ("Co60 100\nAge 90 MIN\n", " 90 MIN "),
])
def test_an_age_in_a_text_is_the_age_of_the_same_words(text, age):
    from_text = ostrel.Source(text, data=FIXTURE_DATA)
    from_words = ostrel.Source({"Co60": 100}, age=age, data=FIXTURE_DATA)
    assert from_text.age == from_words.age
    assert from_text.age_as_given == from_words.age_as_given
    assert from_text.composition() == from_words.composition()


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
    (dict(mixture={"U238": -5}, age=1), ValueError,
     r"the share '-5.0' of U-238 is negative \(problem 'U-238 -5.0 age 1.0'\)"),
    (dict(mixture={"U238": 50, "U-238": 50}, age=1), ValueError, "U-238 is given twice"),
    (dict(mixture={}, age=1), ValueError, "names no nuclide"),
    (dict(mixture=["U238", 100], age=1), TypeError, "a mixture is a mapping"),
    (dict(mixture={"U238": 100}), ValueError, "needs an age"),
    (dict(mixture={"U238": 100}, age=float("nan")), ValueError, "the age is not a finite"),
    (dict(mixture={"U238": 100}, age=1, units="stone"), ValueError, "units must be one of"),
    (dict(mixture={"U238": 100}, age=1, mass=float("inf")), ValueError, "the mass"),
    (dict(mixture={"Fe55": 100}, age=1), ValueError,
     r"no data for Fe-55 in the loaded library \(problem 'Fe-55 100.0 age 1.0'\)"),
    (dict(mixture={"U238": 0}, age=1), ValueError, "the shares total 0 %"),
    # One rule with the program: the shares' total, repeats, numbers and words after the age.
    (dict(mixture={"Co60": 60, "Cs137": 60}, age=1), ValueError,
     "the shares total 120 %, more than 100 %"),
    (dict(mixture={"Co60": 60, "Cs137": 60}, age=1, units="weight"), ValueError,
     "the shares total 120 %, more than 100 %"),
    (dict(mixture="Co60 1 Co60 2 age 1"), ValueError, r"Co-60 is named twice \('Co60' and 'Co60'\)"),
    (dict(mixture="units Bq Co60 3.7e10 units Ci Cs137 1 age 1"), ValueError,
     "a second 'units' item"),
    (dict(mixture="Cs137 abc age 1"), ValueError, "the share 'abc' of Cs-137 is not a number"),
    (dict(mixture="Cs137 100 Age 10 Co60 5"), ValueError, "'Co60' after the age '10'"),
    (dict(mixture="Co60 100 Age 1 mass 5"), ValueError, "'mass' after the age '1'"),
    (dict(mixture="Co60 100 age 1\nCs137 5"), ValueError, "'Cs137' on a line after the age"),
    (dict(mixture="Co60 100 Age 0x10d"), ValueError, "unknown time unit 'x10d'"),
    (dict(mixture={"Co60": 100}, age=1, mass=1e308), ValueError, "leaves the range of double"),
    (dict(mixture={"Co60": 100}, age=1, mass=1e-320), ValueError, "too small to count with"),
    (dict(mixture="U238 100"), ValueError, "Error parsing"),
    (dict(mixture="Xx12 100 age 1"), ValueError, "unknown nuclide 'Xx12'"),
    (dict(mixture={"Co60": 1}, age=1, units="Bq", mass=5), ValueError,
     "a mass cannot be given with activities"),
    (dict(mixture={"Ba137": 1}, age=1, units="Ci"), ValueError, "Ba-137 is stable"),
    (dict(mixture={"Co60": 100}, age="8.02 days"), ValueError, "unknown time unit 'days'"),
    (dict(mixture={"Co60": 100}, age="soon"), ValueError, "the age is not a number"),
    (dict(mixture={"Co60": 100}, age="1d age 5"), ValueError, "the age is not a number"),
    (dict(mixture={"Co60": 100}, age="1e400d"), ValueError, "the age is not a finite"),
    (dict(mixture={"Co60": 100}, age="1e301y"), ValueError,
     "the age .1e\\+301y. is not a finite number of seconds"),
    (dict(mixture="units kg Co60 1 age 1"), ValueError, "unknown unit 'kg' after 'units'"),
    (dict(mixture="U238 100 age 1", age=3), ValueError, "carries the whole problem"),
    # Finite per gram, beyond the range of double for the mass: refused as the program does,
    # the activities of the mass with the text, its line emission with the result.
    (dict(mixture={"Co60": 100}, age=1, mass=1e300), ValueError,
     r"the activity before aging of the mass, .* per gram times 1e\+300 g, leaves the range"),
    (dict(mixture={"Co60": 100}, age=0, mass=3e294), ValueError,
     "The result leaves the range of double: the total gamma line intensity for the mass of "
     r"3e\+294 g is not a finite number"),
    (dict(mixture={"Co60": 100}, age=1, brem="no"), TypeError,
     "brem must be True or False, not 'no'"),
    (dict(mixture={"Co60": 100}, age=1, brem=0.5), TypeError, "brem must be True or False"),
    (dict(mixture={"Co60": 100}, age=10**400), ValueError, "the age is not a finite number"),
    (dict(mixture={"Co60": 10**400}, age=1), ValueError,
     "the share of 'Co60' is not a finite number"),
    (dict(mixture={"Co60": 100}, age=1, mass=10**400), ValueError,
     "the mass is not a finite number"),
]


@pytest.mark.parametrize("arguments, exception, message", BAD_SOURCES)
def test_bad_input_raises_with_the_reason(arguments, exception, message):
    with pytest.raises(exception, match=message):
        ostrel.Source(**arguments, data=FIXTURE_DATA)


@pytest.mark.parametrize("ages", [[1, 10**400], [float("inf")]])
def test_an_age_series_refuses_an_age_that_is_not_a_finite_number(ages):
    with pytest.raises(ValueError, match="not a finite number"):
        ostrel.age_series({"Co60": 100}, ages, data=FIXTURE_DATA)


def damaged_library(directory):
    """The small fixture library with Ni-60's file garbage and Ba-137m given Cs-137's half-life
    (so Cs-137's path to it holds two equal rates)."""
    data = directory / "data"
    shutil.copytree(SOURCE_DIR / "tests" / "fixtures" / "mini", data)
    (data / "NI60.GAM").write_bytes(b"\x01\x02 not a decay data file\n")
    cs137 = (data / "CS137.GAM").read_text()
    (data / "CS137.GAM").write_text(cs137.replace(
        "Ba-137m   BA137MI.GAM  NO_FILE     153.12       ",
        "Ba-137m   BA137MI.GAM  NO_FILE     949252600    "))
    return data


def test_diagnostics_come_with_the_source_and_nothing_is_printed(tmp_path, capfd):
    data = damaged_library(tmp_path)
    source = ostrel.Source({"Cs137": 100}, age=1, data=data)
    assert source.diagnostics == [
        f"{data}/NI60.GAM: the decay data of Ni-60 cannot be read (missing, cut short, not a "
        "file, or not laid out as its index says); a problem that reaches Ni-60 is refused",
        "Error, halflives equal"]
    assert ostrel.Source({"Cs137": 100}, age=0, data=FIXTURE_DATA).diagnostics == []
    # What the library refuses reaches Python in the words the program uses.
    with pytest.raises(ValueError, match="no data for Ni-60, which Co-60 decays into, in the "
                                         "loaded library"):
        ostrel.Source({"Co60": 100}, age=1, data=data)
    assert capfd.readouterr() == ("", "")


def test_a_directory_without_data_raises_runtime_error(tmp_path):
    with pytest.raises(RuntimeError, match="no nuclear data in"):
        ostrel.Source({"U238": 100}, age=1, data=tmp_path)
    # An index whose files cannot be read: the library's reason, in the program's words.
    (tmp_path / "Index").write_text("U238\n")
    with pytest.raises(RuntimeError, match="Unable to read legacy DB files"):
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


@pytest.mark.parametrize("call, exception, message", [
    # Counts and yes-or-no arguments are taken as given, never truncated or read for truth.
    (lambda s: s.sample(1.5), TypeError, "the number of photons must be an integer, not 1.5"),
    (lambda s: s.sample(2.0), TypeError, "the number of photons must be an integer"),
    (lambda s: s.sample(True), TypeError, "the number of photons must be an integer"),
    (lambda s: s.sample(10, seed=1.5), TypeError, "seed must be an integer, not 1.5"),
    (lambda s: s.sample(10, seed="7"), TypeError, "seed must be an integer"),
    (lambda s: s.sample(10, directions="no"), TypeError, "directions must be True or False"),
    (lambda s: s.activities(absolute="no"), TypeError, "absolute must be True or False"),
    (lambda s: s.total_intensity(absolute=1), TypeError, "absolute must be True or False"),
])
def test_bad_call_arguments_raise_with_the_reason(call, exception, message):
    source = ostrel.Source({"Co60": 100}, age=1, data=FIXTURE_DATA)
    with pytest.raises(exception, match=message):
        call(source)


def test_integer_counts_and_flags_of_numpy_are_taken():
    source = ostrel.Source({"Co60": 100}, age=1, brem=numpy.False_, data=FIXTURE_DATA)
    assert source.brem_intensity() == 0
    numpy.testing.assert_array_equal(source.sample(numpy.int64(100), seed=numpy.uint64(5)),
                                     source.sample(100, seed=5))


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


def test_the_readme_example_plots_the_csv_lines(program, tmp_path):
    pytest.importorskip("matplotlib", reason="python3-matplotlib is not installed")
    example = SOURCE_DIR / "examples" / "plot_csv.py"
    assert readme_shows(example), "README.md does not show examples/plot_csv.py"
    (tmp_path / "run.cfg").write_text("Cs137 100 Age 10\nn\n")
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(BUNDLED_DATA), MPLBACKEND="Agg", LC_ALL="C")
    subprocess.run([program, "-q", "--csv", "run.cfg"], cwd=tmp_path, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([sys.executable, example], cwd=tmp_path, env=environment, check=True)
    assert (tmp_path / "lines.png").stat().st_size > 0


def bundled_copy(directory, changes=None):
    """A copy of the bundled data directory, without its record cache, some files replaced."""
    shutil.copytree(BUNDLED_DATA, directory, ignore=shutil.ignore_patterns(".ostrel-records*"))
    for name, content in (changes or {}).items():
        (directory / name).write_bytes(content)
    return directory


def test_a_nuclide_whose_file_cannot_be_read_stays_refused(tmp_path):
    cut_short = (BUNDLED_DATA / "CO60.GAM").read_bytes()[:26]
    data = bundled_copy(tmp_path / "data", {"CO60.GAM": cut_short})
    # Co-60m and Fe-60 decay through Co-60: each later problem that reaches it is refused too,
    # however its record was reached (a chain walk, a whole-library walk).
    for name in ["Co60", "Co60m", "Co60", "Fe60"]:
        with pytest.raises(ValueError):
            ostrel.Source({name: 100}, age=5, data=data)
    assert "Co60" not in ostrel.Source({"Ni60": 100}, age=5, data=data).composition()


def test_a_relative_data_directory_is_the_one_of_its_first_use(tmp_path, monkeypatch):
    name = "relative-data"
    first, other, empty = (tmp_path / part for part in ("first", "other", "empty"))
    bundled_copy(first / name)
    # Another project's data, with a Cs-137 half-life twice the bundled one.
    doubled = (BUNDLED_DATA / "CS137.GAM").read_bytes().replace(b"9.492526e8", b"1.898505e9")
    bundled_copy(other / name, {"CS137.GAM": doubled})
    empty.mkdir()
    expected = ostrel.Source({"Cs137": 100}, age=30, data=BUNDLED_DATA).composition()
    monkeypatch.chdir(first)
    document = json.loads(ostrel.Source({"Co60": 100}, age=5, data=name).to_json())
    assert document["data"]["directory"] == str(first / name)
    monkeypatch.chdir(other)
    assert ostrel.Source({"Cs137": 100}, age=30, data=name).composition() == expected
    monkeypatch.chdir(empty)
    assert ostrel.Source({"Co57": 100}, age=1, data=name).composition()


# Decay power: ln 2 / T x N_A / M x (E_LP + E_EM + E_HP) x 1.602176634e-19 J/eV from the values
# of the nuclide's own data file (N_A = 6.023e23, as the library's activities have it).
def power_from_file(identifier):
    lines = (BUNDLED_DATA / f"{identifier}.GAM").read_text().split("\n")
    mass = float(lines[1].split("(u):")[1])
    halflife = float(lines[2].split(":")[1].split()[0])
    energies = [float(word) for word in lines[3].split(":")[1].split()]
    return math.log(2) / halflife * AVOGADRO / mass * sum(energies) * 1.602176634e-19


@pytest.mark.parametrize("name, identifier", [("Pu238", "PU238"), ("Am241", "AM241")])
def test_decay_power_of_a_pure_nuclide_is_its_files_mean_energies(name, identifier):
    source = ostrel.Source({name: 100}, age=0, units="weight", mass=2.0)
    power = source.decay_power()
    assert power["total"] == pytest.approx(power_from_file(identifier), rel=1e-9)
    assert power["total"] == pytest.approx(
        power["heavy_particles"] + power["light_particles"] + power["photons"], rel=1e-12)
    assert source.decay_power(absolute=True)["total"] == pytest.approx(2.0 * power["total"])
    assert source.decay_powers() == {name[:2] + "-" + name[2:]: pytest.approx(power["total"])}
    document = json.loads(source.to_json())
    assert document["decay_power"]["available"] is True
    assert document["decay_power"]["per_g"]["total_W_per_g"] == pytest.approx(power["total"])
    table = source.to_csv("power").strip().split("\n")
    assert table[0].startswith("nuclide,heavy_particles_W_per_g")
    assert float(table[-1].split(",")[4]) == pytest.approx(power["total"], rel=1e-8)


def test_decay_power_over_ages_is_each_ages_source():
    mixture = {"Pu238": 10, "Pu241": 90}
    series = ostrel.age_series(mixture, [0, 10, 30])
    nuclides, ages, amounts = series
    assert series.decay_power is not None
    for j, age in enumerate([0, 10, 30]):
        expected = ostrel.Source(mixture, age=age).decay_power()
        for key in ("heavy_particles", "light_particles", "photons", "total"):
            assert series.decay_power[key][j] == pytest.approx(expected[key], rel=1e-12)
    # Am-241 grows in from Pu-241: the alpha power rises while the electron power falls.
    assert series.decay_power["light_particles"][2] < series.decay_power["light_particles"][0]


def test_decay_power_without_mean_energies_is_not_available():
    source = ostrel.Source({"Pu238": 100}, age=0, data=FIXTURE_DATA)
    with pytest.raises(ValueError, match="not available.*no mean decay energies for Pu-238"):
        source.decay_power()
    assert json.loads(source.to_json())["decay_power"]["available"] is False
    assert "Decay Power: not available" in source.report()
    assert ostrel.age_series({"Pu238": 100}, [0, 1], data=FIXTURE_DATA).decay_power is None


def test_the_neutrons_of_an_aged_mixture_sum_over_its_fissioning_nuclides():
    source = ostrel.Source({"Pu238": 20, "Pu240": 60, "Cf252": 20}, age=5, mass=10,
                           data=BUNDLED_DATA)
    neutrons = source.neutrons()
    assert {"Pu-238", "Pu-240", "Cf-252"} <= set(neutrons["nuclides"])
    for term in ("fissions", "singles", "doubles", "triples"):
        parts = sum(entry[term] for entry in neutrons["nuclides"].values())
        assert neutrons["totals"][term] == pytest.approx(parts, rel=1e-12)
    cf = neutrons["nuclides"]["Cf-252"]
    assert cf["nu"][0] == pytest.approx(3.77, abs=0.005)
    assert cf["nu"][1:] == pytest.approx((11.962 / 2, 31.812 / 6))
    assert cf["mean_energy_MeV"] == pytest.approx(2.13, abs=0.01)
    assert len(neutrons["spectrum"]) == len(neutrons["edges_MeV"]) - 1
    assert sum(neutrons["spectrum"]) == pytest.approx(neutrons["totals"]["singles"], rel=1e-5)
    absolute = source.neutrons(absolute=True)
    assert absolute["totals"]["singles"] == pytest.approx(10 * neutrons["totals"]["singles"])
    document = json.loads(source.to_json())
    assert document["neutrons"]["totals"]["singles_per_s_per_g"] == pytest.approx(
        neutrons["totals"]["singles"])
    assert ostrel.Source({"Co60": 100}, age=1, data=BUNDLED_DATA).neutrons() == {}


def test_the_alpha_n_note_is_given_for_plutonium_oxide_and_not_for_the_metal():
    oxide = ostrel.Source("units weight Pu239 88 O16 12 Age 1", data=BUNDLED_DATA)
    assert oxide.alpha_n_note.startswith("(alpha,n) neutrons are not included")
    assert oxide.alpha_n_note in oxide.report()
    assert json.loads(oxide.to_json())["neutrons"]["alpha_n_not_included"] == oxide.alpha_n_note
    metal = ostrel.Source("Pu239 100 Age 1", data=BUNDLED_DATA)
    assert metal.alpha_n_note is None
    assert "(alpha,n)" not in metal.report()
    assert "alpha_n_not_included" not in json.loads(metal.to_json()).get("neutrons", {})


def test_matrix_names_an_element():
    pure = ostrel.Source({"Sr90": 100}, age=0, data=BUNDLED_DATA).brem_intensity()
    in_lead = ostrel.Source({"Sr90": 100}, age=0, matrix="Pb", data=BUNDLED_DATA)
    assert 1.6 < in_lead.brem_intensity() / pure < 2.2
    assert "matrix Pb" in in_lead.config
    by_number = ostrel.Source({"Sr90": 100}, age=0, matrix=82, data=BUNDLED_DATA)
    assert by_number.brem_intensity() == in_lead.brem_intensity()
    assert "stopping in Pb (Z = 82)" in in_lead.report()
    with pytest.raises(ValueError, match="unknown matrix 'lead' after 'matrix'"):
        ostrel.Source({"Sr90": 100}, age=0, matrix="lead", data=BUNDLED_DATA)


def test_a_source_body_by_keywords_is_the_same_problem_as_its_words():
    mixture = {"Pu238": 0.012, "Pu239": 93.8, "Pu240": 5.8, "Pu241": 0.35, "Pu242": 0.038}
    body = {"density": 19.84, "sphere": 2.2914, "shells": [("lead", 0.5)]}
    source = ostrel.Source(mixture, age=20, units="weight", body=body, distance=100,
                           data=BUNDLED_DATA)
    text = ostrel.Source(source.config, data=BUNDLED_DATA)
    assert source.mass == pytest.approx(1000.0, rel=1e-3)
    escape = source.escape
    assert escape["note"].startswith("uncollided photons only")
    energies = escape["lines"]["energy_keV"]
    fraction = escape["lines"]["escape_fraction"][numpy.argmin(abs(energies - 413.713))]
    assert 0.0 < fraction < 0.056
    assert text.escape["dose"] == pytest.approx(escape["dose"])
    assert "Attenuation: uncollided photons only" in source.report()
    assert "source_body" in json.loads(source.to_json())


def test_a_distance_alone_gives_the_bare_point_source_dose():
    source = ostrel.Source({"Co60": 1e6}, age=0, units="Bq", distance=100, data=BUNDLED_DATA)
    assert source.escape["body"] is None
    assert source.escape["dose"]["ambient_dose_rate"] == pytest.approx(0.35, abs=0.01)
    assert ostrel.Source({"Co60": 100}, age=0, data=BUNDLED_DATA).escape is None


@pytest.mark.parametrize("body, reason", [
    ({"density": 8, "sphere": -1}, "the size -1.0 of the sphere is not a positive number"),
    ({"sphere": 2}, "the sphere has no density"),
    ({"density": 8, "sphere": 2, "shells": [("unobtainium", 1)]}, "unknown material"),
])
def test_a_bad_source_body_raises_with_the_reason(body, reason):
    with pytest.raises(ValueError, match=re.escape(reason)):
        ostrel.Source({"Co60": 100}, age=0, body=body, data=BUNDLED_DATA)

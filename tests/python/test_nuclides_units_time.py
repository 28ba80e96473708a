"""The module as a decay library: the same totals as the program's JSON, nuclide data and the
names people type, amounts in any unit, decay in time and series over ages, tables, the lines
for OpenMC, and the pictures; checked against the program and the bundled data."""
import builtins
import json
import math
import os
import subprocess
import sys
import types

import numpy
import pytest

import ostrel
from conftest import BUNDLED_DATA, SOURCE_DIR, readme_shows

# The README's problems, each as a configuration text and as the module's arguments.
README_PROBLEMS = {
    "sealed_sources": ("units Bq Co60 3.7e10 Cs137 2e6 Age 8.02d",
                       dict(mixture={"Co60": 3.7e10, "Cs137": 2e6}, units="Bq", age="8.02d")),
    "depleted_uranium": ("U238 99.8 U235 0.2 Age 10",
                         dict(mixture={"U238": 99.8, "U235": 0.2}, age=10)),
    "caesium": ("Cs137 100 Age 10", dict(mixture={"Cs137": 100}, age=10)),
    "plutonium_kilogram": ("units weight mass 1000 Pu239 93.8 Pu240 5.8 Pu241 0.4 Age 20",
                           dict(mixture={"Pu239": 93.8, "Pu240": 5.8, "Pu241": 0.4},
                                units="weight", mass=1000, age=20)),
}


def program_json(program, text, tmp_path):
    """The program's --json document of the problem (no decks), run as a user of the
    repository runs it: the bundled data, the distribution's default bin files."""
    (tmp_path / "run.cfg").write_text(text + "\nn\n")
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(BUNDLED_DATA), OSTREL_HOME=str(SOURCE_DIR), TZ="UTC",
                       LC_ALL="C")
    subprocess.run([program, "-q", "--json", "run.cfg"], cwd=tmp_path, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    return json.loads((tmp_path / "output.json").read_text())


def source(name):
    return ostrel.Source(**README_PROBLEMS[name][1], data=BUNDLED_DATA)


# One problem, one answer: the totals and the bremsstrahlung of the module's JSON are the
# program's, to the last digit, and so are its own totals.
@pytest.mark.parametrize("name", README_PROBLEMS)
def test_json_totals_and_bremsstrahlung_equal_the_programs(program, tmp_path, name):
    expected = program_json(program, README_PROBLEMS[name][0], tmp_path)
    module = source(name)
    document = json.loads(module.to_json())
    assert document["totals"] == expected["totals"]
    assert document["bremsstrahlung"] == expected["bremsstrahlung"]
    assert len(document["lines"]) == len(expected["lines"])
    totals = expected["totals"]
    assert module.brem_intensity() == totals["bremsstrahlung_per_s_per_g"]
    assert module.line_intensity() == totals["lines_per_s_per_g"]
    assert module.total_intensity() == totals["all_per_s_per_g"]


def bin_file_edges(path):
    text = path.read_text().splitlines()
    return [float(word) for word in text[text.index("Bin edges (keV):") + 1:]]


def test_the_default_bremsstrahlung_bins_are_the_distributions_bin_file():
    edges = bin_file_edges(SOURCE_DIR / "lib" / "dfltbrem.dat")
    assert list(ostrel._ostrel.default_brem_edges) == edges
    assert source("caesium").brem_edges == edges


def test_the_json_names_the_binning_the_bremsstrahlung_is_on():
    module = source("depleted_uranium")
    brem = json.loads(module.to_json())["bremsstrahlung"]
    assert brem["edges_keV"] == module.brem_edges
    assert (brem["low_keV"], brem["high_keV"]) == (90.0, 3300.0)


@pytest.mark.parametrize("typed, name", [
    ("Cs137", "Cs-137"), ("cs137", "Cs-137"), ("Cs-137", "Cs-137"), ("137Cs", "Cs-137"),
    ("99mTc", "Tc-99m"), ("Tc-99m", "Tc-99m"), ("Tc99m", "Tc-99m"), ("242m1Am", "Am-242m"),
    ("PA234M", "Pa-234m"), ("u238", "U-238"),
])
def test_the_names_people_type_name_the_nuclide(typed, name):
    assert ostrel.nuclide_name(typed) == name
    assert list(ostrel.Source({typed: 100}, age=1, data=BUNDLED_DATA).input_composition()) \
        == [name]


@pytest.mark.parametrize("typed", ["Xx12", "137", "Cs", "Cs 137", ""])
def test_a_name_of_no_nuclide_is_refused(typed):
    with pytest.raises(ValueError, match="nuclide"):
        ostrel.nuclide_name(typed)


def test_half_lives_in_every_time_unit_agree_with_the_decay_of_a_source():
    seconds = ostrel.half_life("Cs137", data=BUNDLED_DATA)
    for unit, per in [("s", 1), ("min", 60), ("minutes", 60), ("h", 3600), ("hours", 3600),
                      ("d", 86400), ("days", 86400), ("y", 365 * 86400),
                      ("years", 365 * 86400), ("ky", 365e3 * 86400),
                      ("My", 365e6 * 86400), ("Gy", 365e9 * 86400)]:
        assert ostrel.half_life("Cs-137", unit, data=BUNDLED_DATA) == pytest.approx(
            seconds / per, rel=1e-14)
    # One half-life later half the caesium is left: the data's half-life is the engine's.
    start = ostrel.Source({"Cs137": 1}, units="MBq", age=0, data=BUNDLED_DATA)
    later = start.decay(ostrel.half_life("Cs137", "d", data=BUNDLED_DATA), "d")
    assert later.activities("MBq")["Cs-137"] == pytest.approx(0.5, rel=1e-12)
    assert ostrel.half_life("Fe56", "y", data=BUNDLED_DATA) == math.inf
    with pytest.raises(ValueError, match="unknown time unit 'fortnight'"):
        ostrel.half_life("Cs137", "fortnight")


@pytest.mark.parametrize("nuclide, modes, daughters, fractions", [
    ("Co60", ["β-"], ["Ni-60"], [1.0]),
    ("K40", ["β+/EC", "β-"], ["Ar-40", "Ca-40"], [0.1086, 0.8914]),
    ("99mTc", ["β-", "IT"], ["Ru-99", "Tc-99"], [3.7e-05, 0.999963]),
    ("U238", ["α", "SF"], ["Th-234", "SF"], [1.0, 5.46e-07]),
    ("Fe56", [], [], []),
])
def test_decay_modes_progeny_and_branching_fractions_are_the_datas(nuclide, modes, daughters,
                                                                  fractions):
    assert ostrel.decay_modes(nuclide, data=BUNDLED_DATA) == modes
    assert ostrel.progeny(nuclide, data=BUNDLED_DATA) == daughters
    assert ostrel.branching_fractions(nuclide, data=BUNDLED_DATA) == fractions


def test_atomic_masses_are_the_datas_and_fix_the_mass_of_moles():
    assert ostrel.atomic_mass("Co-60", data=BUNDLED_DATA) == 59.933815536
    one_mole = ostrel.Source({"Co60": 1}, units="mol", age=0, data=BUNDLED_DATA)
    assert one_mole.mass == pytest.approx(59.933815536, rel=1e-14)
    assert one_mole.moles()["Co-60"] == pytest.approx(1.0, rel=1e-14)
    assert one_mole.numbers()["Co-60"] == pytest.approx(ostrel.AVOGADRO, rel=1e-14)


@pytest.mark.parametrize("amount, units, becquerels", [
    (1, "Bq", 1), (1, "kBq", 1e3), (1, "MBq", 1e6), (1, "GBq", 1e9), (1, "TBq", 1e12),
    (1, "Ci", 3.7e10), (1, "mCi", 3.7e7), (1, "uCi", 3.7e4), (1, "µCi", 3.7e4),
])
def test_activities_in_any_unit_are_the_same_source(amount, units, becquerels):
    given = ostrel.Source({"Co60": amount}, units=units, age=0, data=BUNDLED_DATA)
    in_bq = ostrel.Source({"Co60": becquerels}, units="Bq", age=0, data=BUNDLED_DATA)
    assert given.mass == pytest.approx(in_bq.mass, rel=1e-14)
    assert given.activities(units)["Co-60"] == pytest.approx(amount, rel=1e-14)
    assert given.activities("Bq")["Co-60"] == pytest.approx(becquerels, rel=1e-14)
    assert given.activities("kBq", absolute=False)["Co-60"] == pytest.approx(
        given.activities()["Co-60"] / 1e3, rel=1e-14)


@pytest.mark.parametrize("amounts, units", [
    ({"U238": 998, "U235": 2}, "g"), ({"U238": 998e3, "U235": 2e3}, "mg"),
    ({"U238": 0.998, "U235": 0.002}, "kg"),
])
def test_masses_in_any_unit_are_weight_percent_with_their_mass(amounts, units):
    given = ostrel.Source(amounts, units=units, age=10, data=BUNDLED_DATA)
    weight = ostrel.Source({"U238": 99.8, "U235": 0.2}, units="weight", mass=1000, age=10,
                           data=BUNDLED_DATA)
    assert given.mass == pytest.approx(1000, rel=1e-14)
    assert given.activities(absolute=True) == pytest.approx(weight.activities(absolute=True),
                                                             rel=1e-12)
    assert given.masses(units)["U-238"] == pytest.approx(amounts["U238"], rel=1e-6)
    # The aged nuclides weigh a little less than the input: the alphas are not among them.
    assert sum(given.masses("kg").values()) == pytest.approx(1.0, rel=1e-9)


def test_numbers_of_atoms_and_the_fractions():
    atoms = ostrel.Source({"Co60": 3e20, "Co59": 1e20}, units="num", age=0, data=BUNDLED_DATA)
    numbers = atoms.numbers()
    assert numbers["Co-60"] == pytest.approx(3e20, rel=1e-12)
    assert atoms.mole_fractions() == pytest.approx({"Co-59": 0.25, "Co-60": 0.75, "Ni-60": 0.0},
                                                   rel=1e-12)
    assert sum(atoms.mass_fractions().values()) == pytest.approx(1.0, rel=1e-14)
    assert atoms.activity_fractions() == {"Co-59": 0.0, "Co-60": 1.0, "Ni-60": 0.0}
    with pytest.raises(ValueError, match="fix the mass themselves"):
        ostrel.Source({"Co60": 1}, units="g", mass=5, age=0, data=BUNDLED_DATA)


def test_decay_chains_and_gives_the_programs_answer_at_the_new_age(program, tmp_path):
    start = source("depleted_uranium")
    later = start.decay(1, "d").decay(5, "years").decay(-1, "day")
    assert later.age == pytest.approx(15.0, rel=1e-14)
    expected = program_json(program, "U238 99.8 U235 0.2 Age 15", tmp_path)
    document = json.loads(later.to_json())
    for key in ("lines_per_s_per_g", "bremsstrahlung_per_s_per_g", "activity_Bq_per_g"):
        assert document["totals"][key] == pytest.approx(expected["totals"][key], rel=1e-12)
    assert later.config == "U-238 99.8 U-235 0.2 age 15.0"
    assert start.age == 10  # the first source is left as it was


def test_a_decay_out_of_the_range_of_double_is_refused_as_a_new_source_is():
    start = ostrel.Source({"Co60": 100}, age=0, data=BUNDLED_DATA)
    message = "leaves the range of double"
    with pytest.raises(ValueError, match=message):
        ostrel.Source({"Co60": 100}, age=-1e5, data=BUNDLED_DATA)
    with pytest.raises(ValueError, match=message):
        start.decay(-1e5, "y")


def test_a_configuration_text_decays_too():
    text = ostrel.Source("Co60 100 Age 1", data=BUNDLED_DATA).decay(1, "y")
    assert text.age == pytest.approx(2.0) and text.config == "Co60 100 age 2.0"
    assert text.composition() == pytest.approx(
        ostrel.Source({"Co60": 100}, age=2, data=BUNDLED_DATA).composition(), rel=1e-12)


def test_a_series_gives_each_age_as_its_own_source_gives_it():
    sealed = source("sealed_sources")
    ages = [0, 30, 365]
    series = sealed.series(ages, "d", lines_keV=[1332.492, 661.657])
    assert series.activities.shape == (len(series.nuclides), 3)
    assert series.ages_years == pytest.approx([0, 30 / 365, 1.0])
    for j, age in enumerate(ages):
        alone = ostrel.Source({"Co60": 3.7e10, "Cs137": 2e6}, units="Bq", age=f"{age}d",
                              data=BUNDLED_DATA)
        activities = alone.activities(absolute=True)
        for i, name in enumerate(series.nuclides):
            assert series.activities[i, j] == pytest.approx(activities[name], rel=1e-12)
        assert series.total_activity[j] == pytest.approx(alone.total_activity(True), rel=1e-12)
        assert series.line_intensity[j] == pytest.approx(alone.line_intensity(True), rel=1e-12)
    cobalt = series.line_intensities[0]
    assert cobalt[2] / cobalt[0] == pytest.approx(
        0.5 ** (1 / ostrel.half_life("Co60", "y", data=BUNDLED_DATA)), rel=1e-10)
    frame = series.to_dataframe()
    assert list(frame.columns) == ["age_years"] + series.nuclides
    assert list(frame["Co-60"]) == list(series.activities[series.nuclides.index("Co-60")])


def without(monkeypatch, *modules):
    """Makes the modules fail to import, as where they are not installed."""
    real_import = builtins.__import__

    def refusing(name, *args, **kwargs):
        if name.split(".")[0] in modules:
            raise ImportError(f"No module named {name!r}")
        return real_import(name, *args, **kwargs)
    monkeypatch.setattr(builtins, "__import__", refusing)


def test_tables_are_dataframes_with_pandas_and_numpy_arrays_without(monkeypatch):
    pandas = pytest.importorskip("pandas")
    module = source("caesium")
    lines = module.lines()
    table = module.lines_table()
    assert isinstance(table, pandas.DataFrame)
    assert list(table["energy_keV"]) == list(lines.energy)
    assert list(table["emitter"]) == list(lines.emitter)
    composition = module.composition_table()
    assert list(composition["nuclide"]) == ["Cs-137", "Ba-137", "Ba-137m"]
    assert composition["mass_fraction"].sum() == pytest.approx(1.0, rel=1e-14)
    assert list(composition["activity_Bq_per_g"]) == [module.activities()[name]
                                                      for name in composition["nuclide"]]
    without(monkeypatch, "pandas")
    plain = module.lines_table()
    assert isinstance(plain, dict) and isinstance(plain["intensity"], numpy.ndarray)
    assert list(plain["intensity"]) == list(lines.intensity)
    assert isinstance(module.composition_table()["atom_fraction"], numpy.ndarray)


def test_the_lines_for_openmc_are_in_ev_with_probabilities(monkeypatch):
    module = source("sealed_sources")
    lines = module.lines()
    discrete = module.discrete_lines(absolute=True)
    assert list(discrete.energies_eV) == list(lines.energy * 1e3)
    assert discrete.probabilities.sum() == pytest.approx(1.0, rel=1e-14)
    assert discrete.strength == module.line_intensity(absolute=True)
    # openmc.stats.Discrete(x, p) is built from them where openmc imports.
    stats = types.SimpleNamespace(Discrete=lambda x, p: ("Discrete", list(x), list(p)))
    monkeypatch.setitem(sys.modules, "openmc", types.SimpleNamespace(stats=stats))
    monkeypatch.setitem(sys.modules, "openmc.stats", stats)
    distribution, strength = ostrel.openmc_discrete(module, absolute=True)
    assert distribution == ("Discrete", list(discrete.energies_eV),
                            list(discrete.probabilities))
    assert strength == discrete.strength
    without(monkeypatch, "openmc")
    with pytest.raises(ImportError, match="openmc_discrete\\(\\) needs openmc"):
        ostrel.openmc_discrete(module)


def test_the_pictures_keep_the_default_decades_and_say_without_matplotlib(monkeypatch,
                                                                        tmp_path):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    module = source("depleted_uranium")
    axes = module.plot()
    low, high = axes.get_ylim()
    assert math.log10(high / low) <= 8.0 + math.log10(2) + 1e-9
    assert "Drawn down to 1e-08 of the strongest line" in axes.get_title()
    axes.figure.savefig(tmp_path / "spectrum.png")
    series = module.series([1, 10, 100], "y")
    curves = series.plot(nuclides=["U238", "Pa234m"])
    assert [line.get_label() for line in curves.get_lines()] == ["Pa-234m", "U-238"]
    curves.figure.savefig(tmp_path / "activities.png")
    assert (tmp_path / "activities.png").stat().st_size > 0
    without(monkeypatch, "matplotlib")
    with pytest.raises(ImportError, match="needs matplotlib"):
        module.plot_spectrum()
    with pytest.raises(ImportError, match="plot\\(\\) needs matplotlib"):
        series.plot()


def test_the_readme_example_of_decay_runs(tmp_path):
    pytest.importorskip("matplotlib")
    example = SOURCE_DIR / "examples" / "python_decay.py"
    assert readme_shows(example), "README.md does not show examples/python_decay.py"
    environment = dict(os.environ, OSTREL_DATA=str(BUNDLED_DATA))
    printed = subprocess.run([sys.executable, example], cwd=tmp_path, env=environment,
                             check=True, capture_output=True, text=True).stdout
    assert printed.startswith("30.1006")
    assert "'Cs-137': '7.943 MBq'" in printed
    assert (tmp_path / "activities.png").stat().st_size > 0
    assert (tmp_path / "spectrum.png").stat().st_size > 0


def test_the_dask_sweeps_totals_are_the_programs(program, tmp_path, monkeypatch):
    pytest.importorskip("dask.distributed")
    monkeypatch.syspath_prepend(str(SOURCE_DIR / "examples"))
    monkeypatch.setenv("OSTREL_DATA", str(BUNDLED_DATA))
    import sweep_dask
    row = sweep_dask.source_term(0.2, 10.0)
    totals = program_json(program, "U235 0.2 U238 99.8 Age 10", tmp_path)["totals"]
    assert row["bremsstrahlung"] == totals["bremsstrahlung_per_s_per_g"]
    assert row["lines"] == totals["lines_per_s_per_g"]
    assert row["total"] == totals["all_per_s_per_g"]

"""Many materials: a source's activities without its line table (the photons computed on first
use, the same numbers as a source whose lines came first), age_many against a source per
material, and both from several threads at once."""
import math
import threading

import numpy
import pytest

import ostrel
from conftest import BUNDLED_DATA

# name: (mixture, keyword arguments of Source): actinides whose fission products age with them,
# activities, weights and masses, a time unit, a body, a single fission product.
MATERIALS = {
    "spent_fuel_like": ({"U235": 3.1, "U238": 95.0, "Pu239": 0.9, "Pu240": 0.3, "Am241": 0.1,
                         "Cs137": 0.3, "Sr90": 0.2, "Eu154": 0.1}, dict(age=12.5)),
    "weapons_plutonium": ({"Pu239": 93.6, "Pu240": 5.9, "Pu241": 0.4, "Pu242": 0.1},
                          dict(age=20)),
    "cf252_activities": ({"Cf252": 3.7e10, "Cm244": 1e9}, dict(age=1, units="Bq")),
    "weight_with_mass": ({"Th232": 80, "U233": 20}, dict(age=30, units="weight", mass=250.0)),
    "grams": ({"Co60": 1e-3, "Cs137": 2.5e-2}, dict(age=3, units="g")),
    "days": ({"I131": 40, "Xe133": 60}, dict(age="8.02d")),
    "sphere": ({"Pu239": 94, "Pu240": 6}, dict(age=5, body={"density": 19.8, "sphere": 1.0})),
    "single_fission_product": ({"Sr90": 100}, dict(age=28.8)),
}

ANSWERS_OF_THE_AGING = ("activities", "composition", "input_activities", "input_composition",
                        "decay_power", "decay_powers", "total_activity", "mass", "age",
                        "diagnostics")


def aging_answers(source):
    """Every answer of a source that comes from its aging alone."""
    answers = {}
    for name in ANSWERS_OF_THE_AGING:
        value = getattr(source, name)
        answers[name] = value() if callable(value) else value
    return answers


def line_columns(lines):
    return [list(column) for column in lines]


@pytest.mark.parametrize("name", MATERIALS)
def test_a_sources_activities_without_its_lines_equal_those_of_a_source_whose_lines_came_first(
        name):
    mixture, arguments = MATERIALS[name]
    lines_first = ostrel.Source(mixture, data=BUNDLED_DATA, **arguments)
    lines = lines_first.lines()
    totals = (lines_first.line_intensity(), lines_first.total_intensity())
    activities_first = ostrel.Source(mixture, data=BUNDLED_DATA, **arguments)
    assert aging_answers(activities_first) == aging_answers(lines_first)
    # Its photons, asked for afterwards, are those of the other, to the last bit.
    assert line_columns(activities_first.lines()) == line_columns(lines)
    assert (activities_first.line_intensity(), activities_first.total_intensity()) == totals
    assert activities_first.report() == lines_first.report()


def test_a_source_body_is_refused_when_the_source_is_made():
    # The mass the curie fixes (0.88 mg) is not the sphere's (37 g): the body's figures, computed
    # with the source, refuse it at once rather than at its first photon answer.
    with pytest.raises(ValueError, match="disagrees with the body's"):
        ostrel.Source({"Co60": 3.7e10}, units="Bq", age=1, body={"density": 8.9, "sphere": 1.0},
                      data=BUNDLED_DATA)


def test_activities_alone_do_not_compute_the_line_table():
    # A mass whose lines leave the range of double while its activities do not: the activities
    # and compositions answer, so they never built the photons, and the first photon answer
    # refuses (a check that holds on a busy machine, where a timing would not).
    source = ostrel.Source({"Co60": 100}, mass=3e294, age=0, data=BUNDLED_DATA)
    assert all(math.isfinite(value) for value in source.activities(absolute=True).values())
    assert source.composition()
    with pytest.raises(ValueError, match="range of double"):
        source.lines()


def test_threads_asking_a_new_source_for_its_lines_at_once_get_the_same_table():
    mixture, arguments = MATERIALS["spent_fuel_like"]
    expected = line_columns(ostrel.Source(mixture, data=BUNDLED_DATA, **arguments).lines())
    source = ostrel.Source(mixture, data=BUNDLED_DATA, **arguments)
    tables, start = [None] * 6, threading.Barrier(6)

    def ask(place):
        start.wait()
        tables[place] = line_columns(source.lines())

    threads = [threading.Thread(target=ask, args=(place,)) for place in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(table == expected for table in tables)


def source_of_many(name):
    """The Source that age_many's row of a material stands for."""
    mixture, arguments = MATERIALS[name]
    arguments = dict(arguments)
    age = arguments.pop("age")
    return mixture, age, arguments.get("units", "atom"), ostrel.Source(
        mixture, age=age, data=BUNDLED_DATA, **arguments)


def assert_row_is_the_source(aged, row, source):
    activities = source.activities()
    assert aged.activities_of(row) == activities
    composition = source.composition()
    columns = {name: place for place, name in enumerate(aged.nuclides)}
    for name, amount in composition.items():
        assert aged.amounts[row, columns[name]] == amount
    assert {aged.nuclides[j] for j in numpy.flatnonzero(aged.reached[row])} == set(composition)
    assert aged.masses[row] == source.mass
    assert aged.ages[row] == pytest.approx(source.age, rel=1e-15)


# Each row of age_many is the Source of its material to the last bit: the same aging.
@pytest.mark.parametrize("units", ["atom", "weight", "Bq", "g"])
def test_each_row_of_age_many_is_the_source_of_its_material(units):
    names = [name for name, (_, arguments) in MATERIALS.items()
             if arguments.get("units", "atom") == units and "body" not in arguments and
             not isinstance(arguments["age"], str)]
    materials = [source_of_many(name) for name in names]
    aged = ostrel.age_many([mixture for mixture, _, _, _ in materials],
                           [age for _, age, _, _ in materials], units=units,
                           mass=[MATERIALS[name][1].get("mass") for name in names],
                           data=BUNDLED_DATA)
    assert len(aged.activities) == len(names)
    for row, (_, _, _, source) in enumerate(materials):
        assert_row_is_the_source(aged, row, source)


def test_age_many_takes_the_ages_in_a_time_unit_as_a_source_does():
    mixture = MATERIALS["days"][0]
    aged = ostrel.age_many([mixture, mixture], [8.02, 36], unit="d", data=BUNDLED_DATA)
    for row, age in enumerate(["8.02d", "36d"]):
        assert_row_is_the_source(aged, row, ostrel.Source(mixture, age=age, data=BUNDLED_DATA))


def test_age_many_gives_the_activities_of_the_whole_mass_in_a_unit():
    mixture, age, units, source = source_of_many("grams")
    aged = ostrel.age_many([mixture], [age], units=units, data=BUNDLED_DATA)
    assert aged.activities_of(0, "MBq") == pytest.approx(source.activities("MBq"), rel=1e-15)
    with pytest.raises(ValueError, match="material 0 has no mass"):
        ostrel.age_many([{"Co60": 100}], [1], data=BUNDLED_DATA).activities_of(0, "Bq")


@pytest.mark.parametrize("materials, ages, mass, message", [
    ([{"Co60": 100}, {"Co60": 60, "Cs137": 60}], [1, 1], None,
     "material 1: the shares total 120 %, more than 100 %"),
    ([{"Co60": 100}, {"Xx12": 100}], [1, 1], None, "Xx12"),
    ([{"Co60": 100}], [1, 2], None, "one age is needed for each material: 1 materials, 2 ages"),
    ([{"Co60": 100}, {"Co60": 100}], [1, float("inf")], None,
     "material 1: the age is not a finite number"),
    ([{"Co60": 100}, {}], [1, 1], None, "material 1: a mixture is a mapping"),
    ([{"Co60": 100}], ["soon"], None, "could not convert"),
    ([{"Co60": 100}, {"Co60": 100}], [1, 1], [1.0, 10**400],
     "the mass of material 1 is not a finite number"),
    ([{"Co60": 100}, {"Co60": 100}], [1, 1], [1.0, -2.0], "material 1: .*-2.0"),
    ([{"Co60": 100}], [1], [1.0, 2.0], r"one mass \(or None\) is needed for each material"),
    ([{"Co60": 1e3}], [1], 5.0, "material 0: amounts in a unit of mass"),
])
def test_age_many_refuses_a_material_naming_its_place(materials, ages, mass, message):
    units = "g" if message.startswith("material 0: amounts") else "atom"
    with pytest.raises(ValueError, match=message):
        ostrel.age_many(materials, ages, units=units, mass=mass, data=BUNDLED_DATA)


def test_age_many_refuses_an_unknown_time_unit():
    with pytest.raises(ValueError, match="unknown time unit 'weeks'"):
        ostrel.age_many([{"Co60": 100}], [1], unit="weeks", data=BUNDLED_DATA)


def test_threads_running_age_many_at_once_get_the_rows_of_one_thread():
    names = ["spent_fuel_like", "weapons_plutonium", "single_fission_product"]
    mixtures = [MATERIALS[name][0] for name in names]
    ages = [MATERIALS[name][1]["age"] for name in names]
    expected = ostrel.age_many(mixtures, ages, data=BUNDLED_DATA)
    results, start = [None] * 4, threading.Barrier(4)

    def run(place):
        start.wait()
        results[place] = ostrel.age_many(mixtures, ages, data=BUNDLED_DATA)

    threads = [threading.Thread(target=run, args=(place,)) for place in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for aged in results:
        assert aged.nuclides == expected.nuclides
        assert numpy.array_equal(aged.activities, expected.activities)
        assert numpy.array_equal(aged.amounts, expected.amounts)

"""The program's files from Python: the table of the files a run writes is the program's, and the
decks and the listing of a source are the program's files of the same problem."""
import os
import re
import subprocess

import pytest

import ostrel
from conftest import BUNDLED_DATA, FIXTURE_DATA, SOURCE_DIR

CASES = SOURCE_DIR / "tests" / "e2e" / "cases"
FIXTURE_LIB = SOURCE_DIR / "tests" / "e2e" / "fixtures" / "home" / "lib"
DATE_LINE = re.compile(r"^(.*?Ostrel Run: ).*$", re.MULTILINE)


def masked(text):
    """The text with its date masked, as the end-to-end goldens hold it."""
    return DATE_LINE.sub(lambda match: match.group(1) + "<date>", text)


def golden(case, name):
    return (CASES / case / "expected" / name).read_text()


def bin_file(path, edges=True):
    """The values of a bin-structure file (N bins: N + 1 edges) or a line list (edges=False, N
    lines): after four free lines, the count N and a free line, one value per line."""
    lines = path.read_text().splitlines()
    count = int(lines[4].split()[0]) + (1 if edges else 0)
    return [float(line.split()[0]) for line in lines[6:6 + count]]


def program_files(program, tmp_path, arguments, config):
    """The names of the files the program writes for a configuration with the arguments."""
    (tmp_path / "run.cfg").write_text(config)
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("OSTREL_")}
    environment.update(OSTREL_DATA=str(BUNDLED_DATA), OSTREL_HOME=str(SOURCE_DIR), TZ="UTC",
                       LC_ALL="C")
    subprocess.run([program, "-q", *arguments, "run.cfg"], cwd=tmp_path, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    return sorted(path.name for path in tmp_path.iterdir() if path.name != "run.cfg")


def test_the_table_lists_every_file_the_program_writes_once(program, tmp_path):
    switches = sorted({row.switch for row in ostrel.OUTPUT_FORMATS if row.switch})
    arguments = [part for switch in switches
                 for part in ([switch, "5"] if switch.startswith("--mcpl") else [switch])]
    # Californium fissions: both particle lists; the decks with every default file.
    config = "Cf252 100\nAge 1\ny\n1\n1\ny\n1\n"
    written = program_files(program, tmp_path, arguments, config)
    names = [row.file_name for row in ostrel.OUTPUT_FORMATS]
    assert sorted(names) == written
    assert len(set(names)) == len(names)
    assert len({row.name for row in ostrel.OUTPUT_FORMATS}) == len(names)
    assert {row.when for row in ostrel.OUTPUT_FORMATS} == {"always", "with decks", "on request"}
    assert all((row.switch is None) == (row.when != "on request") for row in ostrel.OUTPUT_FORMATS)


# Problems of end-to-end cases whose decks the program wrote, and the deck choices of their
# dialogues as Python gives them.
DECK_CASES = {
    # Brem off, every line discrete in a window of 100 to 2000 keV, the user's tally bins.
    "decks_all_discrete_own_window_user_tally": (
        "brem off\nCs137 60\nCo60 10\nU235 30\nAge 10\n",
        lambda: dict(window=(100, 2000),
                     tally_edges=bin_file(CASES / "decks_all_discrete_own_window_user_tally" /
                                          "input" / "mytally.dat"))),
    # The default files: the continuum bins, the default lines kept out of the default gamma
    # bins, the default tally bins; prompt fission photons in the continuum.
    "decks_californium_fission": (
        "Cf252 100\nAge 1\n",
        lambda: dict(brem_edges=bin_file(FIXTURE_LIB / "dfltbrem.dat"),
                     gamma_edges=bin_file(FIXTURE_LIB / "dfltbins.dat"),
                     discrete_lines=bin_file(FIXTURE_LIB / "dfltlins.dat", edges=False),
                     tally_edges=bin_file(FIXTURE_LIB / "dflttaly.dat"))),
}


@pytest.mark.parametrize("case", sorted(DECK_CASES))
@pytest.mark.parametrize("deck, file_name", [("mcnp_deck", "output.mci"),
                                             ("zek_deck", "output.zek")])
def test_a_deck_is_the_programs_deck_of_the_same_problem(case, deck, file_name):
    text, choices = DECK_CASES[case]
    source = ostrel.Source(text, data=FIXTURE_DATA)
    assert masked(getattr(source, deck)(**choices())) == golden(case, file_name)


def test_the_listing_is_the_programs_listing():
    case = "decks_all_discrete_own_window_user_tally"
    source = ostrel.Source(DECK_CASES[case][0], data=FIXTURE_DATA)
    assert masked(source.listing()) == golden(case, "output.lin")
    assert source.output("listing") == source.listing()


def test_the_outputs_by_name_are_the_exports():
    source = ostrel.Source({"Cs137": 100}, age=1, data=FIXTURE_DATA)
    assert source.output("json") == source.to_json()
    assert source.output("csv") == source.to_csv("lines")
    assert source.output("brem_csv") == source.to_csv("bremsstrahlung")
    assert source.output("power_csv") == source.to_csv("power")
    assert source.output("html").startswith("<!DOCTYPE html>")


@pytest.mark.parametrize("call, message", [
    (lambda s: s.output("mcnp"), "takes the deck's choices: use mcnp_deck()"),
    (lambda s: s.output("recording"), "recording file (recording) is no text of a source"),
    (lambda s: s.output("mcpl"), "MCPL particle file (mcpl) is no text of a source"),
    (lambda s: s.output("pdf"), "no output format is named 'pdf' (the formats: listing, mcnp"),
    (lambda s: s._deck("json", None, None, None, None, None), "'json' is no deck"),
    (lambda s: s.mcnp_deck(window=(2000, 100)), "window is (low, high) in keV"),
    (lambda s: s.mcnp_deck(window=(100, 2000), gamma_edges=[0, 100, 200]),
     "the deck's window is their range"),
    (lambda s: s.zek_deck(discrete_lines=[661.657]), "give gamma_edges too"),
    (lambda s: s.mcnp_deck(brem_edges=[100, 50]), "bin edge 1 (50 keV)"),
])
def test_bad_output_calls_raise_value_error_with_the_reason(call, message):
    source = ostrel.Source({"Cs137": 100}, age=1, data=FIXTURE_DATA)
    with pytest.raises(ValueError, match=re.escape(message)):
        call(source)

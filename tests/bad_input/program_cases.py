#!/usr/bin/env python3
"""Runs the real ostrel program on one kind of bad input and checks what it gets: the exit
status, the message (a text that must appear on the error stream or on standard output) and
which output files exist afterwards ("stdout_once": texts standard output holds exactly once). Each case is one row of the "Bad input" table
(in the README).

  program_cases.py --list                      the case names
  program_cases.py --ostrel PROG --case NAME   runs one case

Every case runs in a fresh temporary working directory, with OSTREL_LEGACYDATA pointing at
the small fixture library tests/fixtures/mini (unless the case gives its own data directory),
OSTREL_HOME at the repository (whose lib/ holds the default bin and line files) and the
configuration file run.cfg written from the case's text (@WORK@ in it names the working
directory), followed by the case's "options". Standard input is empty unless the case names a
file for it; "stdout_closed" makes standard output a pipe whose reader has gone. "fifos" and
"data_fifos" are named pipes made in the working and the data directory, which nothing ever
writes to. "data_relative" copies the data into the working directory under that name and
gives OSTREL_LEGACYDATA as that relative name; @WORK@ in an expected output names the working
directory.

"data_variable" names the data directory by that variable instead (OSTREL_DATA), "unset" removes
variables (OSTREL_HOME), "clean_environment" gives no OSTREL_ variable at all, and
"beside_data_files" are written beside the case's data directory (in its parent). Besides the
texts that must appear, "stdout_exact" and "stderr_exact" are whole streams, "stdout_json" a
standard output that is one JSON document, "present" and "absent" further files of the working
directory, and "files_contain" texts a written file must hold.

A run that fails must leave the working directory as it found it: each failing case starts
with the four output files of a previous run in place and checks they are still there, byte
for byte, with no other file (a temporary one) beside them.
"""

import argparse
import json
import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = SOURCE / "tests" / "fixtures"
MINI = FIXTURES / "mini"
TIMEOUT_SECONDS = 60

# A complete, well-formed problem without decks, for the cases whose bad input lies elsewhere.
PLAIN = "Co60 100\nage 1\nn\n"

PARSE_ERROR = "Error parsing your problem input and/or computing decay chain."
NO_DATABASE = "Unable to load database. Exiting..."
NO_DATA_FILES = ("Unable to read legacy DB files; Check OSTREL_DATA or OSTREL_LEGACYDATA "
                 "environment variable.")
TOTAL_ZERO = "run.cfg: the shares total 0 %: the problem holds no material\n" + PARSE_ERROR
TOTAL_OVER = "run.cfg: the shares total 110 %, more than 100 %\n" + PARSE_ERROR
TOTAL_UNDER = "Warning: The total isotope concentration is less than 99.9%"
PREMATURE_END = "Premature end of input."
RANGE_ERROR = "The result leaves the range of double: "

ALL_FILES = ("output.def", "output.lin", "output.mci", "output.zek")
USAGE_LONG_OPTIONS = "[--output-dir DIR] [--json [-]]"
BREM_NOT_FOUND = "Warning: 'dfltbrem.dat' not found; the bremsstrahlung is not counted.\n"
NO_DECKS = ("output.def", "output.lin")

# A problem without bremsstrahlung that wants decks: the dialogue goes on with the gamma-line menu.
DECKS = "brem off Co60 100\nage 1\ny\n"
# Decks whose discrete lines keep only the window 1000-1200 keV: Co-60's 1332 keV line is left
# out, so the decks carry about half of the emission and the share note is printed.
DECKS_NARROW_WINDOW = DECKS + "1\nn\n1000\n1200\n1\n"
SHARE_NOTE = "of the emission; the window 1000-1200 keV cuts the rest."


def bin_file_case(content):
    """Decks whose gamma lines are all discrete and whose scattered tally is binned by the
    user bin file bins.dat."""
    return {"config": DECKS + "1\ny\n2\nbins.dat\n", "files": {"bins.dat": content}}


def line_list_case(content):
    """Decks that keep the lines of the user line list lines.dat discrete."""
    return {"config": DECKS + "4\nlines.dat\n1\n1\n", "files": {"lines.dat": content}}


def layout(count, values):
    """A bin or line file: four free lines, the count, one free line, then the values."""
    return "title\nfree\nfree\nfree\n" + count + "\nvalues (keV)\n" + "".join(
        value + "\n" for value in values)


def truncated(name, lines):
    return "".join((MINI / name).read_text().splitlines(True)[:lines])


def without_mass(name):
    """The file with the atomic mass of its name line (the number at column 54) set to 0."""
    lines = (MINI / name).read_text().splitlines(True)
    lines[1] = lines[1][:54] + "0\n"
    return "".join(lines)


def without_half_life(name):
    """The file with the half-life (the number at column 40) of its first member line set to 0."""
    lines = (MINI / name).read_text().splitlines(True)
    first = next(i for i, line in enumerate(lines) if line.startswith("   1 "))
    lines[first] = lines[first][:40] + "0".ljust(14) + lines[first][54:]
    return "".join(lines)


BINARY = bytes(range(256)) * 8  # every byte value, NUL and line ends included

BUNDLED = SOURCE / "data"
INCOMPLETE = "incomplete data directory"


def equal_half_lives():
    """Cs-137's chains with Ba-137m given Cs-137's own half-life: both decay paths to Ba-137 then
    hold two exactly equal rates."""
    text = (MINI / "CS137.GAM").read_text()
    return text.replace("Ba-137m   BA137MI.GAM  NO_FILE     153.12       ",
                        "Ba-137m   BA137MI.GAM  NO_FILE     949252600    ")


def cut_short(directory, name, length):
    """The first bytes of a data file, as a disk that filled up would leave it."""
    return (directory / name).read_bytes()[:length]

CASES = {
    # -- the problem: shares and ages
    "share_not_a_number_alone": {
        "config": "Co60 abc\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the share 'abc' of Co-60 is not a number\n" + PARSE_ERROR],
        "exist": []},
    "share_not_a_number_beside_others": {
        "config": "Co60 abc Cs137 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the share 'abc' of Co-60 is not a number\n" + PARSE_ERROR],
        "exist": []},
    "share_hexadecimal": {
        "config": "Co60 0x10 Cs137 84\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the share '0x10' of Co-60 is not a number\n" + PARSE_ERROR],
        "exist": []},
    "share_negative": {
        "config": "Co60 -5 Cs137 105\nage 1\nn\n", "status": 255, "stderr": [PARSE_ERROR],
        "exist": []},
    "share_nan": {
        "config": "Co60 nan\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the share 'nan' of Co-60 is not a finite number\n" + PARSE_ERROR],
        "exist": []},
    "share_infinite": {
        "config": "Co60 inf\nage 1\nn\n", "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    "share_overflowing": {
        "config": "Co60 1e999\nage 1\nn\n", "status": 255, "stderr": [PARSE_ERROR],
        "exist": []},
    "age_not_a_number": {
        "config": "Co60 100\nage ten\nn\n", "status": 255,
        "stderr": ["run.cfg: the age 'ten' is not a number\n" + PARSE_ERROR], "exist": []},
    "age_hexadecimal": {
        "config": "Co60 100\nAge 0x10d\nn\n", "status": 255,
        "stderr": ["run.cfg: unknown time unit 'x10d' in the age '0x10d' (s, min, h, d or y)\n"
                   + PARSE_ERROR], "exist": []},
    "age_unit_after_blanks": {
        "config": "Co60 100 Age 36 h\nn\n", "status": 0,
        "stdout": ["Age: 129600 s, 0.00410959 yrs "], "exist": NO_DECKS},
    "age_unit_after_blanks_interactive": {
        "args": [], "stdin_text": "Co60 100\nAge 8.02 d\nn\n", "status": 0,
        "stdout": ["Age: 692928 s, 0.0219726 yrs "], "exist": NO_DECKS},
    "age_followed_by_a_nuclide": {
        "config": "Cs137 100 Age 10 Co60 5\nn\n", "status": 255,
        "stderr": ["run.cfg: 'Co60' after the age '10': the age ends the problem, and only its "
                   "time unit (s, min, h, d or y) may follow its number\n" + PARSE_ERROR],
        "exist": []},
    "age_followed_by_a_mass": {
        "config": "Co60 100\nAge 1 mass 5\nn\n", "status": 255,
        "stderr": ["run.cfg: 'mass' after the age '1': the age ends the problem"], "exist": []},
    "age_followed_by_a_word_interactive": {
        "args": [], "stdin_text": "Co60 100\nAge 36 hours\nn\n", "status": 255,
        "stderr": ["input: 'hours' after the age '36': the age ends the problem"], "exist": []},
    "age_negative": {
        "config": "Co60 100\nage -3\nn\n", "status": 0, "stdout": ["Age: -9.4608e+07 s, -3 yrs "],
        "exist": NO_DECKS},
    "age_negative_overflowing": {
        # 45 years back Pa-234m (T 69.5 s) below U-238 would need e^(1.4e7) times its amount.
        "config": "U238 95 U234 5\nage -45\nn\n", "status": 255,
        "stderr": ["run.cfg: the result leaves the range of double: an amount of the mixture is "
                   "not a finite number\n" + PARSE_ERROR], "exist": []},
    "age_negative_lines_overflowing": {
        # 0.00232 years back the amounts are finite but Pa-234m's line intensities are not.
        "config": "U-238 1.0\nAge -232e-5\nn\n", "status": 255,
        "stderr": ["Problem computing gamma distributions from aged mixture.",
                   RANGE_ERROR + "a gamma-ray intensity is not a finite number."],
        "exist": []},
    "result_activity_overflowing": {
        # 0.002261 years back the amounts and lines are finite, Pa-234m's activity is not: the
        # JSON document would say null and the page inf.
        "args": ["--json", "--html", "run.cfg"], "files": {"run.cfg": "U238 5\nAge -2261e-6\nn\n"},
        "status": 255,
        "stderr": [RANGE_ERROR + "the activity of Pa-234m in the aged mixture is not a finite "
                   "number."], "exist": []},
    "result_of_the_mass_overflowing": {
        # Per gram every number is finite; for 1e300 g the activities and emissions are not.
        "args": ["--json", "run.cfg"], "files": {"run.cfg": "Co60 100 mass 1e300\nAge 1\nn\n"},
        "status": 255,
        "stderr": ["run.cfg: the activity before aging of the mass, 4.18754e+13 per gram times "
                   "1e+300 g, leaves the range of double\n" + PARSE_ERROR], "exist": []},
    "result_line_emission_of_the_mass_overflowing": {
        "config": "Co60 100 mass 3e294\nAge 0\nn\n", "status": 255,
        "stderr": [RANGE_ERROR + "the total gamma line intensity for the mass of 3e+294 g is not "
                   "a finite number."], "exist": []},
    "mcpl_sphere_beyond_single_precision": {
        # A radius finite in double, beyond the float of the file's positions (+-inf there).
        "args": ["--mcpl", "10", "--mcpl-sphere", "1e300", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["--mcpl-sphere: '1e300' is not a radius the particle file can hold "
                   "(single-precision positions: at most 3.40282e+38 cm)"], "exist": []},
    "floor_beyond_one": {
        "args": ["--json", "--floor", "2", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["--floor: '2' is not a fraction of the strongest line (a number from 0 to 1)"],
        "exist": []},
    "floor_not_a_number": {
        "args": ["--csv", "--floor=-1e-8", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["--floor: '-1e-8' is not a fraction of the strongest line (a number from 0 "
                   "to 1)"], "exist": []},
    "mcpl_neutrons_zero": {
        "args": ["--mcpl-neutrons", "0", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["--mcpl-neutrons: '0' is not a number of neutrons (a whole number, at least "
                   "1)"], "exist": []},
    "mcpl_neutrons_not_a_whole_number": {
        "args": ["--mcpl-neutrons", "2.5", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["--mcpl-neutrons: '2.5' is not a number of neutrons (a whole number, at "
                   "least 1)"], "exist": []},
    "mcpl_neutrons_of_a_source_without_fission": {
        "args": ["--json", "--mcpl-neutrons", "10", "run.cfg"], "files": {"run.cfg": PLAIN},
        "status": 255,
        "stderr": ["Unable to write MCPL particle file 'output-neutrons.mcpl': the source emits "
                   "no spontaneous-fission neutrons to sample"], "exist": []},
    "age_nan": {
        "config": "Co60 100\nage nan\nn\n", "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    "age_infinite": {
        "config": "Co60 100\nage -inf\nn\n", "status": 255, "stderr": [PARSE_ERROR],
        "exist": []},
    "age_beyond_seconds": {
        "config": "Co60 100\nage 9.9e300\nn\n", "status": 255,
        "stderr": ["run.cfg: the age '9.9e300' is not a finite number of seconds\n" + PARSE_ERROR],
        "exist": []},
    "age_missing": {
        "config": "Co60 100\n", "status": 255, "stderr": [PARSE_ERROR, "Co60 100 "],
        "exist": []},
    # -- the total of the shares
    "total_zero": {
        "config": "Co60 0\nage 1\nn\n", "status": 255, "stderr": [TOTAL_ZERO], "exist": []},
    "nuclide_named_twice": {
        "config": "units Bq Co60 1 Co60 2\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: Co-60 is named twice ('Co60' and 'Co60'): give each nuclide once\n"
                   + PARSE_ERROR], "exist": []},
    "units_given_twice": {
        "config": "units Bq Co60 3.7e10 units Ci Cs137 1\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: a second 'units' item: each is given once in a problem\n"
                   + PARSE_ERROR], "exist": []},
    "matrix_unknown": {
        "config": "Sr90 100 matrix lead\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: unknown matrix 'lead' after 'matrix': an element symbol (Pb) or "
                   "atomic number (1 to 111)\n" + PARSE_ERROR], "exist": []},
    "matrix_given_twice": {
        "config": "matrix Pb Sr90 100 matrix 74\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: a second 'matrix' item: each is given once in a problem\n"
                   + PARSE_ERROR], "exist": []},
    "mass_of_infinite_activity": {
        "config": "Co60 100 mass 1e308\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the activity before aging of the mass, ", "leaves the range of double\n"
                   + PARSE_ERROR], "exist": []},
    "mass_subnormal": {
        "config": "Co60 100 mass 1e-320\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the mass '1e-320' is too small to count with"], "exist": []},
    "mass_of_activities_underflowing": {
        "config": "units Bq Co60 1e-300\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the mass the activities fix, 2.38804e-314 g, is too small to count "
                   "with\n" + PARSE_ERROR], "exist": []},
    "total_below_99_9_percent": {
        "config": "Co60 50\nage 1\nn\n", "status": 0, "stdout": [TOTAL_UNDER],
        "exist": NO_DECKS},
    "total_above_100_percent": {
        "config": "Co60 60 Cs137 50\nage 1\nn\n", "status": 255, "stderr": [TOTAL_OVER],
        "exist": []},
    # -- nuclides
    "nuclide_unknown": {
        "config": "Xx12 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: unknown nuclide 'Xx12'\n" + PARSE_ERROR, "Xx12 100"], "exist": []},
    "nuclide_without_data": {
        "config": "Fe55 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: no data for Fe-55 in the loaded library\n" + PARSE_ERROR,
                   "Fe55 100"],
        "exist": []},
    # -- the problem: units, masses and time units
    "units_unknown": {
        "config": "units grams\nCo60 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: unknown unit 'grams' after 'units' (atom, weight, Bq or Ci)\n" +
                   PARSE_ERROR], "exist": []},
    "units_activity_of_a_stable_nuclide": {
        "config": "units Bq\nCo60 1e6 Ni60 1e6\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: Ni-60 is stable: it has no activity to give in Bq\n" + PARSE_ERROR],
        "exist": []},
    "units_weight_nuclide_without_data": {
        "config": "units weight\nFe55 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: no data for Fe-55 in the loaded library\n" + PARSE_ERROR],
        "exist": []},
    "mass_with_activities": {
        "config": "units Ci mass 5\nCo60 1\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: a mass cannot be given with activities (units Ci): the activities "
                   "fix the mass\n" + PARSE_ERROR], "exist": []},
    "mass_not_positive": {
        "config": "mass -3\nCo60 100\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the mass '-3' is not a positive number of grams\n" + PARSE_ERROR],
        "exist": []},
    "age_unit_unknown": {
        "config": "Co60 100\nage 36hours\nn\n", "status": 255,
        "stderr": ["run.cfg: unknown time unit 'hours' in the age '36hours' (s, min, h, d or "
                   "y)\n" + PARSE_ERROR], "exist": []},
    # -- the source body
    "body_density_not_positive": {
        "config": "Co60 100 density 0 sphere 2\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the density (g/cm3) after 'density' '0' is not a positive number\n"
                   + PARSE_ERROR], "exist": []},
    "body_size_negative": {
        "config": "Co60 100 density 8 sphere -1\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the radius (cm) of 'sphere' '-1' is not a positive number\n"
                   + PARSE_ERROR], "exist": []},
    "body_shape_without_its_dimensions": {
        "config": "Co60 100 density 8 cylinder 2\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the height (cm) of 'cylinder' 'age' is not a number\n"
                   + PARSE_ERROR], "exist": []},
    "body_shape_without_density": {
        "config": "Co60 100 sphere 2\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the sphere has no density: give 'density <g/cm3>' of its "
                   "material\n" + PARSE_ERROR], "exist": []},
    "body_shell_material_unknown": {
        "config": "Co60 100 density 8 sphere 2 shell unobtainium 1\nage 1\nn\n",
        "status": 255,
        "stderr": ["run.cfg: 'shell unobtainium': unknown material 'unobtainium': expected air, "
                   "water, concrete, steel, aluminium, glass, polyethylene, lead, tungsten, "
                   "uranium or an element symbol\n" + PARSE_ERROR], "exist": []},
    "body_distance_inside": {
        "config": "Co60 100 density 8 sphere 2 shell steel 1 distance 2.5\nage 1\nn\n",
        "status": 255,
        "stderr": ["run.cfg: the distance 2.5 cm lies inside the sphere and its shells, which "
                   "reach 3 cm from its centre towards the dose point\n" + PARSE_ERROR],
        "exist": []},
    "body_mass_disagrees": {
        "config": "Co60 100 mass 10 density 8 sphere 2\nage 1\nn\n", "status": 255,
        "stderr": ["run.cfg: the mass 10 g disagrees with the sphere's 268.083 g (volume x "
                   "density) by more than 1 %\n" + PARSE_ERROR], "exist": []},
    "body_without_attenuation_tables": {
        "config": "Co60 100 density 8 sphere 2\nage 1\nn\n", "status": 255,
        "stderr": ["Problem computing the source body: a source body needs "
                   "the attenuation tables (SY.ATN) of the data directory, which it does not "
                   "hold"], "exist": []},
    # -- the configuration file
    "config_missing": {
        "args": ["nosuch.cfg"], "status": 255,
        "stderr": ["Unable to open config file 'nosuch.cfg'."], "exist": []},
    "config_empty": {"config": "", "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    "config_truncated_in_problem": {
        "config": "Co60 10", "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    "config_truncated_in_dialogue": {
        "config": DECKS + "3\n", "status": 255, "stderr": [PREMATURE_END], "exist": []},
    "config_binary": {"config": BINARY, "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    # A file that ends where the deck questions begin asks for no decks; its recording says so.
    "config_problem_only": {
        "config": "Cs137 100 Age 10", "status": 0, "stderr_exact": "", "exist": NO_DECKS,
        "files_contain": {"output.def": ["Cs137 100 Age 10\nn\n"]}},
    "config_problem_then_comments": {
        "config": "Co60 100\nage 1\n# no decks\n", "status": 0, "stderr_exact": "",
        "exist": NO_DECKS},
    "interactive_problem_only": {
        # Typed input is asked until it answers: its end there is premature.
        "args": [], "stdin_text": "Co60 100 age 1\n", "status": 255, "stderr": [PREMATURE_END],
        "exist": []},
    "interactive_without_input": {
        "args": [], "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    # -- the data directory
    "data_without_index": {
        "data": FIXTURES / "no_index", "status": 255, "stderr": [NO_DATABASE], "exist": []},
    "data_missing_directory": {
        "data": "nosuch-data", "status": 255,
        "stderr": [NO_DATABASE + "\nData directories tried: "
                   "nosuch-data (OSTREL_LEGACYDATA)\n"], "exist": []},
    "data_variable_empty": {
        # An empty OSTREL_LEGACYDATA counts as unset (it would look for /Index): with no
        # ./data in the working directory the bundled data under OSTREL_HOME serve.
        "data": "", "status": 0, "exist": NO_DECKS},
    "data_only_missing_files": {
        "data": FIXTURES / "missing_files", "status": 255,
        "stderr": [NO_DATA_FILES, NO_DATABASE], "exist": []},
    "data_truncated_file": {
        "data_files": {"Index": "CO60\n", "CO60.GAM": truncated("CO60.GAM", 20)},
        "status": 255, "stderr": [NO_DATA_FILES, NO_DATABASE], "exist": []},
    "data_binary_files": {
        "data_files": {"Index": BINARY, "CO60.GAM": BINARY},
        "status": 255, "stderr": [NO_DATA_FILES, NO_DATABASE], "exist": []},
    "data_truncated_file_among_good_ones": {
        # The mini library with Co-60's chain file cut short: Co-60 has no data, Cs-137 has.
        "data_copy": MINI, "data_files": {"CO60.GAM": truncated("CO60.GAM", 26)},
        "status": 255, "stderr": [PARSE_ERROR],
        "exist": [], "also": {"config": "Cs137 100\nage 1\nn\n", "status": 0}},
    "data_nuclide_without_mass": {
        # Co-60's file gives no atomic mass: the input weighs nothing, so no intensity per gram.
        "data_copy": MINI, "data_files": {"CO60.GAM": without_mass("CO60.GAM")},
        "status": 255, "stderr": ["Problem computing gamma distributions from aged mixture."],
        "exist": []},
    "data_decay_without_half_life": {
        # Co-60's member line gives the half-life 0 although Co-60 decays to Ni-60.
        "data_copy": MINI, "data_files": {"CO60.GAM": without_half_life("CO60.GAM")},
        "status": 255, "stderr": [PARSE_ERROR], "exist": []},
    "data_names_outside": {
        # Index entries and member file names with ../, ..\ and absolute paths are never
        # opened; HEAD, a Co-60 chain inside the directory, is.
        "data": FIXTURES / "escape" / "lib", "status": 0,
        "exist": NO_DECKS},
    "data_absurd_counts": {
        # Chain, member, gamma and bin counts up to 2e9: each such file is refused without
        # allocating; the one good file (Co-60) is used.
        "data": FIXTURES / "rejects", "status": 0,
        "exist": NO_DECKS},
    # -- bin-structure files
    "bin_file_missing": {
        "config": DECKS + "1\ny\n2\nnosuch.dat\n", "status": 255,
        "stderr": ["Unable to locate 'nosuch.dat' in any of the following locations:"],
        "exist": []},
    "bin_file_short": {
        **bin_file_case(layout("3", ["10", "20"])), "status": 255,
        "stderr": ["Bin file 'bins.dat' announces 3 bins (4 edges) but ends after 2 of them."],
        "exist": []},
    "bin_file_unsorted": {
        **bin_file_case(layout("2", ["30", "20", "10"])), "status": 255,
        "stderr": ["Bin file 'bins.dat', line 8: edge 20 keV does not lie above the edge 30 "
                   "keV before it."], "exist": []},
    "bin_file_count_zero": {
        **bin_file_case(layout("0", ["10", "20"])), "status": 255,
        "stderr": ["Error parsing bins.dat\n"], "exist": []},
    "bin_file_count_absurd": {
        **bin_file_case(layout("2000000000", ["10", "20"])), "status": 255,
        "stderr": ["Bin file 'bins.dat' announces 2000000000 bins; at most 1000000 are "
                   "accepted."], "exist": []},
    "bin_file_not_a_number": {
        **bin_file_case(layout("2", ["10", "twenty", "30"])), "status": 255,
        "stderr": ["Bin file 'bins.dat', line 8: 'twenty' is not an energy in keV."],
        "exist": []},
    # -- line-list files
    "line_list_missing": {
        "config": DECKS + "4\nnosuch.dat\n1\n1\n", "status": 255,
        "stderr": ["Unable to locate 'nosuch.dat' in any of the following locations:"],
        "exist": []},
    "line_list_short": {
        **line_list_case(layout("3", ["1173.2", "1332.5"])), "status": 255,
        "stderr": ["Line list 'lines.dat' announces 3 lines but ends after 2 of them."],
        "exist": []},
    "line_list_unsorted": {
        **line_list_case(layout("2", ["1332.5", "1173.2"])), "status": 0,
        "exist": ALL_FILES},
    "line_list_count_zero": {
        **line_list_case(layout("0", [])), "status": 0, "exist": ALL_FILES},
    "line_list_count_absurd": {
        **line_list_case(layout("2000000000", ["1173.2"])), "status": 255,
        "stderr": ["Line list 'lines.dat' announces 2000000000 lines; at most 1000000 are "
                   "accepted."], "exist": []},
    # -- inputs that are not files
    "config_device": {
        "args": ["/dev/zero"], "status": 255,
        "stderr": ["Error: a line of config file '/dev/zero' is longer than 1048576 bytes (1 MB)."],
        "exist": []},
    "standard_input_device": {
        "args": [], "stdin": "/dev/zero", "status": 255,
        "stderr": ["Error: a line of standard input is longer than 1048576 bytes (1 MB)."],
        "exist": []},
    "data_file_fifo": {
        # Co-60's data file is a named pipe: never opened, so Co-60 has no data; Cs-137 has.
        "data_copy": MINI, "data_fifos": ["CO60.GAM"], "status": 255, "stderr": [PARSE_ERROR],
        "exist": [], "also": {"config": "Cs137 100\nage 1\nn\n", "status": 0}},
    "data_index_fifo": {
        # A named pipe for the index: the directory holds no data (opening it would block).
        "data_copy": MINI, "data_fifos": ["Index"], "status": 255, "stderr": [NO_DATABASE],
        "exist": []},
    "data_readme_fifo": {
        # A converter-made directory whose README is a named pipe lacks its completeness mark.
        "data_copy": BUNDLED, "data_fifos": ["README"], "status": 255,
        "stderr": [INCOMPLETE, "README is missing", NO_DATABASE], "exist": []},
    "bin_file_fifo": {
        "config": DECKS + "1\ny\n2\nbins.dat\n", "fifos": ["bins.dat"], "status": 255,
        "stderr": ["Unable to locate 'bins.dat' in any of the following locations:"],
        "exist": []},
    "bin_file_absolute": {
        # An absolute name is opened as given, not looked for below the search directories.
        "config": DECKS + "1\ny\n2\n@WORK@/sub/bins.dat\n",
        "files": {"sub/bins.dat": layout("2", ["10", "20", "3000"])}, "status": 0,
        "exist": ALL_FILES},
    "bin_file_long_line": {
        **bin_file_case(layout("2", ["10", "20" + " " * 1048576, "3000"])), "status": 255,
        "stderr": ["Bin file 'bins.dat' has a line longer than 1048576 bytes (1 MB)."],
        "exist": []},
    # -- the working directory
    "working_directory_unwritable": {
        "unwritable": True, "status": 255,
        "stderr": ["Unable to open recording file 'output.def'"], "exist": []},
    "earlier_run_files_named": {
        # Decks and a particle file of an earlier run beside the files of a run without them.
        "files": {"output.mci": "an earlier deck\n", "output.zek": "an earlier deck\n",
                  "output.mcpl": "earlier particles\n"},
        "status": 0,
        "stdout": ["Warning: 'output.mci' is a file of an earlier run; this run did not write "
                   "it.\nWarning: 'output.zek' is a file of an earlier run; this run did not "
                   "write it.\nWarning: 'output.mcpl' is a file of an earlier run; this run did "
                   "not write it.\n"],
        "exist": ALL_FILES},
    # -- standard output and the disk
    "standard_output_closed": {
        # `ostrel run.cfg | head -1`: the reader has gone before the run writes.
        "stdout_closed": True, "status": 255,
        "stderr": ["Unable to write standard output: Broken pipe"], "exist": []},
    "particle_file_beyond_the_disk": {
        # 10^17 photons of 28 bytes: refused before a photon is drawn.
        "options": ["--mcpl", "100000000000000000"], "status": 255,
        "stderr": ["Unable to write MCPL particle file 'output.mcpl': 100000000000000000 "
                   "photons need up to 2800000000000004"],
        "exist": []},
    # -- damaged data files of daughters, torn data directories
    "data_daughter_file_cut_short": {
        # Fe-60 -> Co-60m -> Co-60: Co-60's own file cut to 26 bytes must not make it stable.
        "data_files": {"CO60.GAM": cut_short(BUNDLED, "CO60.GAM", 26)}, "data_copy": BUNDLED,
        "config": "Fe60 100\nage 1\nn\n", "status": 255,
        "stderr": ["CO60.GAM: the decay data of Co-60 cannot be read", PARSE_ERROR], "exist": []},
    "data_damaged_file_of_the_input": {
        "data_files": {"CO60.GAM": cut_short(BUNDLED, "CO60.GAM", 26)}, "data_copy": BUNDLED,
        "config": PLAIN, "status": 255,
        "stderr": ["CO60.GAM: the decay data of Co-60 cannot be read", PARSE_ERROR], "exist": []},
    "data_fission_file_cut_short": {
        # Cf-252's yields cut short: without them it would pass for a plain alpha emitter.
        "data_files": {"CF252.SFY": cut_short(BUNDLED, "CF252.SFY", 200)}, "data_copy": BUNDLED,
        "config": "Cf252 100\nage 1\nn\n", "status": 255,
        "stderr": ["CF252.SFY: the fission products of Cf-252 cannot be read", PARSE_ERROR],
        "exist": []},
    "data_daughter_file_garbage_whole_read": {
        # A directory of the user's own (no converter marks) is read whole, with the same rule.
        "data_files": {"NI60.GAM": BINARY}, "data_copy": MINI, "status": 255,
        "stderr": ["NI60.GAM: the decay data of Ni-60 cannot be read", PARSE_ERROR],
        "exist": []},
    "data_equal_half_lives": {
        # The aging meets the equal rates on the path to Ba-137m: the message, once, on
        # standard output, in the words the program always used.
        "data_files": {"CS137.GAM": equal_half_lives()}, "data_copy": MINI,
        "config": "Cs137 100\nage 1\nn\n", "status": 0,
        "stdout_once": ["Error, halflives equal\n"], "exist": NO_DECKS},
    "data_directory_without_readme": {
        "data_files": {}, "data_copy": BUNDLED, "data_remove": ["README"], "status": 255,
        "stderr": [INCOMPLETE, "README is missing", NO_DATABASE], "exist": []},
    "data_refused_file_below_an_isomer": {
        # Co-60's file cut short: Co-60m, whose decay reaches Co-60, is refused with it.
        "data_files": {"CO60.GAM": cut_short(BUNDLED, "CO60.GAM", 26)}, "data_copy": BUNDLED,
        "config": "Co60m 100\nage 5\nn\n", "status": 255,
        "stderr": ["CO60.GAM: the decay data of Co-60 cannot be read", PARSE_ERROR], "exist": []},
    "data_directory_relative": {
        # OSTREL_LEGACYDATA=mydata: the directory is named by its absolute path.
        "data_relative": "mydata", "args": ["--version"], "status": 0,
        "stdout": ["Data directory: @WORK@/mydata\n"], "exist": []},
    "data_stray_backup_file": {
        # A backup beside the converter's files is named, not counted against the mark.
        "data_files": {"CS137-backup.GAM": (BUNDLED / "CS137.GAM").read_bytes()},
        "data_copy": BUNDLED, "args": ["--version"], "status": 0,
        "stdout": ["Note: CS137-backup.GAM is not a file ostrel-convert writes; it is not read\n"],
        "exist": [], "also": {"args": None, "config": "Cs137 100\nage 1\nn\n", "status": 0}},
    # -- the command line: help, quiet, results on standard output, counts with an exponent
    "help_short_switch": {
        "args": ["-h"], "status": 0, "stderr_exact": "",
        "stdout": [USAGE_LONG_OPTIONS, "  --json -, --csv -: ", "dfltbrem.dat"], "exist": []},
    "usage_after_an_error_lists_the_long_options": {
        "args": ["--jsno"], "status": 255,
        "stderr": ["Unrecognized option '--jsno'\n", USAGE_LONG_OPTIONS, "[--mcpl N]"],
        "exist": []},
    "decks_share_note": {
        "config": DECKS_NARROW_WINDOW, "status": 0, "stdout": [SHARE_NOTE], "exist": ALL_FILES},
    "quiet_silences_the_share_note": {
        "config": DECKS_NARROW_WINDOW, "options": ["-q"], "status": 0, "stdout_exact": "",
        "stderr_exact": "", "exist": ALL_FILES},
    "quiet_silences_the_total_warning": {
        "config": "Co60 50\nage 1\nn\n", "options": ["-q"], "status": 0, "stdout_exact": "",
        "exist": NO_DECKS},
    "json_to_standard_output": {
        "config": DECKS_NARROW_WINDOW, "options": ["--json", "-"], "status": 0,
        "stdout_json": True, "stderr": [SHARE_NOTE], "absent": ["output.json"],
        "exist": ALL_FILES},
    "json_to_standard_output_quiet": {
        "options": ["-q", "--json=-"], "status": 0, "stdout_json": True, "stderr_exact": "",
        "absent": ["output.json"], "exist": NO_DECKS},
    "csv_to_standard_output": {
        "options": ["--csv", "-"], "status": 0, "stdout_once": [
            "energy_keV,intensity_per_s_per_g,emitter,daughter,parents,type\n"],
        "stderr": ["Input composition"], "absent": ["output.csv"],
        "present": ["output_brem.csv", "output_power.csv"], "exist": NO_DECKS},
    "json_and_csv_to_standard_output": {
        "options": ["--json", "-", "--csv", "-"], "status": 255,
        "stderr": ["--json - and --csv -: only one result can go to standard output"],
        "exist": []},
    "mcpl_count_with_an_exponent": {
        "options": ["--mcpl", "1e3", "--seed", "1"], "status": 0, "present": ["output.mcpl"],
        "exist": NO_DECKS},
    "mcpl_count_with_an_exponent_not_whole": {
        "options": ["--mcpl", "2.5e0"], "status": 255,
        "stderr": ["--mcpl: '2.5e0' is not a number of photons (a whole number, at least 1)"],
        "exist": []},
    # -- where the data and the default bin files are found
    "default_bins_beside_the_data": {
        # OSTREL_DATA alone: the lib/ beside the data directory serves the default bins.
        "data_files": {}, "data_copy": MINI, "data_variable": "OSTREL_DATA",
        "unset": ["OSTREL_HOME"],
        "beside_data_files": {"lib/dfltbrem.dat": (SOURCE / "lib" / "dfltbrem.dat").read_bytes()},
        "config": "Co60 100\nage 1\n", "status": 0, "stderr_exact": "", "exist": NO_DECKS,
        "files_contain": {"output.lin": ["Bremsstrahlung counted from "]}},
    "default_bins_missing_are_warned_of": {
        "data_files": {}, "data_copy": MINI, "data_variable": "OSTREL_DATA",
        "unset": ["OSTREL_HOME"], "config": "Co60 100\nage 1\n", "options": ["-q"],
        "status": 0, "stdout_exact": "", "stderr_exact": BREM_NOT_FOUND, "exist": NO_DECKS,
        "files_contain": {"output.lin": ["Bremsstrahlung not counted"]}},
    "version_names_the_places_of_the_default_bins": {
        "data_files": {}, "data_copy": MINI, "data_variable": "OSTREL_DATA",
        "unset": ["OSTREL_HOME"], "beside_data_files": {"lib/dfltbins.dat": "bins\n"},
        "args": ["--version"], "status": 0,
        "stdout": ["Default bin and line files looked for in: ./lib, ",
                   "/lib (beside the data directory)\n"], "exist": []},
    "build_tree_program_outside_the_repository": {
        # No OSTREL_ variable, run outside the repository: the source tree's data and lib/.
        "clean_environment": True, "config": "Cs137 100 Age 10", "status": 0,
        "stderr_exact": "", "exist": NO_DECKS,
        "files_contain": {"output.lin": ["Cs-137  100%", "Bremsstrahlung counted from "]}},
    "data_directory_missing_files": {
        "data_files": {}, "data_copy": BUNDLED, "data_remove": ["U238.GAM", "ZR99.GAM"],
        "status": 255, "stderr": [INCOMPLETE, "decay data files (.GAM)", NO_DATABASE],
        "exist": []},
    "data_directory_missing_electron_file": {
        "data_files": {}, "data_copy": BUNDLED, "data_remove": ["SR90.ELE"],
        "status": 255, "stderr": [INCOMPLETE, "electron spectrum files (.ELE)", NO_DATABASE],
        "exist": []},
}


def previous_output(name):
    return f"{name} of a previous run\n".encode()


def as_bytes(content):
    return content if isinstance(content, bytes) else content.encode()


def make_unwritable(work):
    """The working directory made read-only; as root, whom permissions do not stop, /proc
    (where no file can be created) serves instead."""
    work.chmod(stat.S_IRUSR | stat.S_IXUSR)
    if not os.access(work, os.W_OK):
        return work
    work.chmod(stat.S_IRWXU)
    return pathlib.Path("/proc")


def run(ostrel, case, root):
    work = pathlib.Path(tempfile.mkdtemp(dir=root))
    data = case.get("data", MINI)
    if "data_files" in case:
        data = pathlib.Path(tempfile.mkdtemp(dir=root)) / "data"
        if "data_copy" in case:
            shutil.copytree(case["data_copy"], data)
        data.mkdir(exist_ok=True)
        for name, content in case["data_files"].items():
            (data / name).write_bytes(as_bytes(content))
        for name in case.get("data_remove", []):
            (data / name).unlink()
    if "data_fifos" in case:
        data = pathlib.Path(tempfile.mkdtemp(dir=root)) / "data"
        shutil.copytree(case["data_copy"], data)
        for name in case["data_fifos"]:
            (data / name).unlink()
            os.mkfifo(data / name)
    if "data_relative" in case:
        shutil.copytree(case.get("data_copy", MINI), work / case["data_relative"])
        data = case["data_relative"]
    for name, content in case.get("beside_data_files", {}).items():
        (pathlib.Path(data).parent / name).parent.mkdir(parents=True, exist_ok=True)
        (pathlib.Path(data).parent / name).write_bytes(as_bytes(content))
    env = {key: value for key, value in os.environ.items() if not key.startswith("OSTREL_")}
    env.update({case.get("data_variable", "OSTREL_LEGACYDATA"): str(data),
                "OSTREL_HOME": str(SOURCE), "LC_ALL": "C"})
    for name in case.get("unset", []):
        env.pop(name, None)
    if case.get("clean_environment"):
        env = {key: value for key, value in env.items() if not key.startswith("OSTREL_")}
    args = case.get("args")
    if args is None:
        config = as_bytes(case.get("config", PLAIN)).replace(b"@WORK@", str(work).encode())
        (work / "run.cfg").write_bytes(config)
        args = [str(work / "run.cfg")] + case.get("options", [])
    for name, content in case.get("files", {}).items():
        (work / name).parent.mkdir(parents=True, exist_ok=True)
        (work / name).write_bytes(as_bytes(content))
    for name in case.get("fifos", []):
        os.mkfifo(work / name)
    if case["status"] != 0 and not case.get("unwritable"):
        for name in ALL_FILES:
            (work / name).write_bytes(previous_output(name))
    cwd = make_unwritable(work) if case.get("unwritable") else work
    stdout = subprocess.PIPE
    if case.get("stdout_closed"):
        reader, stdout = os.pipe()
        os.close(reader)  # a reader that has gone: every write to the pipe fails
    stdin_path = case.get("stdin", os.devnull)
    if "stdin_text" in case:
        stdin_path = work / "stdin.txt"
        stdin_path.write_bytes(as_bytes(case["stdin_text"]))
    with open(stdin_path, "rb") as stdin:
        completed = subprocess.run([ostrel] + args, cwd=cwd, env=env, stdin=stdin,
                                   stdout=stdout, stderr=subprocess.PIPE,
                                   timeout=TIMEOUT_SECONDS)
    if case.get("stdout_closed"):
        os.close(stdout)
    work.chmod(stat.S_IRWXU)
    return completed, work


def check(ostrel, name, case, root):
    completed, work = run(ostrel, case, root)
    stdout = (completed.stdout or b"").decode("latin-1")
    stderr = completed.stderr.decode("latin-1")
    failures = []
    if completed.returncode != case["status"]:
        failures.append(f"status {completed.returncode}, expected {case['status']}")
    for text in case.get("stderr", []):
        if text not in stderr:
            failures.append(f"error stream lacks {text!r}")
    for text in case.get("stdout", []):
        text = text.replace("@WORK@", os.path.realpath(work))
        if text not in stdout:
            failures.append(f"standard output lacks {text!r}")
    for text in case.get("stdout_once", []):
        if stdout.count(text) != 1:
            failures.append(f"standard output holds {text!r} {stdout.count(text)} times, not once")
    if "stdout_exact" in case and stdout != case["stdout_exact"]:
        failures.append(f"standard output is not exactly {case['stdout_exact']!r}")
    if "stderr_exact" in case and stderr != case["stderr_exact"]:
        failures.append(f"the error stream is not exactly {case['stderr_exact']!r}")
    if case.get("stdout_json"):
        try:
            document = json.loads(stdout)
            if not isinstance(document, dict) or "lines" not in document:
                failures.append("standard output is a JSON document without lines")
        except ValueError as error:
            failures.append(f"standard output is not one JSON document: {error}")
    for name in case.get("present", []):
        if not (work / name).exists():
            failures.append(f"{name} was not written")
    for name in case.get("absent", []):
        if (work / name).exists():
            failures.append(f"{name} was written")
    for name, texts in case.get("files_contain", {}).items():
        content = (work / name).read_text(errors="replace") if (work / name).exists() else ""
        for text in texts:
            if text not in content:
                failures.append(f"{name} lacks {text!r}")
    if case["status"] != 0 and not case.get("unwritable"):
        inputs = {pathlib.Path(name).parts[0] for name in case.get("files", {})}
        inputs |= set(case.get("fifos", [])) | ({"run.cfg"} if case.get("args") is None else set())
        inputs |= {"stdin.txt"} if "stdin_text" in case else set()
        left = sorted(path.name for path in work.iterdir() if path.name not in inputs)
        if left != sorted(ALL_FILES):
            failures.append(f"the failed run left {left}, expected only the previous outputs")
        for name in ALL_FILES:
            if (work / name).is_file() and (work / name).read_bytes() != previous_output(name):
                failures.append(f"the failed run changed the previous {name}")
    elif "exist" in case:
        produced = sorted(name for name in ALL_FILES if (work / name).exists())
        if produced != sorted(case["exist"]):
            failures.append(f"output files {produced}, expected {sorted(case['exist'])}")
    if failures:
        failures.append(f"stdout:\n{stdout[-2000:]}\nstderr:\n{stderr[-2000:]}")
        return [f"{name}: {failure}" for failure in failures]
    if case.get("also"):
        # A second run on the same data: only its status is checked.
        again = {key: value for key, value in case.items()
                 if key not in ("also", "exist", "stderr", "stdout")}
        again.update(case["also"])
        return check(ostrel, name + " (second run)", again, root)
    return []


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
    root = pathlib.Path(tempfile.mkdtemp(prefix="ostrel-bad-input-"))
    try:
        failures = check(options.ostrel, options.case, CASES[options.case], root)
    finally:
        for path in root.rglob("*"):
            if path.is_dir():
                path.chmod(stat.S_IRWXU)
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"case {options.case}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

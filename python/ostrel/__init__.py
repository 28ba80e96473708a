"""Gamma-ray source terms of radioactive materials.

A Source is a mixture of nuclides aged by a number of years: its aged composition and
activities, its gamma and X-ray lines (keV, photons per second per gram of the input
material), its bremsstrahlung spectrum on any binning, and photons sampled from it. The shares
may be atom or weight percent or activities (Bq, Ci), the age may carry a time unit, and a
mass turns the answers per gram into those of the whole material. Example::

    import ostrel
    source = ostrel.Source({"U238": 99.8, "U235": 0.2}, age=10)
    lines = source.lines()            # lines.energy, lines.intensity, lines.emitter, ...
    energies = source.sample(100000, seed=1)
    sealed = ostrel.Source({"Co60": 3.7e10}, units="Bq", age="8.02d")
    sealed.mass, sealed.activities(absolute=True)   # grams; Bq of each nuclide now

The nuclear data come from the data directory passed as data=, else from the library's default
place ($OSTREL_LEGACYDATA, $OSTREL_DATA, ./data, the installed data), else from the data
installed with this package.
"""

import math
import operator
import os
import re
from collections import namedtuple

import numpy

from . import _ostrel

__all__ = ["Source", "Lines", "AgeSeries", "age_series", "UNITS", "OutputFormat", "OUTPUT_FORMATS"]
__version__ = _ostrel.__version__

# The input units of the configuration language; atom percent is the language's default.
UNITS = tuple(_ostrel.units)

Lines = namedtuple("Lines", "energy intensity emitter daughter parents description")
Lines.__doc__ = """The gamma and X-ray lines of a source, one entry per line energy.

energy, intensity: float arrays (keV; photons per second per gram of the input material).
emitter, daughter: arrays of str, the decays that give the line ("Cs-137"; a line that several
decays give lists them all, comma-separated, emitters and daughters in the same order).
parents: array of str, the input nuclides the emitters descend from, comma-separated.
description: array of str, the line's origin as the program's line listing writes it,
"[ Cs-137 ] Ba-137m -> Ba-137".
The arrays of str have dtype object, each text taking its own length: an array of fixed
width would give every line the room of the longest text.
"""

# A file the program can write: its name (Source.output), file name, description in the
# program's file list, when the program writes it ("always", "with decks", "on request") and the
# command-line switch that asks for it (None without one).
OutputFormat = namedtuple("OutputFormat", "name file_name description when switch")

# Every file the program can write, one row each, in the order the program lists them.
OUTPUT_FORMATS = tuple(OutputFormat(*row) for row in _ostrel.output_formats)

# The tables of Source.to_csv and their rows of OUTPUT_FORMATS.
_CSV_FORMATS = {"lines": "csv", "bremsstrahlung": "brem_csv", "power": "power_csv"}


class AgeSeries(namedtuple("AgeSeries", "nuclides ages amounts")):
    """Amounts of every nuclide of an aged mixture at several ages.

    nuclides: list of nuclide names ("U-238"), the rows; ages: float array (years), the columns;
    amounts: 2-D float array (nuclides x ages) of atom fractions of the input.
    decay_power (an attribute, not a field of the tuple): a dict of "heavy_particles",
    "light_particles", "photons" and "total" to a float array over the ages, W per gram of the
    input (the neutrino energy not included); None when the data give no mean decay energies
    for a nuclide at some age.
    """

    decay_power = None

_BUNDLED_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def _bundled_data():
    return _BUNDLED_DATA if os.path.isfile(os.path.join(_BUNDLED_DATA, "Index")) else ""


def _number(value, what):
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{what} is not a number: {value!r}") from None
    except OverflowError:
        # An integer beyond the range of double (10**400) is no finite number either.
        raise ValueError(f"{what} is not a finite number: {value!r}") from None
    if not math.isfinite(number):
        raise ValueError(f"{what} is not a finite number: {value!r}")
    return repr(number)


def _flag(value, what):
    """A yes-or-no argument: only True or False, since any other value ("no", "off", 0.5)
    would pass for one of them by its truth value."""
    if not isinstance(value, (bool, numpy.bool_)):
        raise TypeError(f"{what} must be True or False, not {value!r}")
    return bool(value)


def _whole_number(value, what):
    """An argument that counts: an integer (a bool or a float, even 2.0, is refused rather
    than truncated)."""
    if isinstance(value, (bool, numpy.bool_)):
        raise TypeError(f"{what} must be an integer, not {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {value!r}") from None


def _text_array(texts):
    """A 1-D numpy array of str objects (dtype object) holding the texts."""
    array = numpy.empty(len(texts), dtype=object)
    array[:] = texts
    return array


def _problem(mixture, units, mass):
    """The words of a mixture's configuration text without its age (names, shares, units,
    mass), and the same as the values the library builds its problem of."""
    if not hasattr(mixture, "items"):
        raise TypeError(f"a mixture is a mapping of nuclide names to shares, not {mixture!r}")
    words = []
    shares = []
    seen = {}
    for name, share in mixture.items():
        if not isinstance(name, str):
            raise ValueError(f"a nuclide name is a string, not {name!r}")
        canonical = _ostrel.canonical_name(name)
        if canonical in seen:
            raise ValueError(f"{canonical} is given twice (as {seen[canonical]!r} and {name!r})")
        seen[canonical] = name
        word = _number(share, f"the share of {name!r}")
        words += [canonical, word]
        shares.append((canonical, float(word)))
    if not words:
        raise ValueError("the mixture names no nuclide")
    if units not in UNITS:
        raise ValueError(f"units must be one of {', '.join(UNITS)}, not {units!r}")
    if units != "atom":
        words += ["units", units]
    if mass is not None:
        words += ["mass", _number(mass, "the mass")]
    values = {"shares": shares, "units": units,
              "mass": None if mass is None else float(words[-1]), "brem": True,
              "line_range": None}
    return words, values


# An age with a time unit: a decimal number and the unit's letters right after it ("8.02d",
# "36 h", "1e-6s"); the library knows the units and refuses one it does not.
_AGE_WITH_UNIT = re.compile(r"\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*([A-Za-z]*)\s*")


def _age_word(age):
    """The age word of a configuration text: years for a number; a string may carry a unit."""
    if isinstance(age, str):
        match = _AGE_WITH_UNIT.fullmatch(age)
        if match is None:
            raise ValueError(f"the age is not a number with an optional time unit "
                             f"(s, min, h, d, y): {age!r}")
        number, unit = match.groups()
        return _number(number, "the age") + unit
    return _number(age, "the age")


def _age_value(age):
    """The age as (number, time unit): the unit empty for years."""
    if isinstance(age, str):
        number, unit = _AGE_WITH_UNIT.fullmatch(age).groups()
        return float(_number(number, "the age")), unit
    return float(_number(age, "the age")), ""


_SHAPES = {"sphere": 1, "cylinder": 2, "slab": 2}


def _body(body, distance):
    """The words and values of a source body (a mapping: "density" and one shape, "sphere":
    radius, "cylinder": (radius, height) or "slab": (thickness, area), optionally "shells", a
    list of (material, thickness) or (material, thickness, density)) and a distance in cm."""
    words = []
    values = {"shape": None, "sizes": [], "density": None, "shells": [], "distance": None}
    if body is not None:
        if not hasattr(body, "items"):
            raise TypeError(f"a body is a mapping (density, a shape, shells), not {body!r}")
        unknown = set(body) - set(_SHAPES) - {"density", "shells"}
        if unknown:
            raise ValueError(f"unknown body keys {sorted(unknown)}: density, sphere, cylinder, "
                             f"slab, shells")
        shapes = [shape for shape in _SHAPES if shape in body]
        if len(shapes) != 1:
            raise ValueError("a body has one shape: sphere, cylinder or slab")
        shape = shapes[0]
        sizes = body[shape]
        sizes = list(sizes) if isinstance(sizes, (tuple, list)) else [sizes]
        if len(sizes) != _SHAPES[shape]:
            raise ValueError(f"a {shape} takes {_SHAPES[shape]} size(s), not {sizes!r}")
        size_words = [_number(size, f"the size of the {shape}") for size in sizes]
        values["shape"] = shape
        values["sizes"] = [float(word) for word in size_words]
        if "density" in body:
            density = _number(body["density"], "the density")
            words += ["density", density]
            values["density"] = float(density)
        words += [shape] + size_words
        for shell in body.get("shells", []):
            material, thickness, *rest = shell
            thickness = _number(thickness, f"the thickness of the shell of {material!r}")
            words += ["shell", str(material), thickness]
            density = None
            if rest:
                density = _number(rest[0], f"the density of the shell of {material!r}")
                words.append(density)
            values["shells"].append((str(material), float(thickness),
                                     None if density is None else float(density)))
    if distance is not None:
        word = _number(distance, "the distance")
        words += ["distance", word]
        values["distance"] = float(word)
    return words, values


def _problem_text(words, age):
    return " ".join(words + ["age", _age_word(age)])


class Source:
    """A mixture of nuclides aged by a number of years, and the photons it emits.

    Source(mixture, age=..., units="atom", mass=None, brem=True, line_range=None, data=None)

    mixture: a mapping of nuclide names ("U238", "Pa-234m") to shares in the units: "atom"
    percent (the default), "weight" percent, or each nuclide's activity in "Bq" or "Ci" (any
    total); or a configuration text ("U238 99.8 U235 0.2 Age 10"), which then carries
    everything and takes no other argument but data.
    age: years as a number (negative ages decay-correct back in time), or a string with a
    time unit right after the number: "8.02d", "36h", "90min", "1e-6s", "10y" (a year is
    365 days). mass: grams of material, or None for the answers per gram; activities fix the
    mass themselves and take none. brem: whether the bremsstrahlung continuum is part of the
    source. line_range: (low, high) keV, the only lines kept. data: a nuclear data directory.
    body: the source body the material fills, a mapping {"density": g/cm3, and one of
    "sphere": radius, "cylinder": (radius, height), "slab": (thickness, area), optionally
    "shells": [(material, thickness[, density]), ...]} (cm, cm2); its mass is then the body's
    (a mass given must agree within 1 %). distance: cm from the body's centre (without a body,
    from the bare point source) for the dose rate. escape gives what leaves the body
    uncollided and the dose rate (scattered photons and buildup are not included).

    Bad input raises ValueError (TypeError for an argument of the wrong kind) with the reason;
    missing nuclear data raises RuntimeError. Ctrl-C stops a long construction or sample()
    within a fraction of a second with KeyboardInterrupt.
    """

    def __init__(self, mixture, age=None, units="atom", mass=None, brem=True,
                 line_range=None, data=None, body=None, distance=None):
        if isinstance(mixture, str):
            if age is not None or units != "atom" or mass is not None or brem is not True \
                    or line_range is not None or body is not None or distance is not None:
                raise ValueError("a configuration text carries the whole problem: pass only "
                                 "data= beside it")
            text = mixture
            values = None  # the library reads the text
        else:
            if age is None:
                raise ValueError("a mixture needs an age in years (age=...)")
            words, values = _problem(mixture, units, mass)
            if not _flag(brem, "brem"):
                words += ["brem", "off"]
                values["brem"] = False
            if line_range is not None:
                low, high = line_range
                words += ["range", _number(low, "the low end of the line range"),
                          _number(high, "the high end of the line range")]
                values["line_range"] = (float(words[-2]), float(words[-1]))
            if body is not None or distance is not None:
                body_words, values["body"] = _body(body, distance)
                words += body_words
            # The text is what config shows and refusals name; the library builds the problem
            # of the values.
            text = _problem_text(words, age)
            values["age"] = _age_value(age)
        self._core = _ostrel.Source(text, None if data is None else os.fspath(data),
                                    _bundled_data(), values)

    @property
    def escape(self):
        """What leaves the source body without any interaction, and the dose rate at the
        distance, or None for a problem without a body or distance: a dict with "lines" (numpy
        arrays by energy: energy_keV, emitted, escape_fraction, escaping in photons/s, and at the
        distance fluence_rate /cm2/s, air_kerma_rate uGy/h, ambient_dose_rate uSv/h H*(10)),
        "continua" (the same by bin, with edges_keV), the totals, "dose" (the totals at the
        distance) and "note". Uncollided photons only: scattered photons, buildup and the room
        are not included; photons below 10 keV are not counted in the dose rates."""
        return self._core.escape

    @property
    def config(self):
        """The configuration text this source ran."""
        return self._core.text

    @property
    def diagnostics(self):
        """What the nuclear data read so far and this aging said about the results, as a list
        of messages, each once, in the order they arose: a data file left out ("...CO60.GAM:
        the decay data of Co-60 cannot be read ..."), a spectrum file cut to its first
        spectrum, "Error, halflives equal" for decay paths with two equal half-lives. Nothing is
        printed; an empty list when there is nothing to say."""
        return list(self._core.diagnostics)

    @property
    def age(self):
        """The age in years."""
        return self._core.age

    @property
    def age_as_given(self):
        """The age as given with a time unit, (8.02, "d"); None for an age in years alone."""
        return self._core.age_as_given

    @property
    def units(self):
        """What the shares were given in: "atom", "weight", "Bq" or "Ci"."""
        return self._core.units

    @property
    def mass(self):
        """Grams of the input material: the mass given, or the one the activities fix (the sum
        of A / lambda times the atomic mass over Avogadro's number); None when unknown."""
        return self._core.mass

    def activities(self, absolute=False):
        """The aged mixture's activities: a dict of nuclide name to Bq per gram of the input
        material (0 for a stable nuclide); with absolute=True, Bq of the whole mass, which
        needs a known mass (ValueError otherwise)."""
        return self._core.activities(_flag(absolute, "absolute"))

    def input_activities(self, absolute=False):
        """The same for the input mixture, before aging."""
        return self._core.input_activities(_flag(absolute, "absolute"))

    def total_activity(self, absolute=False):
        """The aged mixture's activity, Bq per gram of the input material; with absolute=True,
        Bq of the whole mass."""
        return self._core.total_activity(_flag(absolute, "absolute"))

    def decay_power(self, absolute=False):
        """The decay power of the aged mixture from the data's mean decay energies: a dict of
        "heavy_particles" (alphas, recoils, fission fragments), "light_particles" (electrons,
        positrons), "photons" and "total", W per gram of the input; with absolute=True, W of
        the whole mass. The energy neutrinos carry away is not included. ValueError when the
        data give no mean decay energies for a nuclide of the aged mixture."""
        return self._core.decay_power(_flag(absolute, "absolute"))

    def decay_powers(self):
        """Each aged nuclide's total decay power, W per gram of the input (a dict)."""
        return self._core.decay_powers()

    def neutrons(self, absolute=False):
        """The spontaneous-fission neutrons, per second per gram of the input material (with
        absolute=True, of the whole mass): a dict with "nuclides" (per fissioning nuclide its
        "fissions", "singles", "doubles", "triples" source terms S = F nu1, D = F nu2,
        T = F nu3, its "spectrum" model, "mean_energy_MeV", "moments" source and the reduced
        factorial moments "nu"), "totals", the spectrum's "edges_MeV" and "spectrum" (neutrons
        per bin) and the "model" sources; empty when nothing fissions."""
        return self._core.neutrons(_flag(absolute, "absolute"))

    @property
    def alpha_n_note(self):
        """The sentence that (alpha,n) neutrons are not included, when the material holds alpha
        emitters with light elements (O, F, Be, B, Li, C, Na, Mg, Al, Si); else None."""
        return self._core.alpha_n_note

    def composition(self):
        """The aged mixture: a dict of nuclide name to atom fraction of the input."""
        return self._core.composition()

    def input_composition(self):
        """The input mixture: a dict of nuclide name to atom fraction."""
        return self._core.input_composition()

    def lines(self, order="energy"):
        """The gamma and X-ray lines as a Lines tuple of arrays, by energy (ascending) or by
        intensity (descending; order="intensity")."""
        energy, intensity, emitter, daughter, parents, description = self._core.lines()
        # The texts as arrays of str objects: an array of fixed width would give every line the
        # room of the longest text (tens of thousands of characters in a large mixture).
        columns = [energy, intensity] + [_text_array(column)
                                         for column in (emitter, daughter, parents, description)]
        if order == "intensity":
            # Stable, like the listing's sort: equal intensities keep their energy order.
            ranks = numpy.argsort(-intensity, kind="stable")
            columns = [column[ranks] for column in columns]
        elif order != "energy":
            raise ValueError(f"order must be 'energy' or 'intensity', not {order!r}")
        return Lines(*columns)

    def bremsstrahlung(self, edges_keV):
        """The bremsstrahlung continuum binned on the given ascending edges (keV): an array of
        len(edges) - 1 bin contents, photons per second per gram of the input material."""
        edges = numpy.asarray(edges_keV, dtype=float).ravel().tolist()
        return self._core.bremsstrahlung(edges)

    def line_intensity(self, absolute=False):
        """Total intensity of the lines, photons per second per gram; with absolute=True,
        photons per second of the whole mass (which needs a known mass)."""
        return self._core.line_intensity(_flag(absolute, "absolute"))

    def brem_intensity(self, absolute=False):
        """Bremsstrahlung intensity of the sampling spectrum (50 keV bins from 50 to
        6550 keV), photons per second per gram; 0 with brem off. absolute as above."""
        return self._core.brem_intensity(_flag(absolute, "absolute"))

    def total_intensity(self, absolute=False):
        """Lines plus bremsstrahlung, photons per second per gram. absolute as above."""
        return self._core.total_intensity(_flag(absolute, "absolute"))

    def sample(self, n, seed=None, directions=False):
        """n photon energies (keV) drawn from the source: lines in proportion to their
        intensities and, with brem on, the bremsstrahlung spectrum of brem_intensity().

        seed: an integer from 0 to 2**64 - 1 for a reproducible draw (None: a fresh seed).
        With directions=True, returns (energies, unit vectors of shape (n, 3)), isotropic; the
        direction comes from the photon's momentum, so a photon of 0 keV (a line of 0 keV in
        the data) has none (NaN).
        """
        n = _whole_number(n, "the number of photons")
        if seed is not None:
            seed = _whole_number(seed, "seed")
            if not 0 <= seed < 2**64:
                raise ValueError(f"seed must lie in [0, 2**64), not {seed}")
        return self._core.sample(n, seed, _flag(directions, "directions"))

    def report(self):
        """The run report: date, input, age, aged mixture with origins, photon totals (and,
        with a mass, the emission of the mass)."""
        return self._core.report()

    def to_json(self):
        """The whole run as the program's --json document (a str): problem, data, input and
        aged compositions with their activities, lines, bremsstrahlung, totals."""
        return self._core.output("json")

    def to_csv(self, table="lines"):
        """A table of the program's --csv output as a str: "lines" (energy, intensity per
        gram, emitter, daughter, parents), "bremsstrahlung" (bin edges and intensity) or
        "power" (decay power by nuclide and component, W per gram)."""
        if table not in _CSV_FORMATS:
            raise ValueError(f"table must be 'lines', 'bremsstrahlung' or 'power', not '{table}'")
        return self._core.output(_CSV_FORMATS[table])

    def output(self, name):
        """The text of a file the program writes, by its name in OUTPUT_FORMATS: "listing"
        (output.lin), "json", "csv", "brem_csv", "power_csv" or "html"; the decks take their
        choices (mcnp_deck, zek_deck)."""
        return self._core.output(name)

    def listing(self):
        """The program's output.lin: the report, then every line by energy and by intensity."""
        return self._core.output("listing")

    def mcnp_deck(self, window=None, brem_edges=None, gamma_edges=None, discrete_lines=None,
                  tally_edges=None):
        """The program's MCNP deck (output.mci) of this problem, as a str.

        window: (low, high) keV of the discrete lines and the unscattered tally (default: the
        line range of the problem, else 90 to 3300 keV). brem_edges: bin edges (keV) of the
        continuum, the bremsstrahlung and prompt fission photons (default: the 50 keV bins of
        brem_intensity()). gamma_edges: bins the lines go into, but those within 0.1 keV of
        discrete_lines (keV), which stay discrete; the window is then the binning's range.
        Without gamma_edges every line in the window is discrete. tally_edges: the scattered
        tally's bin edges (keV; default none).
        """
        return self._deck("mcnp", window, brem_edges, gamma_edges, discrete_lines, tally_edges)

    def zek_deck(self, window=None, brem_edges=None, gamma_edges=None, discrete_lines=None,
                 tally_edges=None):
        """The program's ZEK deck (output.zek) of this problem, as a str; the arguments as for
        mcnp_deck."""
        return self._deck("zek", window, brem_edges, gamma_edges, discrete_lines, tally_edges)

    def _deck(self, name, window, brem_edges, gamma_edges, discrete_lines, tally_edges):
        def keV(values):
            return None if values is None else numpy.asarray(values, dtype=float).ravel().tolist()
        return self._core.deck(name, keV(window), keV(brem_edges), keV(gamma_edges),
                               keV(discrete_lines), keV(tally_edges))

    def __repr__(self):
        return f"ostrel.Source({self.config!r})"


def age_series(mixture, ages, units="atom", mass=None, data=None):
    """The amounts of every nuclide of the mixture at each age (years), as an AgeSeries:
    nuclides (rows), ages (columns) and the 2-D array of atom fractions of the input. The
    shares are in the units, as for Source."""
    words, values = _problem(mixture, units, mass)
    try:
        ages = numpy.asarray(ages, dtype=float).ravel()
    except OverflowError:
        raise ValueError(f"an age is not a finite number: {ages!r}") from None
    bundled = _bundled_data()
    path = None if data is None else os.fspath(data)
    # One decay network for the mixture, aged to each age in turn.
    texts = [_problem_text(words, age) for age in ages]
    if len(ages):
        values["age"] = _age_value(ages[0])
    states = _ostrel.aged_states(texts, [float(age) for age in ages], values, path, bundled)
    columns = [composition for composition, _ in states]
    # Rows in the library's nuclide order: atomic number, mass number, isomeric state.
    nuclides = sorted({name for column in columns for name in column}, key=_ostrel.nuclide_key)
    amounts = numpy.zeros((len(nuclides), len(ages)))
    for j, column in enumerate(columns):
        for i, name in enumerate(nuclides):
            amounts[i, j] = column.get(name, 0.0)
    series = AgeSeries(nuclides, ages, amounts)
    powers = [power for _, power in states]
    if powers and all(power is not None for power in powers):
        series.decay_power = {key: numpy.array([power[key] for power in powers])
                              for key in ("heavy_particles", "light_particles", "photons",
                                          "total")}
    return series

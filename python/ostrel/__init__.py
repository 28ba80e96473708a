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
    ostrel.half_life("Cs-137", "y"), ostrel.progeny("137Cs")
    later = ostrel.Source({"Cs137": 10}, units="MBq", age=0).decay(10, "y")
    later.activities("MBq"), later.composition_table()  # a DataFrame where pandas is installed
    later.series([1, 10, 30], "y").plot()               # activities over time (matplotlib)
    study = ostrel.age_many([{"U235": 3, "U238": 97}, {"Pu239": 94, "Pu240": 6}], [10, 20])
    study.activities                                    # Bq/g, materials x study.nuclides

A source ages its mixture when it is made; its lines and continua are computed when first asked
for, so activities and compositions alone never pay for them. age_many ages many materials
at once, each as a Source would, into arrays.

The bremsstrahlung totals are on the program's default bins (brem_edges), so a source gives
the numbers the program's run of the same problem gives.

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

__all__ = ["Source", "Lines", "AgeSeries", "age_series", "AgedMaterials", "age_many", "UNITS", "OutputFormat", "OUTPUT_FORMATS"]
__version__ = _ostrel.__version__

# The input units of the configuration language; atom percent is the language's default.
UNITS = tuple(_ostrel.units)

class Lines(namedtuple("Lines", "energy intensity emitter daughter parents description type")):
    """The gamma and X-ray lines of a source, one entry per line energy.

energy, intensity: float arrays (keV; photons per second per gram of the input material).
emitter, daughter: arrays of str, the decays that give the line ("Cs-137"; a line that several
decays give lists them all, comma-separated, emitters and daughters in the same order).
parents: array of str, the input nuclides the emitters descend from, comma-separated.
description: array of str, the line's origin as the program's line listing writes it,
"[ Cs-137 ] Ba-137m -> Ba-137".
type: array of str, what the line is, as the evaluation's spectrum type says: "gamma" (a
gamma ray), "xray" (an X-ray) or "annihilation" (the 511 keV radiation of positrons, which
the evaluation keeps in its X-ray spectrum); several, blank-separated ("gamma xray"), where
photons of several kinds share the energy; "unknown" where the data do not say.
The arrays of str have dtype object, each text taking its own length: an array of fixed
width would give every line the room of the longest text.
floor, lines_left_out, intensity_left_out (attributes, not fields of the tuple): with
Source.lines(floor=F), the floor F, how many lines weaker than F times the strongest line
were left out and their intensity (photons per second per gram); None, 0 and 0.0 without.
"""

    floor = None
    lines_left_out = 0
    intensity_left_out = 0.0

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

def _line_floor(floor):
    """A relative intensity floor, a number from 0 to 1, as a float; ValueError otherwise."""
    try:
        value = float(floor)
    except (TypeError, ValueError):
        raise ValueError(f"floor must be a number from 0 to 1, not {floor!r}") from None
    if not 0.0 <= value <= 1.0:
        raise ValueError(f"floor must be a number from 0 to 1, not {floor!r}")
    return value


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
        canonical = nuclide_name(name)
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

    Source(mixture, age=..., units="atom", mass=None, brem=True, line_range=None, data=None,
           matrix=None)

    mixture: a mapping of nuclide names ("U238", "Pa-234m", "137Cs", "99mTc"; nuclide_name) to
    amounts in the units: "atom" percent (the default), "weight" percent, each nuclide's
    activity in Bq, kBq, MBq, GBq, TBq, Ci, mCi or uCi (any total), its mass in g, mg, kg or
    ug, its moles ("mol") or its number of atoms ("num"); activities, masses, moles and atoms
    fix the mass of the material. Or a configuration text ("U238 99.8 U235 0.2 Age 10"),
    which then carries everything and takes no other argument but data.
    age: years as a number (negative ages decay-correct back in time), or a string with a
    time unit right after the number: "8.02d", "36h", "90min", "1e-6s", "10y" (a year is
    365 days). mass: grams of material, or None for the answers per gram; activities fix the
    mass themselves and take none. brem: whether the bremsstrahlung continuum is part of the
    source. line_range: (low, high) keV, the only lines kept. data: a nuclear data directory.
    matrix: the element the electrons of the bremsstrahlung stop in, by symbol ("Pb") or
    atomic number (82); None for the mixture itself, by its effective atomic number.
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
                 line_range=None, data=None, matrix=None, body=None, distance=None):
        if isinstance(mixture, str):
            if age is not None or units != "atom" or mass is not None or brem is not True \
                    or line_range is not None or matrix is not None or body is not None \
                    or distance is not None:
                raise ValueError("a configuration text carries the whole problem: pass only "
                                 "data= beside it")
            text = mixture
            values = None  # the library reads the text
            words = None
        else:
            if age is None:
                raise ValueError("a mixture needs an age in years (age=...)")
            mixture, units, weighed = _quantity_problem(mixture, units, data)
            if weighed is not None:
                if mass is not None:
                    raise ValueError("amounts in a unit of mass or of atoms fix the mass "
                                     "themselves: give no mass=")
                mass = weighed
            words, values = _problem(mixture, units, mass)
            if not _flag(brem, "brem"):
                words += ["brem", "off"]
                values["brem"] = False
            if line_range is not None:
                low, high = line_range
                words += ["range", _number(low, "the low end of the line range"),
                          _number(high, "the high end of the line range")]
                values["line_range"] = (float(words[-2]), float(words[-1]))
            if matrix is not None:
                words += ["matrix", str(matrix)]
                values["matrix"] = str(matrix)
            if body is not None or distance is not None:
                body_words, values["body"] = _body(body, distance)
                words += body_words
            # The text is what config shows and refusals name; the library builds the problem
            # of the values.
            text = _problem_text(words, age)
            values["age"] = _age_value(age)
        self._core = _ostrel.Source(text, None if data is None else os.fspath(data),
                                    _bundled_data(), values)
        self._data = data
        # The words of the problem without its age, which decay() writes anew (None for a
        # configuration text).
        self._words = words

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

    def activities(self, unit=None, absolute=None):
        """The aged mixture's activities by nuclide (0 for a stable nuclide). Without a unit:
        Bq per gram of the input material; absolute=True, Bq of the whole mass, which needs a
        known mass (ValueError otherwise). With a unit (Bq, kBq, MBq, GBq, TBq, Ci, mCi, uCi):
        of the whole mass in that unit; absolute=False gives the unit per gram."""
        if unit is None:
            return self._core.activities(
                _flag(False if absolute is None else absolute, "absolute"))
        per = _unit_size(unit, _ACTIVITY_UNITS, "activity")
        absolute = True if absolute is None else _flag(absolute, "absolute")
        return {name: value / per for name, value in self._core.activities(absolute).items()}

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

    def lines(self, order="energy", floor=None):
        """The gamma and X-ray lines as a Lines tuple of arrays, by energy (ascending) or by
        intensity (descending; order="intensity"). floor: a relative intensity floor from 0
        to 1; only the lines of at least floor times the strongest line, and the Lines say
        how many lines and how much intensity were left out (None: every line)."""
        energy, intensity, emitter, daughter, parents, description, kind = self._core.lines()
        # The texts as arrays of str objects: an array of fixed width would give every line the
        # room of the longest text (tens of thousands of characters in a large mixture).
        columns = [energy, intensity] + [_text_array(column) for column in
                                         (emitter, daughter, parents, description, kind)]
        left_out, left_out_intensity = 0, 0.0
        if floor is not None:
            floor = _line_floor(floor)
            kept = intensity >= floor * (intensity.max() if len(intensity) else 0.0)
            left_out = int(numpy.count_nonzero(~kept))
            left_out_intensity = float(intensity[~kept].sum())
            columns = [column[kept] for column in columns]
            intensity = columns[1]
        if order == "intensity":
            # Stable, like the listing's sort: equal intensities keep their energy order.
            ranks = numpy.argsort(-intensity, kind="stable")
            columns = [column[ranks] for column in columns]
        elif order != "energy":
            raise ValueError(f"order must be 'energy' or 'intensity', not {order!r}")
        lines = Lines(*columns)
        if floor is not None:
            lines.floor, lines.lines_left_out = floor, left_out
            lines.intensity_left_out = left_out_intensity
        return lines

    def bremsstrahlung(self, edges_keV):
        """The bremsstrahlung continuum binned on the given ascending edges (keV): an array of
        len(edges) - 1 bin contents, photons per second per gram of the input material."""
        edges = numpy.asarray(edges_keV, dtype=float).ravel().tolist()
        return self._core.bremsstrahlung(edges)

    def gamma_continuum(self, edges_keV):
        """The continuous gamma spectra of the aged emitters (the evaluation's continua, beside
        the lines) binned on the given ascending edges (keV): an array of len(edges) - 1 bin
        contents, photons per second per gram of the input material; zeros without them."""
        edges = numpy.asarray(edges_keV, dtype=float).ravel().tolist()
        return self._core.gamma_continuum(edges)

    def line_intensity(self, absolute=False):
        """Total intensity of the lines, photons per second per gram; with absolute=True,
        photons per second of the whole mass (which needs a known mass)."""
        return self._core.line_intensity(_flag(absolute, "absolute"))

    def brem_intensity(self, absolute=False):
        """Bremsstrahlung intensity on brem_edges (the program's default bins, 90 to
        3300 keV), photons per second per gram; 0 with brem off. absolute as above."""
        return self._core.brem_intensity(_flag(absolute, "absolute"))

    def gamma_continuum_intensity(self, absolute=False):
        """Intensity of the continuous gamma spectra, the whole spectra whatever the binning,
        photons per second per gram; 0 without them. absolute as above."""
        return self._core.gamma_continuum_intensity(_flag(absolute, "absolute"))

    def total_intensity(self, absolute=False):
        """Lines, bremsstrahlung, prompt fission photons and continuous gamma spectra, photons
        per second per gram. absolute as above."""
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

    def to_json(self, floor=None):
        """The whole run as the program's --json document (a str): problem, data, input and
        aged compositions with their activities, lines, bremsstrahlung, totals. floor: as the
        program's --floor, only the lines of at least floor times the strongest line, and
        "line_floor" says what was left out (None: every line)."""
        return self._core.output("json", None if floor is None else _line_floor(floor))

    def to_csv(self, table="lines", floor=None):
        """A table of the program's --csv output as a str: "lines" (energy, intensity per
        gram, emitter, daughter, parents, type), "bremsstrahlung" (bin edges and intensity)
        or "power" (decay power by nuclide and component, W per gram). floor: as the
        program's --floor (the lines table then ends with a "# below the floor" line)."""
        if table not in _CSV_FORMATS:
            raise ValueError(f"table must be 'lines', 'bremsstrahlung' or 'power', not '{table}'")
        return self._core.output(_CSV_FORMATS[table], None if floor is None else _line_floor(floor))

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
        continuum, the bremsstrahlung and prompt fission photons (default: the bins of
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

    # Quantities in any unit, decay in time, tables and pictures.

    def masses(self, unit="g", absolute=None):
        """The mass of each nuclide of the aged mixture in the unit (g, mg, kg, ug): of the
        whole mass when it is known, else per gram of the input (absolute=False: per gram
        always). The atomic masses are the data's."""
        per = _unit_size(unit, _MASS_UNITS, "mass")
        masses = self._atomic_masses()
        return {name: moles * masses[name] / per
                for name, moles in self.moles(absolute).items()}

    def moles(self, absolute=None):
        """Moles of each nuclide of the aged mixture: of the whole mass when it is known, else
        per gram of the input (absolute=False: per gram always)."""
        masses = self._atomic_masses()
        mean = sum(fraction * masses[name] for name, fraction in self.input_composition().items())
        if not mean > 0:
            raise ValueError(f"the data give the input no atomic mass: {self.config!r}")
        factor = self._mass_factor(absolute)
        return {name: fraction / mean * factor for name, fraction in self.composition().items()}

    def numbers(self, absolute=None):
        """Numbers of atoms of each nuclide: moles() times Avogadro's number (the library's,
        AVOGADRO)."""
        return {name: moles * AVOGADRO for name, moles in self.moles(absolute).items()}

    def activity_fractions(self):
        """Each nuclide's share of the aged mixture's activity (they add up to 1)."""
        return _fractions(self.activities())

    def mass_fractions(self):
        """Each nuclide's share of the aged mixture's mass."""
        return _fractions(self.masses(absolute=False))

    def mole_fractions(self):
        """Each nuclide's share of the aged mixture's atoms."""
        return _fractions(self.moles(absolute=False))

    def decay(self, t, unit="y"):
        """The source aged t more in the time unit (s, min, h, d, y, ky, My, Gy or their long
        names; a year is 365 days), as a new Source from the decay network this one prepared,
        with the same binnings: source.decay(1, "d").decay(10, "y") chains."""
        years = self.age + _years(t, unit)
        if self._words is not None:
            text = _problem_text(self._words, years)
        else:
            text = _AGE_WORDS.sub(lambda _: f"age {years!r}", self.config, count=1)
        aged = Source.__new__(Source)
        aged._core = self._core.aged_to(years, text)
        aged._data = self._data
        aged._words = self._words
        return aged

    def series(self, ages, unit="y", absolute=None, lines_keV=()):
        """The source at each of the ages (in the time unit, counted from the input, age 0), as
        a Series of numpy arrays: activities and masses by nuclide, the total activity and line
        intensity, and the intensities of the lines near lines_keV. Its to_dataframe() is a
        pandas DataFrame (where pandas is installed), its plot() a matplotlib picture. Every
        age comes from the decay network this source prepared."""
        ages = [_years(age, unit) for age in numpy.asarray(ages, dtype=float).ravel()]
        if absolute is None:
            absolute = self.mass is not None
        absolute = _flag(absolute, "absolute")
        states = [self.decay(age - self.age) for age in ages]
        nuclides = sorted({name for state in states for name in state.composition()},
                          key=_ostrel.nuclide_key)
        followed = numpy.asarray(lines_keV, dtype=float).ravel()
        activities = numpy.zeros((len(nuclides), len(ages)))
        masses = numpy.zeros((len(nuclides), len(ages)))
        line_intensities = numpy.zeros((len(followed), len(ages)))
        for j, state in enumerate(states):
            activity = state._core.activities(absolute)
            mass = state.masses("g", absolute)
            for i, name in enumerate(nuclides):
                activities[i, j] = activity.get(name, 0.0)
                masses[i, j] = mass.get(name, 0.0)
            if len(followed):
                lines = state.lines()
                factor = state._mass_factor(absolute)
                for k, energy in enumerate(followed):
                    line_intensities[k, j] = _strongest_near(lines, energy) * factor
        return Series(numpy.array(ages), nuclides, activities, masses,
                      numpy.array([state.total_activity(absolute) for state in states]),
                      numpy.array([state.line_intensity(absolute) for state in states]),
                      followed, line_intensities)

    def lines_table(self, order="energy"):
        """The lines as a table (energy_keV, intensity per gram, emitter, daughter, parents,
        description): a pandas DataFrame where pandas is installed, else a dict of numpy
        arrays."""
        lines = self.lines(order)
        return _table({"energy_keV": lines.energy, "intensity": lines.intensity,
                       "emitter": lines.emitter, "daughter": lines.daughter,
                       "parents": lines.parents, "description": lines.description})

    def composition_table(self):
        """The aged mixture as a table, a row per nuclide: its atom fraction of the input, and
        per gram of the input its activity (Bq), mass (g) and moles, with their shares of the
        mixture; a pandas DataFrame where pandas is installed, else a dict of numpy arrays."""
        atoms = self.composition()
        names = sorted(atoms, key=_ostrel.nuclide_key)
        activity = self.activities()
        mass = self.masses(absolute=False)
        moles = self.moles(absolute=False)
        columns = {"nuclide": _text_array(names),
                   "atom_fraction": numpy.array([atoms[name] for name in names])}
        for key, values in (("activity_Bq_per_g", activity), ("mass_g_per_g", mass),
                            ("moles_per_g", moles)):
            columns[key] = numpy.array([values.get(name, 0.0) for name in names])
        for key, values in (("activity_fraction", activity), ("mass_fraction", mass),
                            ("mole_fraction", moles)):
            shares = _fractions(values)
            columns[key] = numpy.array([shares.get(name, 0.0) for name in names])
        return _table(columns)

    def discrete_lines(self, absolute=False):
        """The lines as openmc.stats.Discrete takes them: a DiscreteLines of energies (eV),
        probabilities adding up to 1, and their strength, photons/s per gram of the input (of
        the whole mass with absolute=True). Needs no OpenMC; openmc_discrete() builds the
        distribution."""
        lines = self.lines()
        total = float(lines.intensity.sum())
        probabilities = lines.intensity / total if total > 0 else lines.intensity
        return DiscreteLines(lines.energy * 1e3, probabilities, self.line_intensity(absolute))

    def plot_spectrum(self, ax=None, decades=8.0):
        """The lines as ostrel.plotting draws them (the HTML plot's defaults): stems on a log
        intensity axis down to decades below the strongest line, what is left out said under
        the axes, the strongest lines named apart from each other; the matplotlib axes
        (ImportError saying so when matplotlib is not installed)."""
        _import_optional("matplotlib.pyplot", "a plot of the spectrum")
        from .plotting import plot_lines
        _, axes = plot_lines(self.lines(), floor=10.0 ** -decades, axes=ax)
        return axes

    def plot(self, ax=None, decades=8.0):
        """The spectrum of the lines: plot_spectrum(). The activities over time are
        series(ages).plot()."""
        return self.plot_spectrum(ax=ax, decades=decades)

    @property
    def brem_edges(self):
        """The bin edges (keV) the bremsstrahlung totals, to_json() and the decks of this
        source are on: the program's default bremsstrahlung bins (dfltbrem.dat, 90 to
        3300 keV, 31 bins), the same as a run of the program without decks."""
        return list(self._core.brem_edges)

    def _mass_factor(self, absolute):
        """1 per gram of the input; the grams for the whole mass (absolute None: when
        known)."""
        if absolute is None:
            absolute = self.mass is not None
        if not _flag(absolute, "absolute"):
            return 1.0
        if self.mass is None:
            raise ValueError("the source has no mass, so only answers per gram: give mass= "
                             "(grams) or the amounts in a unit that fixes it (Bq, Ci, g, mol, "
                             f"num) (problem {self.config!r})")
        return self.mass

    def _atomic_masses(self):
        names = set(self.composition()) | set(self.input_composition())
        return {name: atomic_mass(name, self._data) for name in names}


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


class AgedMaterials(namedtuple("AgedMaterials",
                               "nuclides ages reached amounts activities masses")):
    """Many materials aged (age_many), a row per material.

    nuclides: list of the nuclide names the materials' agings reach, the columns, in the
    library's order; ages: float array (years); reached: 2-D bool array (materials x nuclides),
    whether the material's aging reaches the nuclide (its Source's composition() names it);
    amounts: 2-D float array of atom fractions of each material's input; activities: the same
    of activities, Bq per gram of the input (0 for a stable nuclide and one not reached);
    masses: list of grams of each input (None where unknown).
    diagnostics (an attribute, not a field of the tuple): what the data and the agings said,
    each message once.
    """

    diagnostics = ()

    def activities_of(self, material, unit=None):
        """One material's activities as Source.activities gives them: a dict of nuclide name to
        Bq per gram of the input (the nuclides its aging reaches); with a unit (Bq ... uCi),
        of the whole mass in that unit, which needs a known mass."""
        row = self.activities[material]
        reached = self.reached[material]
        factor = 1.0
        if unit is not None:
            factor = 1.0 / _unit_size(unit, _ACTIVITY_UNITS, "activity")
            if self.masses[material] is None:
                raise ValueError(f"material {material} has no mass, so only activities per "
                                 f"gram: give the amounts in a unit that fixes it")
            factor *= self.masses[material]
        return {name: float(row[j]) * factor for j, name in enumerate(self.nuclides)
                if reached[j]}


def age_many(materials, ages, unit="y", units="atom", mass=None, data=None):
    """Many materials, each aged by its own age, as AgedMaterials (arrays, a row per
    material): the numbers Source(material, age=age, units=units) gives of each with
    activities() and composition(), to the last bit, without the lines (which a Source
    computes only when asked for them) and without a Python object per material. The whole
    batch runs without the interpreter lock, so threads of one process age batches at once.

    materials: a list of mappings of nuclide names to amounts in the units (as for Source:
    atom or weight percent, activities, masses, moles or atoms); ages: one number per material
    in the time unit (s, min, h, d or y, a year being 365 days); mass: grams of every
    material, or a list of one mass (or None) per material, or None (amounts in a unit of
    mass or of atoms, and activities, fix it themselves). A material refused raises ValueError
    naming its place in the list.
    """
    ages = numpy.asarray(ages, dtype=float).ravel()
    materials = list(materials)
    if len(ages) != len(materials):
        raise ValueError(f"one age is needed for each material: {len(materials)} materials, "
                         f"{len(ages)} ages")
    _seconds_per(unit)  # ValueError for a unit that is none
    if mass is None or not hasattr(mass, "__len__"):
        given = [mass] * len(materials)
    else:
        given = list(mass)
        if len(given) != len(materials):
            raise ValueError(f"one mass (or None) is needed for each material: "
                             f"{len(materials)} materials, {len(given)} masses")
    names = {}  # each name as written to its printed form, looked up once
    shares, years, masses = [], [], []
    library_units = None
    for place, (mixture, age, grams) in enumerate(zip(materials, ages, given)):
        if not math.isfinite(age):
            raise ValueError(f"material {place}: the age is not a finite number: {age!r}")
        mixture, taken_units, weighed = _quantity_problem(mixture, units, data)
        if weighed is not None:
            if grams is not None:
                raise ValueError(f"material {place}: amounts in a unit of mass or of atoms fix "
                                 f"the mass themselves: give no mass")
            grams = weighed
        elif grams is not None:
            grams = float(_number(grams, f"the mass of material {place}"))
        if not hasattr(mixture, "items") or not mixture:
            raise ValueError(f"material {place}: a mixture is a mapping of nuclide names to "
                             f"shares, not {mixture!r}")
        library_units = taken_units
        pairs = []
        for name, share in mixture.items():
            canonical = names.get(name) if isinstance(name, str) else None
            if canonical is None:
                canonical = names[name] = nuclide_name(name)
            pairs.append((canonical, float(_number(share, f"the share of {name!r}"))))
        if len({name for name, _ in pairs}) != len(pairs):
            raise ValueError(f"material {place}: a nuclide is given twice in {mixture!r}")
        shares.append(pairs)
        years.append(float(age))
        masses.append(grams)
    if library_units is None:
        library_units = units if units in UNITS else "atom"
    # The age as a Source's age word gives it ("8.02d"): a number alone for years.
    nuclides, reached, amounts, activities, grams, messages = _ostrel.age_many(
        shares, years, "" if unit == "y" else unit, library_units, masses,
        None if data is None else os.fspath(data), _bundled_data())
    aged = AgedMaterials(nuclides, numpy.array(years) * _seconds_per(unit) / _YEAR, reached,
                         amounts, activities, grams)
    aged.diagnostics = tuple(messages)
    return aged


# Nuclide data, quantities in any unit, decay in time, tables and pictures.

# Seconds of each time unit; a year is the library's (365 days), so an age means the same here
# and in a configuration text.
_YEAR = _ostrel.seconds_per_year
_TIME_UNITS = {}
for _names, _seconds in (
        (("s", "sec", "second", "seconds"), 1.0),
        (("min", "minute", "minutes"), 60.0),
        (("h", "hr", "hour", "hours"), 3600.0),
        (("d", "day", "days"), 86400.0),
        (("y", "yr", "year", "years"), _YEAR),
        (("ky", "kyr", "kiloyear", "kiloyears"), 1e3 * _YEAR),
        (("My", "Myr", "megayear", "megayears"), 1e6 * _YEAR),
        (("Gy", "Gyr", "gigayear", "gigayears"), 1e9 * _YEAR)):
    for _name in _names:
        _TIME_UNITS[_name] = _seconds
TIME_UNITS = tuple(_TIME_UNITS)

# Activity units in Bq, mass units in g, amount units in mol; "num" is a number of atoms.
_ACTIVITY_UNITS = {"Bq": 1.0, "kBq": 1e3, "MBq": 1e6, "GBq": 1e9, "TBq": 1e12,
                   "Ci": 3.7e10, "mCi": 3.7e7, "uCi": 3.7e4, "\u00b5Ci": 3.7e4}
_MASS_UNITS = {"g": 1.0, "mg": 1e-3, "kg": 1e3, "ug": 1e-6}
_AMOUNT_UNITS = {"mol": 1.0, "num": None}
QUANTITY_UNITS = ("atom", "weight") + tuple(_ACTIVITY_UNITS) + tuple(_MASS_UNITS) + \
    tuple(_AMOUNT_UNITS)
AVOGADRO = _ostrel.avogadro


def _seconds_per(unit, what="time unit"):
    try:
        return _TIME_UNITS[unit]
    except (KeyError, TypeError):
        raise ValueError(f"unknown {what} {unit!r}: one of {', '.join(TIME_UNITS)}") from None


def _years(t, unit):
    return float(_number(t, "the time")) * _seconds_per(unit) / _YEAR


# A name with the mass number first, as people write it: 137Cs, 99mTc, 242m1Am.
_MASS_FIRST = re.compile(r"(\d+)(m\d?)?-?([A-Za-z]{1,3})")


def nuclide_name(name):
    """The printed name of a nuclide ("Cs-137", "Tc-99m") from any usual way of writing it:
    Cs137, cs137, Cs-137, CS137, 137Cs, 99mTc, Tc-99m, Am242m. ValueError for a name that
    names no nuclide."""
    if not isinstance(name, str):
        raise ValueError(f"a nuclide name is a string, not {name!r}")
    match = _MASS_FIRST.fullmatch(name)
    if match is not None:
        mass, state, symbol = match.groups()
        return _ostrel.canonical_name(f"{symbol}{mass}{state or ''}")
    return _ostrel.canonical_name(name)


def _record(nuclide, data):
    return _ostrel.nuclide_data(nuclide_name(nuclide), None if data is None else os.fspath(data),
                                _bundled_data())


def half_life(nuclide, unit="s", data=None):
    """The half-life of a nuclide in the time unit (s, min, h, d, y, ky, My, Gy or their long
    names; a year is 365 days); math.inf for a stable nuclide."""
    per = _seconds_per(unit)
    seconds = _record(nuclide, data)["half_life_s"]
    return math.inf if seconds <= 0 else seconds / per


def atomic_mass(nuclide, data=None):
    """The atomic mass of a nuclide, g/mol (atomic mass units), as the data give it."""
    return _record(nuclide, data)["atomic_mass"]


def _mode_name(parent, daughter):
    """The decay mode that turns parent into daughter, from the change of Z and A."""
    z0, a0, s0 = _ostrel.nuclide_key(parent)
    z1, a1, s1 = _ostrel.nuclide_key(daughter)
    known = {(1, 0): "\u03b2-", (-1, 0): "\u03b2+/EC", (-2, -4): "\u03b1", (0, 0): "IT",
             (2, 0): "2\u03b2-", (-2, 0): "2EC", (0, -1): "n", (-1, -1): "p"}
    return known.get((z1 - z0, a1 - a0), f"\u0394Z={z1 - z0:+d} \u0394A={a1 - a0:+d}")


def _branches(nuclide, data):
    record = _record(nuclide, data)
    rows = [(_mode_name(record["name"], daughter), daughter, fraction)
            for daughter, fraction in record["decays"]]
    if record["fission_branch"] > 0:
        rows.append(("SF", "SF", record["fission_branch"]))
    return rows


def decay_modes(nuclide, data=None):
    """The decay modes of a nuclide as a list ("\u03b2-", "\u03b2+/EC", "\u03b1", "IT", "SF",
    ...), in the order of progeny() and branching_fractions(); empty for a stable nuclide."""
    return [mode for mode, _, _ in _branches(nuclide, data)]


def progeny(nuclide, data=None):
    """The direct daughters of a nuclide ("SF" for spontaneous fission, whose products are
    many), in the order of decay_modes()."""
    return [daughter for _, daughter, _ in _branches(nuclide, data)]


def branching_fractions(nuclide, data=None):
    """The branch fraction of each decay mode, in the order of decay_modes()."""
    return [fraction for _, _, fraction in _branches(nuclide, data)]


def _quantity_problem(mixture, units, data):
    """The mixture in the library's units: activities scaled to Bq or Ci, and masses, moles
    and numbers of atoms turned to weight percent with the mass they give. Returns
    (mixture, units, mass or None)."""
    if units in ("atom", "weight", "Bq", "Ci") or not hasattr(mixture, "items"):
        return mixture, units, None
    if units in _ACTIVITY_UNITS:
        factor = _ACTIVITY_UNITS[units]
        return {name: float(_number(v, f"the share of {name!r}")) * factor
                for name, v in mixture.items()}, "Bq", None
    if units in _MASS_UNITS or units in _AMOUNT_UNITS:
        grams = {}
        for name, value in mixture.items():
            amount = float(_number(value, f"the amount of {name!r}"))
            if units in _MASS_UNITS:
                grams[name] = amount * _MASS_UNITS[units]
            else:
                moles = amount if units == "mol" else amount / AVOGADRO
                grams[name] = moles * atomic_mass(name, data)
        total = sum(grams.values())
        if not total > 0:
            raise ValueError(f"the mixture weighs nothing: {mixture!r} in {units}")
        return {name: 100.0 * g / total for name, g in grams.items()}, "weight", total
    raise ValueError(f"units must be one of {', '.join(QUANTITY_UNITS)}, not {units!r}")


def _unit_size(unit, table, what):
    try:
        return table[unit]
    except (KeyError, TypeError):
        raise ValueError(f"unknown {what} unit {unit!r}: one of {', '.join(table)}") from None


def _fractions(values):
    total = sum(values.values())
    return {name: (value / total if total > 0 else 0.0) for name, value in values.items()}


def _import_optional(name, purpose):
    try:
        return __import__(name, fromlist=["_"])
    except ImportError:
        raise ImportError(f"{purpose} needs {name}, which is not installed "
                          f"(pip install {name.split('.')[0]}, or the python3-"
                          f"{name.split('.')[0]} package)") from None


def _table(columns):
    """A pandas DataFrame of the columns where pandas is installed, else the dict of numpy
    arrays itself."""
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


class Series(namedtuple("Series", "ages_years nuclides activities masses total_activity "
                                  "line_intensity lines_keV line_intensities")):
    """Quantities of a source over a list of ages (Source.series), per gram of the input or of
    the whole mass.

    ages_years: float array; nuclides: list of names, the rows; activities: 2-D array (nuclides
    x ages), Bq; masses: 2-D array, g; total_activity: Bq at each age; line_intensity: photons/s
    of all lines at each age; lines_keV: the line energies followed; line_intensities: 2-D
    array (lines_keV x ages), photons/s of the strongest line within 0.5 keV of each.
    """

    def to_dataframe(self, quantity="activities"):
        """The activities (or "masses") as a table, a row per age and a column per nuclide
        after "age_years": a pandas DataFrame where pandas is installed, else a dict of numpy
        arrays."""
        values = self._quantity(quantity)
        columns = {"age_years": self.ages_years}
        columns.update({name: values[i] for i, name in enumerate(self.nuclides)})
        return _table(columns)

    def plot(self, quantity="activities", nuclides=None, ax=None):
        """The activities (or "masses") over the ages, a curve per nuclide (nuclides: the
        names to draw; default every one above 0 at some age), on log axes; the matplotlib
        axes (ImportError saying so when matplotlib is not installed)."""
        values = self._quantity(quantity)
        pyplot = _import_optional("matplotlib.pyplot", "plot()")
        if ax is None:
            _, ax = pyplot.subplots()
        wanted = None if nuclides is None else {nuclide_name(name) for name in nuclides}
        for i, name in enumerate(self.nuclides):
            if (name in wanted) if wanted is not None else values[i].max() > 0:
                ax.plot(self.ages_years, values[i], label=name)
        if len(self.ages_years) and (self.ages_years > 0).all():
            ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("Age (years)")
        ax.set_ylabel("Activity (Bq)" if quantity == "activities" else "Mass (g)")
        ax.legend(fontsize=7)
        return ax

    def _quantity(self, quantity):
        if quantity not in ("activities", "masses"):
            raise ValueError(f"quantity must be 'activities' or 'masses', not {quantity!r}")
        return getattr(self, quantity)


DiscreteLines = namedtuple("DiscreteLines", "energies_eV probabilities strength")
DiscreteLines.__doc__ = """The lines as openmc.stats.Discrete takes them: energies in eV,
probabilities adding up to 1, and the strength (photons per second per gram of the input, or
of the whole mass) that an OpenMC source's strength takes."""


def openmc_discrete(source, absolute=False):
    """The lines of a source as an openmc.stats.Discrete (energies in eV) and the strength
    (photons/s) an openmc source takes with it: (distribution, strength). Needs openmc; the
    arrays alone come from source.discrete_lines(). Example::

        energy, strength = ostrel.openmc_discrete(source, absolute=True)
        openmc_source = openmc.IndependentSource(energy=energy, strength=strength,
                                                 particle="photon")
    """
    stats = _import_optional("openmc.stats", "openmc_discrete()")
    lines = source.discrete_lines(absolute)
    return stats.Discrete(lines.energies_eV, lines.probabilities), lines.strength




# The age word of a configuration text, which decay() replaces in the text of a source.
_AGE_WORDS = re.compile(r"(?i)\bage\s+\S+")


def _strongest_near(lines, energy, width=0.5):
    """The intensity of the strongest line within width keV of energy (0 without one)."""
    near = numpy.abs(lines.energy - energy) <= width
    return float(lines.intensity[near].max()) if near.any() else 0.0


__all__ += ["nuclide_name", "half_life", "atomic_mass", "decay_modes", "progeny",
            "branching_fractions", "Series", "DiscreteLines", "openmc_discrete",
            "TIME_UNITS", "QUANTITY_UNITS", "AVOGADRO"]

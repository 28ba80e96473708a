// ostrel._ostrel: the compiled core of the Python module; a problem computed (CResult), its lines,
// spectra, activities and sampled photons handed to Python as dicts, lists and numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "decay/cancel_check.h"
#include "facade/ostrel.h"
#include "facade/result_range.h"
#include "legacy/data_library_info.h"
#include "legacy/database_id.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_collection.h"
#include "mc_input.h"
#include "neutron/neutron_emission.h"
#include "nuclide/emission_constants.h"
#include "nuclide/isotope.h"
#include "nuclide/ostrel_exception.h"
#include "output_formats.h"
#include "run_results.h"

namespace py = pybind11;

namespace ostrel {

namespace {

// xoshiro256** 1.0 seeded by splitmix64: D. Blackman and S. Vigna, "Scrambled linear
// pseudorandom number generators", ACM Trans. Math. Softw. 47 (2021) 36; the reference code at
// prng.di.unimi.it. Fast, 256 bits of state; a uniform random bit generator, whose 53 high
// bits make each deviate of the photon engine.
class CXoshiro256 {
  public:
    using result_type = std::uint64_t;

    explicit CXoshiro256(std::uint64_t seed) {
        for (std::uint64_t& word : m_state) {
            word = splitMix64(seed);
        }
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() { return next(); }

  private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    static std::uint64_t splitMix64(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    std::uint64_t m_state[4] = {};
};

// Photons drawn between two asks of the signal check: about a millisecond of sampling.
constexpr py::ssize_t kPhotonsPerSignalCheck = 1 << 15;

// Draws photons 0 to n-1 with draw(i), the interpreter lock released; false when a signal
// handler raised meanwhile (the exception then waits in the interpreter), the draw left
// unfinished.
template <typename Draw>
bool SampleInPieces(py::ssize_t n, const CancelCheck& interrupted, Draw draw) {
    py::gil_scoped_release unlocked;
    for (py::ssize_t start = 0; start < n; start += kPhotonsPerSignalCheck) {
        if (interrupted()) {
            return false;
        }
        const py::ssize_t end = std::min(n, start + kPhotonsPerSignalCheck);
        for (py::ssize_t i = start; i < end; ++i) {
            draw(i);
        }
    }
    return true;
}

std::uint64_t seedOrRandom(const std::optional<std::uint64_t>& seed) {
    if (seed) {
        return *seed;
    }
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// The identity of the interpreter's main thread, the only one whose signal handlers Python
// runs (PyErr_CheckSignals does nothing in the others); first asked when the module is imported.
unsigned long MainThreadIdent() {
    static const unsigned long ident =
        py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    return ident;
}

// The least time between two looks for a signal: a look takes the interpreter lock, which
// another Python thread may hold for up to its switch interval (5 ms).
constexpr std::chrono::milliseconds kSignalLookInterval{20};

// The library's cancel check for calls from Python: in the main thread, every 20 ms at most,
// it takes the interpreter lock for a moment and runs the signal handlers. True when a handler
// raised (KeyboardInterrupt for Ctrl-C); the exception then waits in the interpreter until the
// library's CCancelled reaches the module's translator, which raises it.
CancelCheck PythonSignalCheck() {
    auto lastLook = std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(0);
    return [lastLook]() {
        if (PyThread_get_thread_ident() != MainThreadIdent()) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto last = std::chrono::steady_clock::duration(lastLook->load());
        if (now - last < kSignalLookInterval) {
            return false;
        }
        lastLook->store(now.count());
        py::gil_scoped_acquire locked;
        return PyErr_CheckSignals() != 0;
    };
}

// Raises what a signal handler raised during a call the library cancelled; a cancellation
// with no exception waiting (a check of the caller's own) becomes a RuntimeError.
void TranslateCancellation(std::exception_ptr thrown) {
    try {
        if (thrown) {
            std::rethrow_exception(thrown);
        }
    } catch (const CCancelled& cancelled) {
        if (PyErr_Occurred() == nullptr) {
            PyErr_SetString(PyExc_RuntimeError, cancelled.what());
        }
    }
}

// A nuclide name of a mixture: one word of printable characters, no comment sign, that names a
// nuclide. Checked whole, since the name goes into a configuration text.
CIsotope ParseNuclideName(const std::string& name) {
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code >= 127 || c == '#') {
            throw py::value_error("'" + name + "' is not a nuclide name");
        }
    }
    CIsotope isotope;
    // Read as in a configuration text, so "AM242M" names the isomer there and here alike.
    isotope.fromProblemText(name);
    if (name.empty() || isotope.getAtomicNumber() < 1 || isotope.getMassNumber() < 1) {
        throw py::value_error("'" + name + "' is not a nuclide name");
    }
    return isotope;
}

std::string CanonicalNuclideName(const std::string& name) {
    return ParseNuclideName(name).toString();
}

// The order of nuclides in every mixture: atomic number, mass number, isomeric state.
py::tuple NuclideKey(const std::string& name) {
    const CIsotope isotope = ParseNuclideName(name);
    return py::make_tuple(isotope.getAtomicNumber(), isotope.getMassNumber(), isotope.getState());
}

// A loaded database and the data directory it was read from.
struct SSelectedData {
    const CIsotopeDatabase* m_database = nullptr;
    std::string m_directory;
};

// The data directory the database manager reads for a path: the path itself, or for an empty
// one the first default place that holds data.
std::string DataDirectoryOf(const std::string& path) {
    DatabaseId id{0, path};
    CanonicalizeId(id);
    return id.second;
}

// The database of an explicit data directory, else of the default data location, else of the
// data installed with the Python package. Called with the interpreter lock held, which keeps
// the process-wide database manager to one caller at a time.
SSelectedData SelectDatabase(const std::optional<std::string>& data, const std::string& bundled) {
    if (data) {
        const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, *data);
        if (database == nullptr) {
            // The manager's reason for a directory with an index (torn, no readable file).
            const std::string reason = CDatabaseManager::getLoadError(0, *data);
            throw std::runtime_error(
                "no nuclear data in '" + *data + "' (" +
                (reason.empty() ? "a data directory holds an Index file" : reason) + ")");
        }
        return {database, DataDirectoryOf(*data)};
    }
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, "");
    if (database != nullptr) {
        return {database, DataDirectoryOf("")};
    }
    if (!bundled.empty()) {
        database = CDatabaseManager::getIsotopeDatabase(0, bundled);
    }
    if (database == nullptr) {
        throw std::runtime_error(
            "no nuclear data found: set OSTREL_DATA to a data directory, or pass data=");
    }
    return {database, bundled};
}

// The reason a problem was refused, in the library's words (the word it refused, the nuclide
// the aging found without data), else the program's general message.
std::string ProblemError(const std::string& text, const CProblemRefusal& refusal) {
    if (!refusal.textEndsEarly()) {
        return std::string(refusal.what()) + " (problem '" + text + "')";
    }
    return "Error parsing your problem input and/or computing decay chain: '" + text + "'";
}

// The names of the input units as a mixture's units= gives them, indexed by the decay
// engine's EInputUnits code.
const std::vector<std::string>& UnitNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> byCode(4);
        byCode[CDecayComputer::ATOM_FRACTIONS] = "atom";
        byCode[CDecayComputer::MASS_FRACTIONS] = "weight";
        byCode[CDecayComputer::BECQUERELS] = "Bq";
        byCode[CDecayComputer::CURIES] = "Ci";
        return byCode;
    }();
    return names;
}

// The decay engine refuses activities per gram of an input that weighs nothing; a source is
// never made of one, but the refusal stays a Python error all the same.
template <typename Compute>
auto PerGram(Compute compute) {
    try {
        return compute();
    } catch (const COstrelException& refusal) {
        throw py::value_error(refusal.what());
    }
}

// Activities by nuclide name, each times the factor (1 per gram, the grams for the whole mass).
py::dict ActivitiesDict(const std::map<CIsotope, double>& perGram, double factor) {
    py::dict result;
    for (const auto& [isotope, activity] : perGram) {
        result[py::str(isotope.toString())] = activity * factor;
    }
    return result;
}

// Runs the step without the interpreter lock (nothing of Python is touched, the database is
// only read and the spline's interval hint is kept per thread); a refusal of the problem
// becomes a ValueError naming the text.
template <typename Step>
auto WithoutLock(const std::string& text, Step step) -> decltype(step()) {
    std::optional<CProblemRefusal> refused;
    std::optional<decltype(step())> done;
    {
        py::gil_scoped_release unlocked;
        try {
            done.emplace(step());
        } catch (const CProblemRefusal& refusal) {
            refused.emplace(refusal);
        }
    }
    if (refused) {
        throw py::value_error(ProblemError(text, *refused));
    }
    return std::move(*done);
}

// The problem of a whole configuration text (no word may follow the age's line), aged against
// the database. Ctrl-C stops the aging and the line table, and everything later that works out
// solutions (the lines' origins, the report), within a fraction of a second.
CAging AgedProblem(const std::string& text, const CIsotopeDatabase* database) {
    const CancelCheck interrupted = PythonSignalCheck();
    return WithoutLock(text,
                       [&] { return AgeProblem(ParseProblemText(text), *database, interrupted); });
}

// A number as Python writes it (repr), the word the problem's refusals name it by: the words
// of the configuration text Source.config shows.
std::string PythonWord(double value) {
    return py::repr(py::float_(value)).cast<std::string>();
}

// The source body of a mixture's arguments: "shape" ("sphere", "cylinder" or "slab") with its
// "sizes" (radius; radius and height; thickness and area, cm and cm2), "density", "shells" (a
// list of (material, thickness, density or None)) and "distance" (cm or None), any of them None
// where not given. CheckBody checks them as the text's words are checked.
SProblemBody BodyOfValues(const py::dict& values) {
    SProblemBody body;
    if (!values["shape"].is_none()) {
        const std::string shape = values["shape"].cast<std::string>();
        const std::vector<double> sizes = values["sizes"].cast<std::vector<double>>();
        SBodyGeometry geometry;
        const std::size_t needed = shape == "sphere" ? 1 : 2;
        if (sizes.size() != needed) {
            throw py::value_error("a " + shape + " takes " + std::to_string(needed) + " size" +
                                  (needed == 1 ? "" : "s") + ", not " +
                                  std::to_string(sizes.size()));
        }
        for (const double size : sizes) {
            if (!(size > 0.0)) {
                throw CProblemRefusal("the size " + PythonWord(size) + " of the " + shape +
                                      " is not a positive number");
            }
        }
        if (shape == "sphere") {
            geometry.m_shape = EBodyShape::Sphere;
            geometry.m_radius = sizes[0];
        } else if (shape == "cylinder") {
            geometry.m_shape = EBodyShape::Cylinder;
            geometry.m_radius = sizes[0];
            geometry.m_height = sizes[1];
        } else if (shape == "slab") {
            geometry.m_shape = EBodyShape::Slab;
            geometry.m_thickness = sizes[0];
            geometry.m_area = sizes[1];
        } else {
            throw py::value_error("unknown shape '" + shape + "' (sphere, cylinder or slab)");
        }
        body.m_shape = geometry;
    }
    const auto positive = [](const py::handle value, const std::string& what) {
        const double number = value.cast<double>();
        if (!(number > 0.0)) {
            throw CProblemRefusal(what + " " + PythonWord(number) + " is not a positive number");
        }
        return number;
    };
    if (!values["density"].is_none()) {
        body.m_density = positive(values["density"], "the density (g/cm3)");
    }
    for (const py::handle item : values["shells"].cast<py::list>()) {
        const py::tuple shell = item.cast<py::tuple>();
        SProblemShell entry;
        entry.m_material = shell[0].cast<std::string>();
        entry.m_thickness =
            positive(shell[1], "the thickness (cm) of the shell of " + entry.m_material);
        if (!shell[2].is_none()) {
            entry.m_density =
                positive(shell[2], "the density (g/cm3) of the shell of " + entry.m_material);
        }
        body.m_shells.push_back(entry);
    }
    if (!values["distance"].is_none()) {
        body.m_distance = positive(values["distance"], "the distance (cm)");
    }
    return body;
}

// The problem of a mixture's arguments, checked by the language's own rules as the value is
// built (Python has refused what is no finite number): "shares", a list of (canonical name,
// share); "units"; "mass" (grams or None); "brem"; "line_range" ((low, high) keV or None);
// "matrix" (an element symbol or atomic number as text, or None; may be left out);
// "age", (number, time unit, empty for years). What the configuration text leaves out (atom
// percent, the bremsstrahlung on) is left out here too.
// The shares (canonical name, share) of a mixture added to the problem, each checked.
void AddShares(SProblem& problem, const std::vector<std::pair<std::string, double>>& shares) {
    for (const auto& [name, value] : shares) {
        const CIsotope nuclide = ParseNuclideName(name);
        CheckShare(value, PythonWord(value), nuclide);
        problem.m_shares.push_back(SProblemShare{nuclide, name, value});
    }
}

// The problem's units of the name units= gives; left out for atom percent, as a text leaves it.
void SetUnits(SProblem& problem, const std::string& units) {
    const auto code = std::find(UnitNames().begin(), UnitNames().end(), units);
    if (code == UnitNames().end()) {
        throw py::value_error("unknown units '" + units + "'");
    }
    if (code != UnitNames().begin()) {
        problem.m_units = static_cast<int>(code - UnitNames().begin());
    }
}

SProblem ProblemOfValues(const py::dict& values) {
    SProblem problem;
    AddShares(problem, values["shares"].cast<std::vector<std::pair<std::string, double>>>());
    SetUnits(problem, values["units"].cast<std::string>());
    if (!values["mass"].is_none()) {
        const double mass = values["mass"].cast<double>();
        CheckMass(mass, PythonWord(mass));
        problem.m_mass = mass;
    }
    if (!values["brem"].cast<bool>()) {
        problem.m_brem = false;
    }
    if (!values["line_range"].is_none()) {
        const auto [low, high] = values["line_range"].cast<std::pair<double, double>>();
        problem.m_lineRange = RangeOf(low, high);
    }
    if (values.contains("matrix") && !values["matrix"].is_none()) {
        problem.m_matrix = MatrixOf(values["matrix"].cast<std::string>());
    }
    const auto [age, unit] = values["age"].cast<std::pair<double, std::string>>();
    problem.m_age = AgeOf(age, unit, PythonWord(age) + unit);
    CheckMassWithUnits(problem);
    if (values.contains("body") && !values["body"].is_none()) {
        problem.m_body = BodyOfValues(values["body"].cast<py::dict>());
    }
    CheckBody(problem);
    return problem;
}

// The problem of the arguments aged against the database; the text names it in a refusal.
CAging AgedValues(const std::string& text, const py::dict& values,
                  const CIsotopeDatabase* database) {
    std::optional<SProblem> problem;
    try {
        problem.emplace(ProblemOfValues(values));
    } catch (const CProblemRefusal& refusal) {
        throw py::value_error(ProblemError(text, refusal));
    }
    const CancelCheck interrupted = PythonSignalCheck();
    return WithoutLock(text, [&] { return AgeProblem(*problem, *database, interrupted); });
}

// The aged problem's lines, and the bremsstrahlung binned on the edges (and the lines a deck
// bins on the gamma edges), put in `computed`; or the reason of the refusal, naming the text.
// Touches nothing of Python: called without the interpreter lock.
std::optional<std::string> ComputeInto(std::optional<CResult>& computed, const std::string& text,
                                       const std::string& directory, const CAging& aging,
                                       const std::vector<double>& bremEdges,
                                       const std::vector<double>& gammaEdges) {
    SProblem problem = aging.problem();
    problem.m_bremEdges = bremEdges;
    problem.m_gammaEdges = gammaEdges;
    try {
        // A source body takes the attenuation tables of the source's own data directory.
        CResult source =
            Compute(problem, aging, ELineOrder::kByEnergy,
                    problem.m_body.hasBody() ? SharedAttenuationData(directory) : nullptr);
        // The numbers every answer of the source gives, absolute ones and activities included,
        // are finite, or the problem is refused as the program refuses it.
        if (const std::optional<std::string> what = NonFiniteResult(source)) {
            return std::string(CResultRangeError(*what).what()) + " (problem '" + text + "')";
        }
        computed.emplace(std::move(source));
        return std::nullopt;
    } catch (const CProblemRefusal& refusal) {
        return ProblemError(text, refusal);
    } catch (const COstrelException& refusal) {
        return std::string(refusal.what()) + " (problem '" + text + "')";
    }
}

CResult ComputedProblem(const std::string& text, const std::string& directory, const CAging& aging,
                        const std::vector<double>& bremEdges,
                        const std::vector<double>& gammaEdges = std::vector<double>()) {
    std::optional<CResult> computed;
    std::optional<std::string> refused;
    {
        py::gil_scoped_release unlocked;
        refused = ComputeInto(computed, text, directory, aging, bremEdges, gammaEdges);
    }
    if (refused) {
        throw py::value_error(*refused);
    }
    return std::move(*computed);
}

// The aging's own numbers (amounts, activities, decay power) are finite, or the problem is
// refused as the program refuses it; the lines' are looked at when they are computed.
void CheckAgingRange(const std::string& text, const CAging& aging) {
    if (const std::optional<std::string> what = NonFiniteAging(aging)) {
        throw py::value_error(std::string(CResultRangeError(*what).what()) + " (problem '" + text +
                              "')");
    }
}

// The problem of the text, or of the mixture's arguments when given, aged.
CAging AgedSource(const std::string& text, const std::optional<py::dict>& values,
                  const SSelectedData& data) {
    CAging aging =
        values ? AgedValues(text, *values, data.m_database) : AgedProblem(text, data.m_database);
    CheckAgingRange(text, aging);
    return aging;
}

// Bin edges in keV for a spectrum: at least two, finite, ascending.
void CheckEdges(const std::vector<double>& edges) {
    if (edges.size() < 2) {
        throw py::value_error("a spectrum needs at least two bin edges, got " +
                              std::to_string(edges.size()));
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!std::isfinite(edges[i]) || (i > 0 && !(edges[i] > edges[i - 1]))) {
            std::ostringstream message;
            message << "bin edge " << i << " (" << edges[i]
                    << " keV) is not finite or not above the edge before it";
            throw py::value_error(message.str());
        }
    }
}

py::dict MixtureDict(const CIsotopeMixture& mixture) {
    py::dict result;
    for (const auto& [isotope, amount] : mixture) {
        result[py::str(isotope.toString())] = amount;
    }
    return result;
}

std::string JoinNames(const std::set<CIsotope>& isotopes) {
    std::string text;
    for (const CIsotope& isotope : isotopes) {
        text += (text.empty() ? "" : ", ") + isotope.toString();
    }
    return text;
}

// The texts of a line as Python strings: its emitters and daughters (comma-separated, in the
// same order), its input nuclides and the listing's description.
struct SLineTexts {
    py::str m_emitter;
    py::str m_daughter;
    py::str m_parents;
    py::str m_description;
};

SLineTexts TextsOf(const CPhotonComputer::CGammaEntry& line) {
    std::string emitter, daughter;
    for (const auto& [from, to] : line.getDecays()) {
        emitter += (emitter.empty() ? "" : ", ") + from.toString();
        daughter += (daughter.empty() ? "" : ", ") + to.toString();
    }
    return {py::str(emitter), py::str(daughter), py::str(JoinNames(line.getChainParentIsotopes())),
            py::str(line.getParentDescription())};
}

// Lines handed to Python between two looks for a signal (Ctrl-C) while the line table is
// copied: a few milliseconds of work.
constexpr py::ssize_t kLinesPerSignalCheck = 4096;

// Text the export writers write, looked after for signals: every few megabytes written (the
// interpreter lock held) Python's signal handlers run, and one that raised (Ctrl-C) stops the
// writer with CCancelled; the whole library's JSON document is over 100 MB.
class CSignalCheckedText : private std::streambuf {
  public:
    CSignalCheckedText() : m_stream(this) { m_stream.exceptions(std::ios::badbit); }
    CSignalCheckedText(const CSignalCheckedText&) = delete;
    CSignalCheckedText& operator=(const CSignalCheckedText&) = delete;

    std::ostream& stream() { return m_stream; }
    std::string take() { return std::move(m_text); }

  private:
    static constexpr std::streamsize kBytesPerSignalCheck = std::streamsize(1) << 22;

    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char character = traits_type::to_char_type(c);
            xsputn(&character, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_text.append(text, static_cast<std::size_t>(count));
        m_sinceCheck += count;
        if (m_sinceCheck >= kBytesPerSignalCheck) {
            m_sinceCheck = 0;
            if (PyErr_CheckSignals() != 0) {
                throw CCancelled();
            }
        }
        return count;
    }

    std::string m_text;
    std::streamsize m_sinceCheck = 0;
    std::ostream m_stream;
};

// The decay power by component, W per gram of the input, as a dict; None when the data give
// no mean decay energies for a nuclide of the aged mixture (the reason is in reasonOut).
std::optional<py::dict> DecayPowerDict(const CDecayComputer& decay, double factor,
                                       std::string* reasonOut = nullptr) {
    const std::string reason = PerGram([&decay] { return DecayPowerUnavailableReason(decay); });
    if (!reason.empty()) {
        if (reasonOut != nullptr) {
            *reasonOut = reason;
        }
        return std::nullopt;
    }
    const CDecayPower power = decay.getDecayPower();
    py::dict components;
    components["heavy_particles"] = power.m_heavyParticles * factor;
    components["light_particles"] = power.m_lightParticles * factor;
    components["photons"] = power.m_electromagnetic * factor;
    components["total"] = power.total() * factor;
    return components;
}

// The photon engine of a source's aging, its line table and continua, computed when an answer
// first needs them (once, by whichever thread asks first) and shared by the copies: the
// activities, compositions and decay power never pay for the lines.
struct SLazyPhotons {
    std::once_flag m_once;
    std::optional<CResult> m_result;
    std::optional<std::string> m_refusal;  // why the problem's photons are refused
};

// One problem, aged once; everything after the construction only reads it (the photons are
// computed once, on first use), so any number of threads may use one source at once.
class CPySource {
  public:
    // The problem of the configuration text, or of the mixture's arguments (values) when
    // given, with the text that writes them.
    CPySource(const std::string& text, const std::optional<std::string>& data,
              const std::string& bundled, const std::optional<py::dict>& values)
        : m_text(text),
          m_data(SelectDatabase(data, bundled)),
          m_aging(AgedSource(m_text, values, m_data)) {
        photonsOfABody();
    }

    // The same source aged to another age from the decay network this one prepared, with the
    // text that writes the new problem; the bremsstrahlung on the same binning.
    CPySource agedTo(double years, const std::string& text) const {
        const SProblemAge age = AgeInYears(years);
        CAging aged = WithoutLock(text, [&] { return m_aging.agedTo(age); });
        // As for a source made anew: every number finite, or the problem is refused.
        CheckAgingRange(text, aged);
        CPySource later(text, m_data, std::move(aged));
        later.photonsOfABody();
        return later;
    }

    const std::string& text() const { return m_text; }
    // The bin edges (keV) the bremsstrahlung of this source is binned on.
    std::vector<double> bremEdges() const { return DefaultBremBinning(); }

    // What leaves the source body and its dose at the distance, or None without either.
    py::object escape() const {
        const SSourceEscape* escape = result().escape();
        if (escape == nullptr) {
            return py::none();
        }
        const auto column = [](const std::vector<SLineDoseRate>& rows, auto field) {
            std::vector<double> values;
            values.reserve(rows.size());
            for (const SLineDoseRate& row : rows) {
                values.push_back(field(row));
            }
            return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
        };
        const auto table = [&column](const std::vector<SLineDoseRate>& rows) {
            py::dict entries;
            entries["energy_keV"] =
                column(rows, [](const SLineDoseRate& r) { return r.m_energyKeV; });
            entries["emitted"] = column(rows, [](const SLineDoseRate& r) { return r.m_emitted; });
            entries["escape_fraction"] =
                column(rows, [](const SLineDoseRate& r) { return r.m_escapeFraction; });
            entries["escaping"] = column(rows, [](const SLineDoseRate& r) { return r.m_escaping; });
            entries["fluence_rate"] =
                column(rows, [](const SLineDoseRate& r) { return r.m_fluenceRate; });
            entries["air_kerma_rate"] =
                column(rows, [](const SLineDoseRate& r) { return r.m_airKermaRate; });
            entries["ambient_dose_rate"] =
                column(rows, [](const SLineDoseRate& r) { return r.m_ambientDoseRate; });
            return entries;
        };
        const auto dose = [](const SDoseTotals& totals) {
            py::dict entries;
            entries["fluence_rate"] = totals.m_fluenceRate;
            entries["air_kerma_rate"] = totals.m_airKermaRate;
            entries["ambient_dose_rate"] = totals.m_ambientDoseRate;
            entries["not_counted_fluence_rate"] = totals.m_uncountedFluenceRate;
            return entries;
        };
        py::dict result;
        result["note"] = kUncollidedNote;
        result["body"] = escape->m_hasBody ? py::object(py::str(escape->m_body)) : py::none();
        result["per_gram"] = escape->m_perGram;
        result["lines"] = table(escape->m_lines);
        py::dict continua;
        for (const SContinuumEscape& continuum : escape->m_continua) {
            py::dict entry = table(continuum.m_bins);
            entry["edges_keV"] = py::array_t<double>(
                static_cast<py::ssize_t>(continuum.m_edges.size()), continuum.m_edges.data());
            continua[py::str(continuum.m_name)] = entry;
        }
        result["continua"] = continua;
        result["line_emitted"] = escape->m_lineEmitted;
        result["line_escaping"] = escape->m_lineEscaping;
        result["continuum_emitted"] = escape->m_continuumEmitted;
        result["continuum_escaping"] = escape->m_continuumEscaping;
        result["distance_cm"] =
            escape->m_distance ? py::object(py::float_(*escape->m_distance)) : py::none();
        result["dose"] = escape->m_distance ? py::object(dose(escape->totalDose())) : py::none();
        return result;
    }
    const std::string& units() const {
        return UnitNames().at(static_cast<std::size_t>(m_aging.problem().units()));
    }

    // The age as the text wrote it, (number, unit), when the number carried a time unit.
    py::object ageAsGiven() const {
        const std::optional<SAgeAsGiven>& given = m_aging.problem().m_age.m_asGiven;
        if (!given) {
            return py::none();
        }
        return py::make_tuple(given->m_value, given->m_unit);
    }

    // Grams of the input material: the mass item's, or the one activities fix; else none.
    std::optional<double> mass() const {
        return decay().hasInputMass() ? std::optional<double>(decay().getInputMass())
                                      : std::nullopt;
    }

    // Bq per gram of the input material, or with absolute Bq of the whole mass.
    py::dict activities(bool absolute) const {
        return ActivitiesDict(PerGram([this] { return decay().getActivities(); }),
                              massFactor(absolute));
    }
    py::dict inputActivities(bool absolute) const {
        return ActivitiesDict(PerGram([this] { return decay().getInputActivities(); }),
                              massFactor(absolute));
    }
    double totalActivity(bool absolute) const {
        return PerGram([this] { return decay().getTotalActivity(); }) * massFactor(absolute);
    }

    // The decay power by component (W per gram, or W of the mass); ValueError saying why when
    // the data give no mean decay energies for a nuclide of the aged mixture.
    py::dict decayPower(bool absolute) const {
        const double factor = massFactor(absolute);
        std::string reason;
        std::optional<py::dict> power = DecayPowerDict(decay(), factor, &reason);
        if (!power) {
            throw py::value_error("the decay power is not available: " + reason);
        }
        return *power;
    }
    // Each aged nuclide's total decay power, W per gram (those with mean decay energies).
    py::dict decayPowers() const {
        py::dict powers;
        for (const auto& [nuclide, power] : PerGram([this] { return decay().getDecayPowers(); })) {
            powers[py::str(nuclide.toString())] = power.total();
        }
        return powers;
    }
    // The spontaneous-fission neutrons per second per gram of the input (with absolute of the
    // whole mass): per fissioning nuclide its model and source terms, their sums, the binned
    // spectrum. Empty when nothing fissions.
    py::dict neutrons(bool absolute) const {
        // The range check of the whole result covers the neutrons.
        const SNeutronEmission& emission = result().neutronEmission();
        const double factor = massFactor(absolute);
        py::dict result;
        if (emission.m_nuclides.empty()) {
            return result;
        }
        auto terms = [factor](const SNeutronSource& source) {
            py::dict entry;
            entry["fissions"] = source.m_fissions * factor;
            entry["singles"] = source.m_singles * factor;
            entry["doubles"] = source.m_doubles * factor;
            entry["triples"] = source.m_triples * factor;
            return entry;
        };
        py::dict nuclides;
        for (const SNeutronSource& source : emission.m_nuclides) {
            py::dict entry = terms(source);
            entry["spectrum"] = source.m_model.m_spectrumSource;
            entry["mean_energy_MeV"] = source.m_model.meanEnergy();
            entry["moments"] = source.m_model.momentsSource();
            entry["nu"] =
                py::make_tuple(source.m_model.m_nu1, source.m_model.m_nu2, source.m_model.m_nu3);
            nuclides[py::str(source.m_isotope.toString())] = entry;
        }
        result["nuclides"] = nuclides;
        result["totals"] = terms(emission.m_total);
        result["edges_MeV"] = FissionNeutronBinEdges();
        std::vector<double> spectrum = emission.m_total.m_spectrum;
        for (double& value : spectrum) {
            value *= factor;
        }
        result["spectrum"] = spectrum;
        result["model"] = kFissionNeutronSources;
        return result;
    }
    // The (alpha,n) caveat when the material holds alpha emitters with light elements.
    std::optional<std::string> alphaNNote() const {
        return AlphaNNeutronsLeftOut(decay()) ? std::optional<std::string>(kAlphaNNotCounted)
                                              : std::nullopt;
    }

    py::dict composition() const { return MixtureDict(decay().getAgedMixture()); }
    py::dict inputComposition() const { return MixtureDict(decay().getInputMixture()); }
    double age() const { return decay().getAge() / CDecayComputer::m_secs_per_year; }

    // Columns of the line table in energy order: energies, intensities, and per line the
    // emitters, daughters, input nuclides, the listing's description and the type ("gamma",
    // "xray", "annihilation"). Lines of the same
    // decays share one Python text of each, so a large mixture's long texts are held once.
    py::tuple lines() const {
        const CLineList byEnergy = result().linesByEnergy();
        const auto count = static_cast<py::ssize_t>(byEnergy.size());
        py::array_t<double> energies(count);
        py::array_t<double> intensities(count);
        auto energy = energies.mutable_unchecked<1>();
        auto intensity = intensities.mutable_unchecked<1>();
        py::list emitters(count), daughters(count), parents(count), descriptions(count);
        py::list types(count);
        std::map<PhotonKinds, py::str> typeTexts;
        std::map<std::set<std::pair<CIsotope, CIsotope>>, SLineTexts> textsOfDecays;
        py::ssize_t i = 0;
        for (auto line = byEnergy.begin(); line != byEnergy.end(); ++line, ++i) {
            if (i % kLinesPerSignalCheck == 0 && PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            energy(i) = line->getEnergy();
            intensity(i) = line->getIntensity();
            auto known = textsOfDecays.find(line->getDecays());
            if (known == textsOfDecays.end()) {
                known = textsOfDecays.emplace(line->getDecays(), TextsOf(*line)).first;
            }
            const SLineTexts& texts = known->second;
            emitters[i] = texts.m_emitter;
            daughters[i] = texts.m_daughter;
            parents[i] = texts.m_parents;
            descriptions[i] = texts.m_description;
            auto type = typeTexts.find(line->getKinds());
            if (type == typeTexts.end()) {
                type =
                    typeTexts.emplace(line->getKinds(), py::str(PhotonKindsText(line->getKinds())))
                        .first;
            }
            types[i] = type->second;
        }
        return py::make_tuple(energies, intensities, emitters, daughters, parents, descriptions,
                              types);
    }

    py::array_t<double> bremsstrahlung(const std::vector<double>& edges) const {
        return continuumOn(edges, &CResult::bremsstrahlung);
    }
    // The continuous gamma spectra of the aged emitters on the edges, as the bremsstrahlung.
    py::array_t<double> gammaContinuum(const std::vector<double>& edges) const {
        return continuumOn(edges, &CResult::gammaContinuum);
    }

    // Photons per second per gram, or with absolute per second of the whole mass.
    double lineIntensity(bool absolute) const {
        return result().lineIntensity() * massFactor(absolute);
    }
    double bremIntensity(bool absolute) const {
        return result().bremIntensity() * massFactor(absolute);
    }
    double gammaContinuumIntensity(bool absolute) const {
        return result().gammaContinuumIntensity() * massFactor(absolute);
    }
    double totalIntensity(bool absolute) const {
        return result().totalIntensity() * massFactor(absolute);
    }

    // n photon energies (keV); with directions, also their unit direction vectors (n x 3).
    py::object sample(py::ssize_t n, const std::optional<std::uint64_t>& seed,
                      bool directions) const {
        if (n < 0) {
            throw py::value_error("the number of photons must not be negative, got " +
                                  std::to_string(n));
        }
        const CPhotonComputer& photons = result().photons();
        if (!(photons.getTotalIntensity() > 0.0)) {
            throw py::value_error("the source emits no photons: '" + m_text + "'");
        }
        CXoshiro256 generator(seedOrRandom(seed));
        const CancelCheck interrupted = PythonSignalCheck();
        py::array_t<double> energies(n);
        double* energy = energies.mutable_data();
        if (!directions) {
            const bool whole = SampleInPieces(
                n, interrupted, [&](py::ssize_t i) { energy[i] = photons.getPhoton(generator); });
            if (!whole) {
                throw py::error_already_set();
            }
            return std::move(energies);
        }
        py::array_t<double> vectors({n, static_cast<py::ssize_t>(3)});
        double* vector = vectors.mutable_data();
        const bool whole = SampleInPieces(n, interrupted, [&](py::ssize_t i) {
            double fourVector[4];
            photons.getFourVector(fourVector, generator);
            energy[i] = fourVector[0];
            for (int axis = 0; axis < 3; ++axis) {
                vector[3 * i + axis] = fourVector[axis + 1] / fourVector[0];
            }
        });
        if (!whole) {
            throw py::error_already_set();
        }
        return py::make_tuple(energies, vectors);
    }

    std::string report() const { return result().report(); }

    // What the data read so far and the aging said about the results, each distinct message
    // once, in the order they arose (the library prints none of them).
    std::vector<std::string> diagnostics() const {
        std::vector<std::string> messages;
        // The data's messages up to now (a later source may have read more of the directory),
        // and the aging's.
        CDiagnostics diagnostics = m_aging.database().getDiagnostics();
        diagnostics.add(decay().getDiagnostics());
        for (const SDiagnostic& entry : diagnostics.entries()) {
            messages.push_back(entry.m_message);
        }
        return messages;
    }

    // The text of a file the program writes (a row of OutputFormats written to a stream), with
    // the data directory this source was read from: the JSON document, the CSV tables, the
    // HTML report, the line listing. The decks take their choices (deck()); the recording of
    // the program's dialogue and the particle lists are no text of a source.
    // The text of a format; floor: the relative intensity floor of the JSON and CSV lines
    // and of the HTML plot (SWriterInputs::m_lineFloor).
    std::string output(const std::string& name, const std::optional<double>& floor) const {
        const SOutputFormat& format = streamFormat(name);
        if (format.m_when == EOutputWhen::kWithDecks) {
            throw py::value_error("the " + std::string(format.m_what) +
                                  " takes the deck's choices: use " + name + "_deck()");
        }
        SWriterInputs inputs(context());
        if (floor) {
            try {
                CheckLineFloor(*floor);
            } catch (const std::invalid_argument& error) {
                throw py::value_error(error.what());
            }
        }
        inputs.m_lineFloor = floor;
        return written(format, result(), inputs);
    }

    // A deck ("mcnp" or "zek") of this problem run anew with the deck's binnings, in keV: the
    // continuum on bremEdges (none: the source's own, DefaultBremBinning), the lines binned on
    // gammaEdges but those within kDeckSelectionWidth of discreteLines (without gammaEdges
    // every line discrete inside the window; the window is then the binning's range), and the
    // scattered tally on tallyEdges (none: no bins).
    std::string deck(const std::string& name, const std::optional<std::vector<double>>& window,
                     const std::optional<std::vector<double>>& bremEdges,
                     const std::optional<std::vector<double>>& gammaEdges,
                     const std::optional<std::vector<double>>& discreteLines,
                     const std::optional<std::vector<double>>& tallyEdges) const {
        const SOutputFormat& format = streamFormat(name);
        if (format.m_when != EOutputWhen::kWithDecks) {
            throw py::value_error("'" + name + "' is no deck (the decks: mcnp, zek)");
        }
        for (const auto* edges : {&bremEdges, &gammaEdges, &tallyEdges}) {
            if (*edges) {
                CheckEdges(**edges);
            }
        }
        if (window && (window->size() != 2 || !std::isfinite((*window)[0]) ||
                       !std::isfinite((*window)[1]) || !((*window)[0] < (*window)[1]))) {
            throw py::value_error("a deck's window is (low, high) in keV, finite, low < high");
        }
        if (window && gammaEdges) {
            throw py::value_error(
                "with gamma_edges the deck's window is their range: give "
                "no window");
        }
        if (discreteLines && !gammaEdges) {
            throw py::value_error(
                "discrete_lines choose the lines kept out of the gamma "
                "binning: give gamma_edges too");
        }
        const CResult source = ComputedProblem(m_text, m_data.m_directory, m_aging,
                                               bremEdges ? *bremEdges : DefaultBremBinning(),
                                               gammaEdges ? *gammaEdges : std::vector<double>());
        SWriterInputs inputs(context());
        SDeckChoices& choices = inputs.m_deck;
        const std::optional<SLineRange>& range = source.problem().m_lineRange;
        std::tie(choices.m_windowMin, choices.m_windowMax) =
            window ? std::make_pair((*window)[0], (*window)[1])
                   : DefaultDeckWindow(range ? range->m_low : 0.0, range ? range->m_high : 0.0);
        if (gammaEdges) {
            choices.m_lines =
                discreteLines ? EDeckLines::kSelectedDiscrete : EDeckLines::kAllBinned;
            choices.m_discreteEnergies = discreteLines.value_or(std::vector<double>());
        }
        choices = WithBinningWindow(choices, source.problem().m_gammaEdges);
        if (tallyEdges) {
            choices.m_tallyEdges = *tallyEdges;
        }
        return written(format, source, inputs);
    }

  private:
    CPySource(std::string text, SSelectedData data, CAging aging)
        : m_text(std::move(text)), m_data(std::move(data)), m_aging(std::move(aging)) {}

    const CDecayComputer& decay() const { return m_aging.decay(); }

    // A source body (or a distance) is what its problem asks about: its photons and their escape
    // are computed with the source, and a body the attenuation tables cannot serve, or whose
    // mass disagrees with the one the activities fix, refuses the source at once.
    void photonsOfABody() const {
        if (!m_aging.problem().m_body.empty()) {
            result();
        }
    }

    // The source's photons on the default bremsstrahlung bins, computed on first use without the
    // interpreter lock (a thread that waits for another's computation holds no lock either);
    // ValueError for a problem whose photons leave the range of double, each time asked.
    // Ctrl-C stops the computation, which the next question starts again.
    const CResult& result() const {
        {
            py::gil_scoped_release unlocked;
            std::call_once(m_photons->m_once, [this] {
                m_photons->m_refusal =
                    ComputeInto(m_photons->m_result, m_text, m_data.m_directory, m_aging,
                                DefaultBremBinning(), std::vector<double>());
            });
        }
        if (m_photons->m_refusal) {
            throw py::value_error(*m_photons->m_refusal);
        }
        return *m_photons->m_result;
    }

    // One continuum of the source binned on new edges: the aging of the source is computed
    // again only on those edges.
    py::array_t<double> continuumOn(const std::vector<double>& edges,
                                    const CPhotonComputer::CBinnedData& (CResult::*continuum)()
                                        const) const {
        CheckEdges(edges);
        const CResult binned = ComputedProblem(m_text, m_data.m_directory, m_aging, edges);
        const std::vector<double>& values = (binned.*continuum)().m_values;
        // Value 0 stands below the first edge; value k is the bin from edge k-1 to edge k.
        py::array_t<double> contents(static_cast<py::ssize_t>(edges.size() - 1));
        auto content = contents.mutable_unchecked<1>();
        for (std::size_t k = 1; k < edges.size(); ++k) {
            content(static_cast<py::ssize_t>(k - 1)) = k < values.size() ? values[k] : 0.0;
        }
        return contents;
    }

    // The row of a name, for a file written to a stream that a source has: not the particle
    // lists, written at a path, nor the recording of the program's dialogue.
    static const SOutputFormat& streamFormat(const std::string& name) {
        const SOutputFormat* format = nullptr;
        try {
            format = &OutputFormatNamed(name);
        } catch (const std::invalid_argument& unknown) {
            throw py::value_error(unknown.what());
        }
        if (format->m_write == nullptr) {
            throw py::value_error("the " + std::string(format->m_what) + " (" + name +
                                  ") is no text of a source");
        }
        return *format;
    }

    static std::string written(const SOutputFormat& format, const CResult& source,
                               const SWriterInputs& inputs) {
        CSignalCheckedText text;
        format.m_write(text.stream(), source, inputs);
        return text.take();
    }

    // 1 for the answers per gram; the grams of the input for absolute ones, which need a mass.
    double massFactor(bool absolute) const {
        if (!absolute) {
            return 1.0;
        }
        if (!decay().hasInputMass()) {
            throw py::value_error(
                "the source has no mass, so only answers per gram: give mass= (grams) or "
                "the shares as activities (units Bq or Ci) (problem '" +
                m_text + "')");
        }
        return decay().getInputMass();
    }

    SRunContext context() const {
        SRunContext context;
        context.m_programVersion = OstrelVersion();
        context.m_dataDirectory = m_data.m_directory;
        context.m_dataLibrary = ReadDataLibraryInfo(m_data.m_directory);
        context.m_problemText = m_text;
        DescribeQuantities(result(), context);
        return context;
    }

    std::string m_text;
    SSelectedData m_data;
    CAging m_aging;
    std::shared_ptr<SLazyPhotons> m_photons = std::make_shared<SLazyPhotons>();
};

// The table of the files a run can write: per row its name, file name, description, when it
// is written ("always", "with decks", "on request") and the command-line switch (or None).
py::tuple OutputFormatRows() {
    py::list rows;
    for (const SOutputFormat& format : OutputFormats()) {
        const char* when = format.m_when == EOutputWhen::kAlways      ? "always"
                           : format.m_when == EOutputWhen::kWithDecks ? "with decks"
                                                                      : "on request";
        rows.append(py::make_tuple(format.m_name, format.m_fileName, format.m_description, when,
                                   format.m_switch != nullptr ? py::object(py::str(format.m_switch))
                                                              : py::object(py::none())));
    }
    return py::tuple(rows);
}

// The aged composition of a problem without its lines: the nuclides and their atom fractions.
py::dict AgedComposition(const std::string& text, const std::optional<std::string>& data,
                         const std::string& bundled) {
    const CAging aging = AgedProblem(text, SelectDatabase(data, bundled).m_database);
    return MixtureDict(aging.decay().getAgedMixture());
}

// The aged composition of an aging and its decay power per gram (None when not available).
py::tuple StateOf(const CAging& aging) {
    const CDecayComputer& decay = aging.decay();
    py::object power = py::none();
    if (!decay.getAgedMixture().empty() && decay.getInputMixture().computeAverageMass() > 0.0) {
        if (std::optional<py::dict> components = DecayPowerDict(decay, 1.0)) {
            power = *components;
        }
    }
    return py::make_tuple(MixtureDict(decay.getAgedMixture()), power);
}

py::tuple AgedState(const std::string& text, const std::optional<std::string>& data,
                    const std::string& bundled) {
    return StateOf(AgedProblem(text, SelectDatabase(data, bundled).m_database));
}

// The states of one mixture at several ages: texts[i] writes its problem at ages[i] years, and
// values the arguments of the first. The first is aged from its arguments, the others from the
// decay network the first prepared.
py::list AgedStates(const std::vector<std::string>& texts, const std::vector<double>& ages,
                    const py::dict& values, const std::optional<std::string>& data,
                    const std::string& bundled) {
    if (texts.size() != ages.size()) {
        throw py::value_error("one problem text is needed for each age");
    }
    py::list states;
    if (texts.empty()) {
        return states;
    }
    const CAging first =
        AgedValues(texts.front(), values, SelectDatabase(data, bundled).m_database);
    states.append(StateOf(first));
    for (std::size_t i = 1; i < texts.size(); ++i) {
        states.append(
            StateOf(WithoutLock(texts[i], [&] { return first.agedTo(AgeInYears(ages[i])); })));
    }
    return states;
}

// Many mixtures, each of its shares (canonical name, share) in the units, aged by its age (a
// number in the time unit, empty for years, as a configuration text's age word has it) and with
// its mass (grams or None), each as a Source ages it (AgeProblem, the range
// checks of NonFiniteAging), all without the interpreter lock: (the nuclides reached, in the
// library's order; per material and nuclide whether the aging reached it, the aged atom
// fraction of the input and the activity, Bq per gram of the input (materials x nuclides); the
// masses; the messages of the data and the agings). ValueError naming the material refused.
py::tuple AgeMany(const std::vector<std::vector<std::pair<std::string, double>>>& shares,
                  const std::vector<double>& ages, const std::string& timeUnit,
                  const std::string& units, const std::vector<std::optional<double>>& masses,
                  const std::optional<std::string>& data, const std::string& bundled) {
    if (shares.size() != ages.size() || shares.size() != masses.size()) {
        throw py::value_error("one age and one mass (or None) are needed for each material");
    }
    const CIsotopeDatabase& database = *SelectDatabase(data, bundled).m_database;
    std::vector<SProblem> problems(shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
        try {
            SProblem& problem = problems[i];
            AddShares(problem, shares[i]);
            SetUnits(problem, units);
            if (masses[i]) {
                CheckMass(*masses[i], PythonWord(*masses[i]));
                problem.m_mass = masses[i];
            }
            problem.m_age = AgeOf(ages[i], timeUnit, PythonWord(ages[i]) + timeUnit);
            CheckMassWithUnits(problem);
        } catch (const CProblemRefusal& refusal) {
            throw py::value_error("material " + std::to_string(i) + ": " + refusal.what());
        }
    }
    std::vector<CAging> aged;
    std::vector<std::map<CIsotope, double>> activities;
    aged.reserve(problems.size());
    activities.reserve(problems.size());
    std::optional<std::string> refused;
    {
        const CancelCheck interrupted = PythonSignalCheck();
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < problems.size() && !refused; ++i) {
            try {
                aged.push_back(AgeProblem(problems[i], database, interrupted));
                if (const std::optional<std::string> what = NonFiniteAging(aged.back())) {
                    refused =
                        "material " + std::to_string(i) + ": " + CResultRangeError(*what).what();
                } else {
                    activities.push_back(aged.back().decay().getActivities());
                }
            } catch (const CProblemRefusal& refusal) {
                refused = "material " + std::to_string(i) + ": " + refusal.what();
            } catch (const COstrelException& refusal) {
                refused = "material " + std::to_string(i) + ": " + refusal.what();
            }
        }
    }
    if (refused) {
        throw py::value_error(*refused);
    }
    std::map<CIsotope, py::ssize_t> columns;
    for (const CAging& material : aged) {
        for (const auto& entry : material.decay().getAgedMixture()) {
            columns.emplace(entry.first, 0);
        }
    }
    py::list names;
    py::ssize_t column = 0;
    for (auto& [nuclide, place] : columns) {
        place = column++;
        names.append(py::str(nuclide.toString()));
    }
    const auto rows = static_cast<py::ssize_t>(aged.size());
    py::array_t<bool> reachedTable({rows, column});
    py::array_t<double> amounts({rows, column});
    py::array_t<double> activityTable({rows, column});
    auto reached = reachedTable.mutable_unchecked<2>();
    auto amount = amounts.mutable_unchecked<2>();
    auto activity = activityTable.mutable_unchecked<2>();
    CDiagnostics messages;
    py::list grams;
    for (py::ssize_t i = 0; i < rows; ++i) {
        for (py::ssize_t j = 0; j < column; ++j) {
            reached(i, j) = false;
            amount(i, j) = 0.0;
            activity(i, j) = 0.0;
        }
        const std::size_t row = static_cast<std::size_t>(i);
        const CDecayComputer& decay = aged[row].decay();
        for (const auto& [nuclide, value] : decay.getAgedMixture()) {
            reached(i, columns[nuclide]) = true;
            amount(i, columns[nuclide]) = value;
        }
        for (const auto& [nuclide, value] : activities[row]) {
            activity(i, columns[nuclide]) = value;
        }
        grams.append(decay.hasInputMass() ? py::object(py::float_(decay.getInputMass()))
                                          : py::none());
        messages.add(aged[row].diagnostics());
    }
    py::list diagnostics;
    for (const SDiagnostic& entry : messages.entries()) {
        diagnostics.append(py::str(entry.m_message));
    }
    return py::make_tuple(names, reachedTable, amounts, activityTable, grams, diagnostics);
}

// What the data give about one nuclide: its printed name, half-life (s, 0 for stable), atomic
// mass (g/mol, 0 when the data give none), its decay modes as (daughter, branch fraction) and
// its spontaneous-fission share. ValueError for a name that is no nuclide or has no record.
py::dict NuclideData(const std::string& name, const std::optional<std::string>& data,
                     const std::string& bundled) {
    const CIsotope nuclide = ParseNuclideName(name);
    const CIsotopeData* record = SelectDatabase(data, bundled).m_database->getIsotopeData(nuclide);
    if (record == nullptr) {
        throw py::value_error("the nuclear data have no record of " + nuclide.toString() +
                              " (given as '" + name + "')");
    }
    py::list decays;
    for (auto mode = record->decaysBegin(); mode != record->decaysEnd(); ++mode) {
        decays.append(py::make_tuple(mode->getDaughter().toString(), mode->getBranchFraction()));
    }
    py::dict result;
    result["name"] = nuclide.toString();
    result["half_life_s"] = record->getHalflife();
    result["atomic_mass"] = record->getAtomicMass();
    result["decays"] = decays;
    result["fission_branch"] = record->getFissionBranch();
    return result;
}

}  // namespace

}  // namespace ostrel

PYBIND11_MODULE(_ostrel, module) {
    using ostrel::CPySource;
    module.doc() = "Compiled core of the ostrel module; use the names of ostrel itself.";
    module.attr("__version__") = OSTREL_VERSION;
    module.def("canonical_name", &ostrel::CanonicalNuclideName, py::arg("name"),
               "The printed form of a nuclide name (U238 -> U-238); ValueError if it is none.");
    module.def("nuclide_key", &ostrel::NuclideKey, py::arg("name"),
               "(atomic number, mass number, isomeric state) of a nuclide name.");
    module.def("aged_composition", &ostrel::AgedComposition, py::arg("text"), py::arg("data"),
               py::arg("bundled"));
    module.def("aged_state", &ostrel::AgedState, py::arg("text"), py::arg("data"),
               py::arg("bundled"));
    module.def("aged_states", &ostrel::AgedStates, py::arg("texts"), py::arg("ages"),
               py::arg("values"), py::arg("data"), py::arg("bundled"));
    module.def("age_many", &ostrel::AgeMany, py::arg("shares"), py::arg("ages"),
               py::arg("time_unit"), py::arg("units"), py::arg("masses"), py::arg("data"),
               py::arg("bundled"));
    module.def("nuclide_data", &ostrel::NuclideData, py::arg("name"), py::arg("data"),
               py::arg("bundled"));
    module.attr("default_brem_edges") = ostrel::DefaultBremBinning();
    module.attr("avogadro") = ostrel::kAvogadro;
    module.attr("seconds_per_year") = ostrel::CDecayComputer::m_secs_per_year;
    module.attr("units") = py::tuple(py::cast(ostrel::UnitNames()));
    module.attr("output_formats") = ostrel::OutputFormatRows();
    ostrel::MainThreadIdent();  // taken now, with the interpreter lock held
    py::register_exception_translator(&ostrel::TranslateCancellation);
    py::class_<CPySource>(module, "Source")
        .def(py::init<const std::string&, const std::optional<std::string>&, const std::string&,
                      const std::optional<py::dict>&>(),
             py::arg("text"), py::arg("data"), py::arg("bundled"), py::arg("values") = py::none())
        .def("aged_to", &CPySource::agedTo, py::arg("years"), py::arg("text"))
        .def_property_readonly("text", &CPySource::text)
        .def_property_readonly("brem_edges", &CPySource::bremEdges)
        .def_property_readonly("escape", &CPySource::escape)
        .def_property_readonly("age", &CPySource::age)
        .def_property_readonly("age_as_given", &CPySource::ageAsGiven)
        .def_property_readonly("units", &CPySource::units)
        .def_property_readonly("mass", &CPySource::mass)
        .def("composition", &CPySource::composition)
        .def("neutrons", &CPySource::neutrons, py::arg("absolute"))
        .def_property_readonly("alpha_n_note", &CPySource::alphaNNote)
        .def("input_composition", &CPySource::inputComposition)
        .def("activities", &CPySource::activities, py::arg("absolute"))
        .def("input_activities", &CPySource::inputActivities, py::arg("absolute"))
        .def("total_activity", &CPySource::totalActivity, py::arg("absolute"))
        .def("lines", &CPySource::lines)
        .def("bremsstrahlung", &CPySource::bremsstrahlung, py::arg("edges"))
        .def("gamma_continuum", &CPySource::gammaContinuum, py::arg("edges"))
        .def("line_intensity", &CPySource::lineIntensity, py::arg("absolute"))
        .def("brem_intensity", &CPySource::bremIntensity, py::arg("absolute"))
        .def("gamma_continuum_intensity", &CPySource::gammaContinuumIntensity, py::arg("absolute"))
        .def("total_intensity", &CPySource::totalIntensity, py::arg("absolute"))
        .def("sample", &CPySource::sample, py::arg("n"), py::arg("seed"), py::arg("directions"))
        .def("report", &CPySource::report)
        .def_property_readonly("diagnostics", &CPySource::diagnostics)
        .def("output", &CPySource::output, py::arg("name"), py::arg("floor") = py::none())
        .def("deck", &CPySource::deck, py::arg("name"), py::arg("window"), py::arg("brem_edges"),
             py::arg("gamma_edges"), py::arg("discrete_lines"), py::arg("tally_edges"))
        .def("decay_power", &CPySource::decayPower, py::arg("absolute"))
        .def("decay_powers", &CPySource::decayPowers);
}

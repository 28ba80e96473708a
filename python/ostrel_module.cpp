// ostrel._ostrel: the compiled core of the Python module; a problem run by COstrel, its lines,
// spectra, activities and sampled photons handed to Python as dicts, lists and numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "facade/ostrel.h"
#include "legacy/data_library_info.h"
#include "legacy/database_id.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_collection.h"
#include "nuclide/isotope.h"
#include "nuclide/ostrel_exception.h"
#include "run_results.h"

namespace py = pybind11;

namespace ostrel {

namespace {

// xoshiro256** 1.0 seeded by splitmix64: D. Blackman and S. Vigna, "Scrambled linear
// pseudorandom number generators", ACM Trans. Math. Softw. 47 (2021) 36; the reference code at
// prng.di.unimi.it. Fast, 256 bits of state, and its 53 high bits make a double on [0, 1).
class CXoshiro256 {
  public:
    explicit CXoshiro256(std::uint64_t seed) {
        for (std::uint64_t& word : m_state) {
            word = splitMix64(seed);
        }
    }

    // Uniform on [0, 1): the top 53 bits times 2^-53.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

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

// The photon engine takes its generator as a plain function. Each sampling call installs its
// own generator for the calling thread and removes it when done, so calls in several threads
// never share a stream.
thread_local CXoshiro256* tl_generator = nullptr;

double threadUniform() {
    return tl_generator->uniform();
}

class GeneratorInstallation {
  public:
    explicit GeneratorInstallation(CXoshiro256& generator) { tl_generator = &generator; }
    GeneratorInstallation(const GeneratorInstallation&) = delete;
    GeneratorInstallation& operator=(const GeneratorInstallation&) = delete;
    ~GeneratorInstallation() { tl_generator = nullptr; }
};

std::uint64_t seedOrRandom(const std::optional<std::uint64_t>& seed) {
    if (seed) {
        return *seed;
    }
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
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
struct SelectedData {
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
SelectedData SelectDatabase(const std::optional<std::string>& data, const std::string& bundled) {
    if (data) {
        const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, *data);
        if (database == nullptr) {
            // The manager's reason for a directory with an index (torn, no readable file).
            const std::string reason = CDatabaseManager::getLoadError(0, *data);
            throw std::runtime_error(
                "no nuclear data in '" + *data + "' (" +
                (reason.empty() ? "a data directory holds an Index file" : reason) + ")");
        }
        return {database, *data};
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

// The reason a configuration text failed, in the facade's words (the word it refused, the
// nuclide the aging found without data), else the program's general message.
std::string ProblemError(const std::string& text, const COstrel& source) {
    if (!source.getConfigError().empty()) {
        return source.getConfigError() + " (problem '" + text + "')";
    }
    return "Error parsing your problem input and/or computing decay chain: '" + text + "'";
}

// The names of the input units as a mixture's units= gives them, indexed by the decay
// engine's InputUnits code.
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

// Ages the facade's problem. The interpreter lock is released meanwhile: nothing of Python is
// touched, the facade is the caller's own and the database is only read.
bool AgeWithoutLock(COstrel& source, const std::string& text) {
    py::gil_scoped_release unlocked;
    std::istringstream in(text);
    return source.loadConfig(in);
}

// A fresh facade bound to the database, its configuration text run and aged.
std::unique_ptr<COstrel> AgedProblem(const std::string& text, const CIsotopeDatabase* database) {
    auto source = std::make_unique<COstrel>();
    source->getDecayComputer().initialize(database);
    if (!AgeWithoutLock(*source, text)) {
        throw py::value_error(ProblemError(text, *source));
    }
    return source;
}

// The aged problem with its line table and the bremsstrahlung binned on the edges.
std::unique_ptr<COstrel> RunProblem(const std::string& text, const CIsotopeDatabase* database,
                                    const std::vector<double>& bremEdges) {
    std::unique_ptr<COstrel> source = AgedProblem(text, database);
    try {
        // Without the interpreter lock, like the aging: the facade is the caller's own, the
        // database is only read and the spline's interval hint is kept per thread.
        py::gil_scoped_release unlocked;
        source->getPhotonComputer().setBinning(CPhotonComputer::BREM, bremEdges);
        source->getPhotonComputer().computeGammas(0);
    } catch (const COstrelException& refusal) {
        throw py::value_error(std::string(refusal.what()) + " (problem '" + text + "')");
    }
    return source;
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

// One problem, run once; everything after the construction only reads it, so any number of
// threads may use one source at once.
class PySource {
  public:
    PySource(const std::string& text, const std::optional<std::string>& data,
             const std::string& bundled)
        : m_text(text), m_data(SelectDatabase(data, bundled)) {
        m_source = RunProblem(m_text, m_data.m_database, DefaultBremBinning());
    }

    const std::string& text() const { return m_text; }
    const std::string& units() const {
        return UnitNames().at(static_cast<std::size_t>(m_source->getGivenUnits()));
    }

    // The age as the text wrote it, (number, unit), when the number carried a time unit.
    py::object ageAsGiven() const {
        const std::optional<AgeAsGiven>& given = m_source->getAgeAsGiven();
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

    py::dict composition() const { return MixtureDict(decay().getAgedMixture()); }
    py::dict inputComposition() const { return MixtureDict(decay().getInputMixture()); }
    double age() const { return decay().getAge() / CDecayComputer::m_secs_per_year; }

    // Columns of the line table in energy order: energies, intensities, and per line the
    // emitters, daughters, input nuclides and the listing's description.
    py::tuple lines() const {
        const CPhotonComputer& photons = m_source->getPhotonComputer();
        const auto count = static_cast<py::ssize_t>(photons.getNGammas());
        py::array_t<double> energies(count);
        py::array_t<double> intensities(count);
        auto energy = energies.mutable_unchecked<1>();
        auto intensity = intensities.mutable_unchecked<1>();
        py::list emitters, daughters, parents, descriptions;
        py::ssize_t i = 0;
        for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line, ++i) {
            energy(i) = line->getEnergy();
            intensity(i) = line->getIntensity();
            std::string emitter, daughter;
            for (const auto& [from, to] : line->getDecays()) {
                emitter += (emitter.empty() ? "" : ", ") + from.toString();
                daughter += (daughter.empty() ? "" : ", ") + to.toString();
            }
            emitters.append(emitter);
            daughters.append(daughter);
            parents.append(JoinNames(line->getChainParentIsotopes()));
            descriptions.append(line->getParentDescription());
        }
        return py::make_tuple(energies, intensities, emitters, daughters, parents, descriptions);
    }

    py::array_t<double> bremsstrahlung(const std::vector<double>& edges) const {
        CheckEdges(edges);
        const std::unique_ptr<COstrel> binned = RunProblem(m_text, m_data.m_database, edges);
        const std::vector<double>& values = binned->getPhotonComputer().getBrem().m_values;
        // Value 0 stands below the first edge; value k is the bin from edge k-1 to edge k.
        py::array_t<double> contents(static_cast<py::ssize_t>(edges.size() - 1));
        auto content = contents.mutable_unchecked<1>();
        for (std::size_t k = 1; k < edges.size(); ++k) {
            content(static_cast<py::ssize_t>(k - 1)) = k < values.size() ? values[k] : 0.0;
        }
        return contents;
    }

    // Photons per second per gram, or with absolute per second of the whole mass.
    double lineIntensity(bool absolute) const {
        return m_source->getPhotonComputer().getLineIntensity() * massFactor(absolute);
    }
    double bremIntensity(bool absolute) const {
        return m_source->getPhotonComputer().getBremIntensity() * massFactor(absolute);
    }
    double totalIntensity(bool absolute) const {
        return m_source->getPhotonComputer().getTotalIntensity() * massFactor(absolute);
    }

    // n photon energies (keV); with directions, also their unit direction vectors (n x 3).
    py::object sample(py::ssize_t n, const std::optional<std::uint64_t>& seed,
                      bool directions) const {
        if (n < 0) {
            throw py::value_error("the number of photons must not be negative, got " +
                                  std::to_string(n));
        }
        const CPhotonComputer& photons = m_source->getPhotonComputer();
        if (!(photons.getTotalIntensity() > 0.0)) {
            throw py::value_error("the source emits no photons: '" + m_text + "'");
        }
        CXoshiro256 generator(seedOrRandom(seed));
        py::array_t<double> energies(n);
        double* energy = energies.mutable_data();
        if (!directions) {
            py::gil_scoped_release unlocked;
            const GeneratorInstallation installed(generator);
            for (py::ssize_t i = 0; i < n; ++i) {
                energy[i] = photons.getPhoton(&threadUniform);
            }
            return std::move(energies);
        }
        py::array_t<double> vectors({n, static_cast<py::ssize_t>(3)});
        double* vector = vectors.mutable_data();
        {
            py::gil_scoped_release unlocked;
            const GeneratorInstallation installed(generator);
            double fourVector[4];
            for (py::ssize_t i = 0; i < n; ++i) {
                photons.getFourVector(fourVector, &threadUniform);
                energy[i] = fourVector[0];
                for (int axis = 0; axis < 3; ++axis) {
                    vector[3 * i + axis] = fourVector[axis + 1] / fourVector[0];
                }
            }
        }
        return py::make_tuple(energies, vectors);
    }

    std::string report() const { return m_source->getReport(""); }

    // What the data read so far and the aging said about the results, each distinct message
    // once, in the order they arose (the library prints none of them).
    std::vector<std::string> diagnostics() const {
        std::vector<std::string> messages;
        const CDiagnostics diagnostics = m_source->getDiagnostics();
        for (const SDiagnostic& entry : diagnostics.entries()) {
            messages.push_back(entry.m_message);
        }
        return messages;
    }

    // The whole run as the program's JSON document, and its CSV tables ("lines" or
    // "bremsstrahlung"), with the data directory this source was read from.
    std::string json() const {
        std::ostringstream out;
        WriteResultsJson(out, *m_source, context());
        return out.str();
    }
    std::string csv(const std::string& table) const {
        std::ostringstream out;
        if (table == "lines") {
            WriteLinesCsv(out, *m_source, context());
        } else if (table == "bremsstrahlung") {
            WriteBremCsv(out, *m_source, context());
        } else {
            throw py::value_error("table must be 'lines' or 'bremsstrahlung', not '" + table + "'");
        }
        return out.str();
    }

  private:
    const CDecayComputer& decay() const { return m_source->getDecayComputer(); }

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

    RunContext context() const {
        RunContext context;
        context.m_programVersion = OstrelVersion();
        context.m_dataDirectory = m_data.m_directory;
        context.m_dataLibrary = ReadDataLibraryInfo(m_data.m_directory);
        context.m_problemText = m_text;
        DescribeQuantities(*m_source, context);
        return context;
    }

    std::string m_text;
    SelectedData m_data;
    std::unique_ptr<COstrel> m_source;
};

// The aged composition of a problem without its lines: the nuclides and their atom fractions.
py::dict AgedComposition(const std::string& text, const std::optional<std::string>& data,
                         const std::string& bundled) {
    const std::unique_ptr<COstrel> source =
        AgedProblem(text, SelectDatabase(data, bundled).m_database);
    return MixtureDict(source->getDecayComputer().getAgedMixture());
}

}  // namespace

}  // namespace ostrel

PYBIND11_MODULE(_ostrel, module) {
    using ostrel::PySource;
    module.doc() = "Compiled core of the ostrel module; use the names of ostrel itself.";
    module.attr("__version__") = OSTREL_VERSION;
    module.def("canonical_name", &ostrel::CanonicalNuclideName, py::arg("name"),
               "The printed form of a nuclide name (U238 -> U-238); ValueError if it is none.");
    module.def("nuclide_key", &ostrel::NuclideKey, py::arg("name"),
               "(atomic number, mass number, isomeric state) of a nuclide name.");
    module.def("aged_composition", &ostrel::AgedComposition, py::arg("text"), py::arg("data"),
               py::arg("bundled"));
    module.attr("default_brem_edges") = ostrel::DefaultBremBinning();
    module.attr("units") = py::tuple(py::cast(ostrel::UnitNames()));
    py::class_<PySource>(module, "Source")
        .def(py::init<const std::string&, const std::optional<std::string>&, const std::string&>(),
             py::arg("text"), py::arg("data"), py::arg("bundled"))
        .def_property_readonly("text", &PySource::text)
        .def_property_readonly("age", &PySource::age)
        .def_property_readonly("age_as_given", &PySource::ageAsGiven)
        .def_property_readonly("units", &PySource::units)
        .def_property_readonly("mass", &PySource::mass)
        .def("composition", &PySource::composition)
        .def("input_composition", &PySource::inputComposition)
        .def("activities", &PySource::activities, py::arg("absolute"))
        .def("input_activities", &PySource::inputActivities, py::arg("absolute"))
        .def("total_activity", &PySource::totalActivity, py::arg("absolute"))
        .def("lines", &PySource::lines)
        .def("bremsstrahlung", &PySource::bremsstrahlung, py::arg("edges"))
        .def("line_intensity", &PySource::lineIntensity, py::arg("absolute"))
        .def("brem_intensity", &PySource::bremIntensity, py::arg("absolute"))
        .def("total_intensity", &PySource::totalIntensity, py::arg("absolute"))
        .def("sample", &PySource::sample, py::arg("n"), py::arg("seed"), py::arg("directions"))
        .def("report", &PySource::report)
        .def_property_readonly("diagnostics", &PySource::diagnostics)
        .def("json", &PySource::json)
        .def("csv", &PySource::csv, py::arg("table"));
}

// COstrel: the configuration language, the running of a problem and the run report.
#include "facade/ostrel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"
#include "photon/prompt_fission.h"

namespace ostrel {

namespace {

// Bremsstrahlung binning of the default source: 131 edges from 50 keV in steps of 50 keV.
constexpr int kDefaultBremEdges = 131;
constexpr double kDefaultBremStep = 50.0;  // keV

// Printable characters start a word; a character at or below the blank, or a byte of 128 and
// above (negative as a signed char), ends it. DEL (127) belongs to a word.
bool startsWord(int c) {
    return c >= 33 && c <= 126;
}
bool endsWord(char c) {
    return static_cast<signed char>(c) <= 32;
}

// Compares a word with a keyword given in lower case, each letter in either case.
bool isKeyword(const std::string& word, const char* keyword) {
    const std::string key(keyword);
    if (word.size() != key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(word[i])) != key[i]) {
            return false;
        }
    }
    return true;
}

// The leading decimal or scientific-notation number of the word, as atof reads it (a word
// without a leading number reads as 0).
double leadingNumber(const std::string& word) {
    return std::atof(word.c_str());
}

// Formats a number as the standard stream does by default (six significant digits, %g).
template <typename T>
std::string text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A refusal that names the word and the reason; loadConfig keeps the message and returns false.
struct ConfigRefusal : COstrelException {
    using COstrelException::COstrelException;
};

[[noreturn]] void refuse(const std::string& message) {
    throw ConfigRefusal(message);
}

std::string quoted(const std::string& word) {
    return "'" + word + "'";
}

// Reads the next word as a number.
double readNumber(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    return leadingNumber(word);
}

// A share that is NaN, infinite or negative would carry NaN or negative intensities into every
// output as if the run had succeeded, so it is refused like a malformed item.
double readShare(std::istream& in, const CIsotope& isotope) {
    std::string word;
    COstrel::getWord(in, word);
    const double share = leadingNumber(word);
    if (!std::isfinite(share)) {
        refuse("the share " + quoted(word) + " of " + isotope.toString() +
               " is not a finite number");
    }
    if (share < 0.0) {
        refuse("the share " + quoted(word) + " of " + isotope.toString() + " is negative");
    }
    return share;
}

// The time units an age may carry, in seconds; the year is the program's year of 365 days.
struct TimeUnit {
    const char* m_name;
    double m_seconds;
};
constexpr TimeUnit kTimeUnits[] = {{"s", 1.0},
                                   {"min", 60.0},
                                   {"h", 3600.0},
                                   {"d", 86400.0},
                                   {"y", CDecayComputer::m_secs_per_year}};

struct GivenAge {
    double m_years = 0.0;
    std::optional<AgeAsGiven> m_asGiven;  // when the word carried a unit
};

// Ages may be negative (decay correction back in time) but must be finite, in seconds too:
// 1e300 years is a number, 3.15e307 s times more is not. A word without a leading number is
// 0 years, as the language reads every number; a number may carry a time unit right after it.
GivenAge readAge(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    const std::string unit(end);
    GivenAge age;
    double seconds = value * CDecayComputer::m_secs_per_year;
    if (end != word.c_str() && !unit.empty()) {
        const TimeUnit* found = nullptr;
        for (const TimeUnit& candidate : kTimeUnits) {
            if (isKeyword(unit, candidate.m_name)) {
                found = &candidate;
            }
        }
        if (found == nullptr) {
            refuse("unknown time unit " + quoted(unit) + " in the age " + quoted(word) +
                   " (s, min, h, d or y)");
        }
        seconds = value * found->m_seconds;
        age.m_asGiven = AgeAsGiven{value, found->m_name};
    }
    if (!std::isfinite(seconds)) {
        refuse("the age " + quoted(word) + " is not a finite number of seconds");
    }
    age.m_years = age.m_asGiven ? seconds / CDecayComputer::m_secs_per_year : value;
    return age;
}

int readUnits(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    if (isKeyword(word, "atom")) {
        return CDecayComputer::ATOM_FRACTIONS;
    }
    if (isKeyword(word, "weight")) {
        return CDecayComputer::MASS_FRACTIONS;
    }
    if (isKeyword(word, "bq")) {
        return CDecayComputer::BECQUERELS;
    }
    if (isKeyword(word, "ci")) {
        return CDecayComputer::CURIES;
    }
    refuse("unknown unit " + quoted(word) + " after 'units' (atom, weight, Bq or Ci)");
}

// Grams of the input material: a positive finite number, optionally followed by "g".
double readMass(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    char* end = nullptr;
    const double grams = std::strtod(word.c_str(), &end);
    const std::string unit(end);
    if (end == word.c_str() || !(unit.empty() || unit == "g") || !std::isfinite(grams) ||
        !(grams > 0.0)) {
        refuse("the mass " + quoted(word) + " is not a positive number of grams");
    }
    return grams;
}

bool areActivities(int units) {
    return units == CDecayComputer::BECQUERELS || units == CDecayComputer::CURIES;
}

const char* unitsName(int units) {
    switch (units) {
        case CDecayComputer::MASS_FRACTIONS:
            return "weight";
        case CDecayComputer::BECQUERELS:
            return "Bq";
        case CDecayComputer::CURIES:
            return "Ci";
        default:
            return "atom";
    }
}

using Shares = std::vector<std::pair<CIsotope, double>>;

bool namedIn(const Shares& shares, const CIsotope& isotope) {
    for (const auto& share : shares) {
        if (share.first == isotope) {
            return true;
        }
    }
    return false;
}

// Gives the decay engine the text's units and mass, with the shares as the units read them
// (fractions for percent, the numbers themselves for activities), after refusing what the
// conversion into atom fractions cannot do, with the nuclide named.
void prepareInput(CDecayComputer& decay, int units, std::optional<double> mass,
                  const Shares& shares) {
    if (areActivities(units) && mass) {
        refuse("a mass cannot be given with activities (units " + std::string(unitsName(units)) +
               "): the activities fix the mass");
    }
    if (units != CDecayComputer::ATOM_FRACTIONS) {
        for (const auto& entry : decay.getInputMixture()) {
            if (!namedIn(shares, entry.first)) {
                refuse("units " + std::string(unitsName(units)) +
                       " apply to a whole mixture, but " + entry.first.toString() +
                       " comes from an earlier configuration");
            }
        }
    }
    if (areActivities(units)) {
        for (const auto& [isotope, activity] : shares) {
            decay.addInputItem(isotope, activity);
        }
    }
    if (units != CDecayComputer::ATOM_FRACTIONS && decay.getDatabase() != nullptr) {
        for (const auto& entry : decay.getInputMixture()) {
            const CIsotopeData* data = decay.getIsotopeData(entry.first);
            if (data == nullptr) {
                refuse("no data for " + entry.first.toString() + " in the loaded library");
            }
            if (!(data->getAtomicMass() > 0.0)) {
                refuse("no atomic mass for " + entry.first.toString() + " in the loaded library");
            }
            const double rate = data->getDecayRate();
            if (areActivities(units) && (!data->decays() || !(rate > 0.0 && std::isfinite(rate)))) {
                refuse(entry.first.toString() + " is stable: it has no activity to give in " +
                       unitsName(units));
            }
        }
    }
    decay.setInputUnits(units);
    decay.setInputMass(mass);
}

bool readBremSwitch(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    if (word == "on" || word == "ON" || word == "On") {
        return true;
    }
    if (word == "off" || word == "OFF" || word == "Off") {
        return false;
    }
    refuse("unknown switch " + quoted(word) + " after 'brem' (on or off)");
}

// A bound that is NaN or infinite would pass the ordering test below (NaN compares false) and
// give the photon engine a range nothing can lie in, so such bounds are refused too.
void readRange(std::istream& in, double& low, double& high) {
    low = readNumber(in);
    high = readNumber(in);
    if (!std::isfinite(low) || !std::isfinite(high) || high == 0.0 || high < low) {
        refuse("the line range " + text(low) + " to " + text(high) +
               " keV is refused: its bounds must be finite, the upper above 0 and not below the "
               "lower");
    }
}

double sumAmounts(const CIsotopeMixture& mixture) {
    double sum = 0.0;
    for (const auto& entry : mixture) {
        sum += entry.second;
    }
    return sum;
}

std::string dateLine() {
    const std::time_t now = std::time(nullptr);
    const char* date = std::ctime(&now);
    // ctime gives null only for a time it cannot convert; the line still ends with a line end.
    return std::string("Ostrel Run: ") + (date != nullptr ? date : "unknown time\n");
}

std::string agedEntryLine(const CDecayComputer& decay, const CIsotope& isotope, double amount) {
    std::string line = isotope.toString() + "  " + text(amount * 100.0) + "% ( from ";
    const CBatemanSolution* solution = decay.getSolution(isotope);
    if (solution == nullptr) {
        line += "Huh? No entry for this isotope in the database!";
    } else {
        for (const CIsotope& parent : solution->getChainParents()) {
            line += parent.toString() + " ";
        }
    }
    return line + ")\n";
}

std::string lineCountLine(const CPhotonComputer& photons) {
    double low = 0.0;
    double high = 0.0;
    photons.getLinesRange(low, high);
    std::string line = text(photons.getNGammas()) + " lines computed";
    if (high != 0.0) {
        line += " between " + text(low) + " kev and " + text(high) + " kev";
    }
    return line + ".\n";
}

// The emission of the whole input mass: the per-gram totals times the grams.
void appendMassLines(double grams, const CPhotonComputer& photons,
                     std::vector<std::string>& lines) {
    lines.push_back("Mass: " + text(grams) + " g\n");
    lines.push_back("Gamma Line Emission of the Mass: " + text(photons.getLineIntensity() * grams) +
                    " ph/s\n");
    if (photons.sampleBrem()) {
        lines.push_back("Bremsstrahlung Emission of the Mass: " +
                        text(photons.getBremIntensity() * grams) + " ph/s\n");
    }
    if (photons.getFissionRate() > 0.0) {
        lines.push_back("Prompt Fission Photon Emission of the Mass: " +
                        text(photons.getPromptFissionIntensity() * grams) + " ph/s\n");
    }
    lines.push_back("Total Emission of the Mass: " + text(photons.getTotalIntensity() * grams) +
                    " ph/s\n");
    if (photons.getFissionRate() > 0.0) {
        lines.push_back("Spontaneous Fissions of the Mass: " +
                        text(photons.getFissionRate() * grams) + " /s\n");
        lines.push_back("Spontaneous Fission Neutron Emission of the Mass: " +
                        text(photons.getFissionNeutrons() * grams) + " n/s\n");
    }
}

// Spontaneous fission, only when the aged mixture fissions: the prompt photons on their own
// line with their cut and model, the fissions, and the neutrons they emit.
void appendFissionLines(const CPhotonComputer& photons, std::vector<std::string>& lines) {
    if (!(photons.getFissionRate() > 0.0)) {
        return;
    }
    lines.push_back(
        "Total Prompt Fission Photon Intensity: " + text(photons.getPromptFissionIntensity()) +
        " ph/s/gm (above " + text(kPromptFissionCut / 1000.0) + " MeV)\n");
    lines.push_back(std::string("Prompt fission photon model: ") + kPromptFissionSources + "\n");
    lines.push_back("Spontaneous Fissions: " + text(photons.getFissionRate()) + " /s/gm\n");
    lines.push_back("Spontaneous Fission Neutrons: " + text(photons.getFissionNeutrons()) +
                    " n/s/gm (nu-bar x fissions)\n");
}

}  // namespace

bool HasFiniteAmounts(const CIsotopeMixture& mixture) {
    for (const auto& entry : mixture) {
        if (!std::isfinite(entry.second * 100.0)) {
            return false;
        }
    }
    return std::isfinite(sumAmounts(mixture) * 100.0);
}

std::vector<double> DefaultBremBinning() {
    std::vector<double> edges;
    edges.reserve(kDefaultBremEdges);
    for (int i = 0; i < kDefaultBremEdges; ++i) {
        edges.push_back(kDefaultBremStep + kDefaultBremStep * i);
    }
    return edges;
}

bool isAgeKeyword(const std::string& word) {
    return isKeyword(word, "age");
}
bool isBremKeyword(const std::string& word) {
    return isKeyword(word, "brem");
}
bool isRangeKeyword(const std::string& word) {
    return isKeyword(word, "range");
}
bool isUnitsKeyword(const std::string& word) {
    return isKeyword(word, "units");
}
bool isMassKeyword(const std::string& word) {
    return isKeyword(word, "mass");
}

COstrel::COstrel() : m_decayComputer(), m_photonComputer(m_decayComputer) {}

void COstrel::getWord(std::istream& in, std::string& word) {
    word.clear();
    bool found = false;
    char current = 0;
    while (in.good() && !found) {
        if (!in.get(current)) {
            break;
        }
        if (current == '#') {
            char skipped = 0;
            while (in.get(skipped) && skipped != '\r' && skipped != '\n') {
            }
        } else if (startsWord(static_cast<unsigned char>(current))) {
            found = true;
        }
    }
    if (!found) {
        throw COstrelException(kTextEndsEarly);
    }
    word.push_back(current);
    char next = 0;
    while (in.get(next) && !endsWord(next)) {
        word.push_back(next);
    }
    // The end of the input ends the last word; the word is complete, so the stream's error
    // state from that read is left for the next call to report.
}

bool COstrel::loadConfig(std::istream& in) {
    m_configError.clear();
    m_ageAsGiven.reset();
    m_givenUnits = CDecayComputer::ATOM_FRACTIONS;
    m_quantitiesGiven = false;
    double age = 0.0;
    try {
        int units = CDecayComputer::ATOM_FRACTIONS;
        std::optional<AgeAsGiven> ageAsGiven;
        std::optional<double> mass;
        Shares shares;  // this text's nuclides with their shares as written
        std::string word;
        while (true) {
            getWord(in, word);
            if (isAgeKeyword(word)) {
                const GivenAge given = readAge(in);
                age = given.m_years;
                ageAsGiven = given.m_asGiven;
                m_quantitiesGiven = m_quantitiesGiven || ageAsGiven.has_value();
                break;
            }
            if (isBremKeyword(word)) {
                m_photonComputer.sampleBrem(readBremSwitch(in));
            } else if (isRangeKeyword(word)) {
                double low = 0.0;
                double high = 0.0;
                readRange(in, low, high);
                m_photonComputer.setLinesRange(low, high);
            } else if (isUnitsKeyword(word)) {
                units = readUnits(in);
                m_quantitiesGiven = true;
            } else if (isMassKeyword(word)) {
                mass = readMass(in);
                m_quantitiesGiven = true;
            } else {
                CIsotope isotope;
                isotope.fromProblemText(word);
                if (isotope.getAtomicNumber() < 1) {
                    refuse("unknown nuclide " + quoted(word));
                }
                const double share = readShare(in, isotope);
                m_decayComputer.addInputItem(isotope, share / 100.0);
                shares.emplace_back(isotope, share);
            }
        }
        prepareInput(m_decayComputer, units, mass, shares);
        m_givenUnits = units;
        m_ageAsGiven = ageAsGiven;
    } catch (const ConfigRefusal& refusal) {
        m_configError = refusal.what();
        return false;
    } catch (const COstrelException&) {
        return false;  // the text ends before its age: the general parse error says it
    }
    // A problem that cannot be aged (no database, a nuclide without data) is refused like a
    // malformed one, with the aging's reason.
    try {
        m_decayComputer.normalizeInputUnits();
        m_decayComputer.ageMixture(age);
    } catch (const COstrelException& failure) {
        m_configError = failure.what();
        return false;
    }
    const CIsotopeMixture& aged = m_decayComputer.getAgedMixture();
    // Far enough back in time the decay correction of a short-lived member exceeds the range
    // of double and the engine reports its amount as infinite; every line would then be
    // infinite too, so such a problem is refused rather than run.
    return HasFiniteAmounts(m_decayComputer.getInputMixture()) && HasFiniteAmounts(aged);
}

bool COstrel::loadConfig(const char* fileName) {
    std::string name = fileName != nullptr ? fileName : "";
    if (name.empty()) {
        const char* configured = std::getenv("OSTREL_CONFIG");
        if (configured == nullptr) {
            return false;
        }
        name = configured;
    }
    std::ifstream file(name);
    if (!file.is_open()) {
        return false;
    }
    return loadConfig(file);
}

bool COstrel::setupDefault() {
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, "");
    if (database == nullptr) {
        return false;
    }
    m_decayComputer.initialize(database);
    if (!loadConfig(nullptr)) {
        return false;
    }
    m_photonComputer.setBinning(CPhotonComputer::BREM, DefaultBremBinning());
    m_photonComputer.computeGammas(1);
    return true;
}

CDiagnostics COstrel::getDiagnostics() const {
    CDiagnostics diagnostics;
    if (m_decayComputer.getDatabase() != nullptr) {
        diagnostics = m_decayComputer.getDatabase()->getDiagnostics();
    }
    diagnostics.add(m_decayComputer.getDiagnostics());
    return diagnostics;
}

bool COstrel::processConfigInfo() {
    std::istringstream in(m_configInfo);
    return loadConfig(in);
}

void COstrel::getReport(std::vector<std::string>& lines) const {
    const CDecayComputer& decay = m_decayComputer;
    const CPhotonComputer& photons = m_photonComputer;
    lines.clear();
    lines.push_back(dateLine());
    lines.push_back("\n");
    lines.push_back("Input Isotopes\n");
    for (const auto& entry : decay.getInputMixture()) {
        lines.push_back(entry.first.toString() + "  " + text(entry.second * 100.0) + "%\n");
    }
    lines.push_back("\n");
    lines.push_back("Total: " + text(sumAmounts(decay.getInputMixture()) * 100.0) + "%\n");
    lines.push_back("\n");
    const double seconds = decay.getAge();
    lines.push_back("Age: " + text(seconds) + " s, " +
                    text(seconds / CDecayComputer::m_secs_per_year) + " yrs \n");
    if (m_ageAsGiven) {
        lines.push_back("Age as given: " + text(m_ageAsGiven->m_value) + " " +
                        m_ageAsGiven->m_unit + "\n");
    }
    lines.push_back("Output Isotopes\n");
    for (const auto& entry : decay.getAgedMixture()) {
        lines.push_back(agedEntryLine(decay, entry.first, entry.second));
    }
    lines.push_back("\n");
    lines.push_back("Total: " + text(sumAmounts(decay.getAgedMixture()) * 100.0) + "%\n");
    lines.push_back(lineCountLine(photons));
    lines.push_back("Total Gamma Line Intensity: " + text(photons.getLineIntensity()) +
                    " ph/s/gm\n");
    if (photons.sampleBrem()) {
        lines.push_back("Total Bremsstrahlung Intensity: " + text(photons.getBremIntensity()) +
                        " ph/s/gm\n");
        lines.push_back(BremRangeText(photons) + "\n");
    }
    appendFissionLines(photons, lines);
    lines.push_back("Total Intensity: " + text(photons.getTotalIntensity()) + " ph/s/gm\n");
    if (decay.hasInputMass()) {
        appendMassLines(decay.getInputMass(), photons, lines);
    }
}

// The spectrum exists only on the bins set before the lines were computed (CPhotonComputer),
// so its total says nothing of the continuum outside them.
std::string BremRangeText(const CPhotonComputer& photons) {
    const std::vector<double>& edges = photons.getBrem().m_edges;
    if (edges.size() < 2) {
        return "Bremsstrahlung not counted: no bremsstrahlung binning set";
    }
    return "Bremsstrahlung counted from " + text(edges.front()) + " to " + text(edges.back()) +
           " keV";
}

std::string COstrel::getReport(const char* prefix) const {
    const std::string lead = prefix != nullptr ? prefix : "";
    std::vector<std::string> lines;
    getReport(lines);
    std::string report;
    for (const std::string& line : lines) {
        report += lead + line;
    }
    return report;
}

}  // namespace ostrel

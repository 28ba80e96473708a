// COstrel: the configuration language, the running of a problem and the run report.
#include "facade/ostrel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "legacy/database_manager.h"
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

// Thrown, like the missing-word exception of getWord, for a malformed item; loadConfig
// catches both and returns false.
[[noreturn]] void parseError() {
    throw 0;
}

// Reads the next word as a number.
double readNumber(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    return leadingNumber(word);
}

// A share that is NaN, infinite or negative would carry NaN or negative intensities into every
// output as if the run had succeeded, so it is refused like a malformed item.
double readShare(std::istream& in) {
    const double percent = readNumber(in);
    if (!std::isfinite(percent) || percent < 0.0) {
        parseError();
    }
    return percent;
}

// Ages may be negative (decay correction back in time) but must be finite, in seconds too:
// 1e300 years is a number, 3.15e307 s times more is not.
double readAge(std::istream& in) {
    const double years = readNumber(in);
    if (!std::isfinite(years * CDecayComputer::m_secs_per_year)) {
        parseError();
    }
    return years;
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
    parseError();
}

// A bound that is NaN or infinite would pass the ordering test below (NaN compares false) and
// give the photon engine a range nothing can lie in, so such bounds are refused too.
void readRange(std::istream& in, double& low, double& high) {
    low = readNumber(in);
    high = readNumber(in);
    if (!std::isfinite(low) || !std::isfinite(high) || high == 0.0 || high < low) {
        parseError();
    }
}

// Formats a number as the standard stream does by default (six significant digits, %g).
template <typename T>
std::string text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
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

bool isAgeKeyword(const std::string& word) {
    return isKeyword(word, "age");
}
bool isBremKeyword(const std::string& word) {
    return isKeyword(word, "brem");
}
bool isRangeKeyword(const std::string& word) {
    return isKeyword(word, "range");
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
        throw 0;  // no further word in the input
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
    double age = 0.0;
    try {
        std::string word;
        while (true) {
            getWord(in, word);
            if (isAgeKeyword(word)) {
                age = readAge(in);
                break;
            }
            if (isBremKeyword(word)) {
                m_photonComputer.sampleBrem(readBremSwitch(in));
            } else if (isRangeKeyword(word)) {
                double low = 0.0;
                double high = 0.0;
                readRange(in, low, high);
                m_photonComputer.setLinesRange(low, high);
            } else {
                CIsotope isotope;
                isotope.fromString(word);
                if (isotope.getAtomicNumber() < 1) {
                    return false;
                }
                m_decayComputer.addInputItem(isotope, readShare(in) / 100.0);
            }
        }
    } catch (...) {
        return false;
    }
    // Failures of the aging itself (no database, a nuclide without data) reach the caller.
    m_decayComputer.normalizeInputUnits();
    const CIsotopeMixture& aged = m_decayComputer.ageMixture(age);
    // Far enough back in time the decay correction of a short-lived member exceeds the range
    // of double and the engine reports its amount as infinite; every line would then be
    // infinite too, so such a problem is refused rather than run.
    for (const auto& entry : aged) {
        if (!std::isfinite(entry.second)) {
            return false;
        }
    }
    return true;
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
    std::vector<double> edges;
    edges.reserve(kDefaultBremEdges);
    for (int i = 0; i < kDefaultBremEdges; ++i) {
        edges.push_back(kDefaultBremStep + kDefaultBremStep * i);
    }
    m_photonComputer.setBinning(CPhotonComputer::BREM, edges);
    m_photonComputer.computeGammas(1);
    return true;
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
    }
    appendFissionLines(photons, lines);
    lines.push_back("Total Intensity: " + text(photons.getTotalIntensity()) + " ph/s/gm\n");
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

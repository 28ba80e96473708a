// COstrel: the configuration language, the running of a problem and the run report.
#include "facade/ostrel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "legacy/database_manager.h"
#include "neutron/neutron_emission.h"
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

// A word of the language read as a decimal number: digits with an optional fraction and an
// optional exponent, nothing else (no hexadecimal, no inf or nan, which strtod would also
// read), followed by `m_rest`, the letters the caller may allow (a unit, "%").
struct DecimalWord {
    bool m_isNumber = false;
    double m_value = 0.0;  // may be infinite: an exponent beyond the range of double
    std::string m_rest;
};

std::size_t skipDigits(const std::string& word, std::size_t at) {
    while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])) != 0) {
        ++at;
    }
    return at;
}

DecimalWord readDecimal(const std::string& word) {
    std::size_t at = 0;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) {
        ++at;
    }
    const std::size_t integerEnd = skipDigits(word, at);
    std::size_t end = integerEnd;
    bool digits = integerEnd > at;
    if (end < word.size() && word[end] == '.') {
        const std::size_t fractionEnd = skipDigits(word, end + 1);
        digits = digits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    DecimalWord decimal;
    if (!digits) {
        return decimal;
    }
    if (end < word.size() && (word[end] == 'e' || word[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < word.size() && (word[exponent] == '+' || word[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponentEnd = skipDigits(word, exponent);
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    decimal.m_isNumber = true;
    decimal.m_value = std::strtod(word.substr(0, end).c_str(), nullptr);
    decimal.m_rest = word.substr(end);
    return decimal;
}

// "is not a number" for a word the language cannot read as one, "is not a finite number" for
// one that names or reaches an infinity or NaN.
std::string notANumber(const std::string& word) {
    const DecimalWord decimal = readDecimal(word);
    const bool infinite = decimal.m_isNumber && !std::isfinite(decimal.m_value);
    const bool named = !decimal.m_isNumber && !std::isfinite(std::strtod(word.c_str(), nullptr));
    return infinite || named ? "is not a finite number" : "is not a number";
}

// Reads the next word as a number (a bound of the line range).
double readNumber(std::istream& in, const char* what) {
    std::string word;
    COstrel::getWord(in, word);
    const DecimalWord decimal = readDecimal(word);
    if (!decimal.m_isNumber || !decimal.m_rest.empty() || !std::isfinite(decimal.m_value)) {
        refuse(std::string(what) + " " + quoted(word) + " " + notANumber(word));
    }
    return decimal.m_value;
}

// A share is a decimal number, optionally followed by "%". One that is not finite or is
// negative would carry NaN or negative intensities into every output as if the run had
// succeeded, and one that is no number would be a share of 0 nobody gave.
double readShare(std::istream& in, const CIsotope& isotope) {
    std::string word;
    COstrel::getWord(in, word);
    const DecimalWord decimal = readDecimal(word);
    const std::string share = "the share " + quoted(word) + " of " + isotope.toString();
    if (!decimal.m_isNumber || !(decimal.m_rest.empty() || decimal.m_rest == "%") ||
        !std::isfinite(decimal.m_value)) {
        refuse(share + " " + notANumber(word));
    }
    if (decimal.m_value < 0.0) {
        refuse(share + " is negative");
    }
    return decimal.m_value;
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

const TimeUnit* findTimeUnit(const std::string& word) {
    for (const TimeUnit& unit : kTimeUnits) {
        if (isKeyword(word, unit.m_name)) {
            return &unit;
        }
    }
    return nullptr;
}

struct GivenAge {
    double m_years = 0.0;
    std::optional<AgeAsGiven> m_asGiven;  // when the number carried a unit
};

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The words up to the end of the line (the line end is consumed), by the word rule of getWord:
// a '#' where a word would start comments out the rest of the line.
std::vector<std::string> wordsToLineEnd(std::istream& in) {
    std::vector<std::string> words;
    std::string word;
    bool comment = false;
    char c = 0;
    while (in.get(c) && !isLineEnd(c)) {
        if (comment) {
            continue;
        }
        if (!word.empty()) {
            if (endsWord(c)) {
                words.push_back(word);
                word.clear();
            } else {
                word.push_back(c);
            }
        } else if (c == '#') {
            comment = true;
        } else if (startsWord(static_cast<unsigned char>(c))) {
            word.push_back(c);
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// The age: a decimal number of years, or of the time unit right after it or in the next word.
// It ends the problem, so any other word on its line is refused by name (it would otherwise be
// dropped: "Age 36 h" read as 36 years, "Age 1 mass 5" without its mass); with wholeText, so is
// any word on a later line. Ages may be negative (decay correction back in time) but must be
// finite, in seconds too: 1e300 years is a number, 3.15e307 s times more is not.
GivenAge readAge(std::istream& in, bool wholeText) {
    std::string word;
    const char ending = COstrel::getWord(in, word);
    std::vector<std::string> after;
    if (ending != '\0' && !isLineEnd(ending)) {
        after = wordsToLineEnd(in);
    }
    const DecimalWord decimal = readDecimal(word);
    if (!decimal.m_isNumber) {
        refuse("the age " + quoted(word) + " " + notANumber(word));
    }
    std::string unitWord = decimal.m_rest;
    std::string written = word;
    if (unitWord.empty() && !after.empty() && findTimeUnit(after.front()) != nullptr) {
        unitWord = after.front();
        written += " " + unitWord;
        after.erase(after.begin());
    }
    if (!after.empty()) {
        refuse(quoted(after.front()) + " after the age " + quoted(written) +
               ": the age ends the problem, and only its time unit (s, min, h, d or y) may "
               "follow its number");
    }
    GivenAge age;
    double seconds = decimal.m_value * CDecayComputer::m_secs_per_year;
    if (!unitWord.empty()) {
        const TimeUnit* unit = findTimeUnit(unitWord);
        if (unit == nullptr) {
            refuse("unknown time unit " + quoted(unitWord) + " in the age " + quoted(word) +
                   " (s, min, h, d or y)");
        }
        seconds = decimal.m_value * unit->m_seconds;
        age.m_asGiven = AgeAsGiven{decimal.m_value, unit->m_name};
    }
    if (!std::isfinite(seconds)) {
        refuse("the age " + quoted(word) + " is not a finite number of seconds");
    }
    while (wholeText && in) {
        const std::vector<std::string> later = wordsToLineEnd(in);
        if (!later.empty()) {
            refuse(quoted(later.front()) + " on a line after the age " + quoted(written) +
                   ": the age ends the problem");
        }
    }
    age.m_years = age.m_asGiven ? seconds / CDecayComputer::m_secs_per_year : decimal.m_value;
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

// Grams of the input material: a positive finite decimal number, optionally followed by "g".
// A subnormal mass has lost its digits (and its products underflow), so it is refused too.
double readMass(std::istream& in) {
    std::string word;
    COstrel::getWord(in, word);
    const DecimalWord decimal = readDecimal(word);
    if (!decimal.m_isNumber || !(decimal.m_rest.empty() || decimal.m_rest == "g") ||
        !std::isfinite(decimal.m_value) || !(decimal.m_value > 0.0)) {
        refuse("the mass " + quoted(word) + " is not a positive number of grams");
    }
    if (decimal.m_value < std::numeric_limits<double>::min()) {
        refuse("the mass " + quoted(word) + " is too small to count with (below " +
               text(std::numeric_limits<double>::min()) + " g)");
    }
    return decimal.m_value;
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

struct Share {
    CIsotope m_isotope;
    std::string m_word;    // the nuclide as written
    double m_value = 0.0;  // percent, or the activity in the text's units
};
using Shares = std::vector<Share>;

const Share* findShare(const Shares& shares, const CIsotope& isotope) {
    for (const Share& share : shares) {
        if (share.m_isotope == isotope) {
            return &share;
        }
    }
    return nullptr;
}

// Everything a text says, read before anything of it reaches the engines, so that a text
// refused anywhere leaves them as they were.
struct ProblemItems {
    Shares m_shares;
    std::optional<int> m_units;
    std::optional<double> m_mass;
    std::optional<bool> m_brem;
    std::optional<std::pair<double, double>> m_range;
    GivenAge m_age;
};

// A keyword item given a second time would silently overrule the first (a second units word
// applied to every share), so it is refused.
template <typename T>
void refuseRepeat(const std::optional<T>& first, const char* keyword) {
    if (first) {
        refuse(std::string("a second '") + keyword + "' item: each is given once in a problem");
    }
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

// Both bounds are finite numbers (readNumber): NaN would pass the ordering test below, as it
// compares false, and give the photon engine a range nothing can lie in.
std::pair<double, double> readRange(std::istream& in) {
    const double low = readNumber(in, "the low end of the line range");
    const double high = readNumber(in, "the high end of the line range");
    if (high == 0.0 || high < low) {
        refuse("the line range " + text(low) + " to " + text(high) +
               " keV is refused: its bounds must be finite, the upper above 0 and not below the "
               "lower");
    }
    return {low, high};
}

// A nuclide named twice is refused rather than summed or replaced: the second share may be a
// correction, a second source or a slip, and the text does not say which.
void addShare(std::istream& in, const std::string& word, Shares& shares) {
    CIsotope isotope;
    isotope.fromProblemText(word);
    if (isotope.getAtomicNumber() < 1) {
        refuse("unknown nuclide " + quoted(word));
    }
    if (const Share* earlier = findShare(shares, isotope)) {
        refuse(isotope.toString() + " is named twice (" + quoted(earlier->m_word) + " and " +
               quoted(word) + "): give each nuclide once");
    }
    const double share = readShare(in, isotope);
    shares.push_back(Share{isotope, word, share});
}

ProblemItems readProblemItems(std::istream& in, bool wholeText) {
    ProblemItems items;
    std::string word;
    while (true) {
        COstrel::getWord(in, word);
        if (isAgeKeyword(word)) {
            items.m_age = readAge(in, wholeText);
            return items;
        }
        if (isBremKeyword(word)) {
            refuseRepeat(items.m_brem, "brem");
            items.m_brem = readBremSwitch(in);
        } else if (isRangeKeyword(word)) {
            refuseRepeat(items.m_range, "range");
            items.m_range = readRange(in);
        } else if (isUnitsKeyword(word)) {
            refuseRepeat(items.m_units, "units");
            items.m_units = readUnits(in);
        } else if (isMassKeyword(word)) {
            refuseRepeat(items.m_mass, "mass");
            items.m_mass = readMass(in);
        } else {
            addShare(in, word, items.m_shares);
        }
    }
}

// Refuses, with the nuclide named, what the conversion of the text's units into atom fractions
// cannot do; reads the engine only.
void checkUnits(const CDecayComputer& decay, int units, const std::optional<double>& mass,
                const Shares& shares) {
    if (areActivities(units) && mass) {
        refuse("a mass cannot be given with activities (units " + std::string(unitsName(units)) +
               "): the activities fix the mass");
    }
    if (units == CDecayComputer::ATOM_FRACTIONS) {
        return;
    }
    for (const auto& entry : decay.getInputMixture()) {
        if (findShare(shares, entry.first) == nullptr) {
            refuse("units " + std::string(unitsName(units)) + " apply to a whole mixture, but " +
                   entry.first.toString() + " comes from an earlier configuration");
        }
    }
    if (decay.getDatabase() == nullptr) {
        return;
    }
    for (const Share& share : shares) {
        const CIsotopeData* data = decay.getIsotopeData(share.m_isotope);
        const std::string name = share.m_isotope.toString();
        if (data == nullptr) {
            refuse("no data for " + name + " in the loaded library");
        }
        if (!(data->getAtomicMass() > 0.0)) {
            refuse("no atomic mass for " + name + " in the loaded library");
        }
        const double rate = data->getDecayRate();
        if (areActivities(units) && (!data->decays() || !(rate > 0.0 && std::isfinite(rate)))) {
            refuse(name + " is stable: it has no activity to give in " + unitsName(units));
        }
    }
}

// Gives the decay engine the text's shares (fractions for percent, the numbers themselves for
// activities), units and mass.
void giveInput(CDecayComputer& decay, int units, const std::optional<double>& mass,
               const Shares& shares) {
    for (const Share& share : shares) {
        decay.addInputItem(share.m_isotope,
                           areActivities(units) ? share.m_value : share.m_value / 100.0);
    }
    decay.setInputUnits(units);
    decay.setInputMass(mass);
}

// The shares, as atom fractions, total a normal number above 0 and at most 1 (with the rounding
// of decimal shares): the same check for the program, the library and Python. Weight percent keep
// their total through the conversion; activities total 1.
void checkShareTotal(const CIsotopeMixture& input) {
    double total = 0.0;
    for (const auto& entry : input) {
        total += entry.second;
    }
    if (!(total > 0.0)) {
        refuse("the shares total 0 %: the problem holds no material");
    }
    // Below the smallest normal double the fractions keep too few digits (a weight share's
    // w / M, and every line and activity per gram, would be off far beyond rounding).
    if (total < std::numeric_limits<double>::min()) {
        refuse("the shares total " + text(total * 100.0) + " %, too small to count with");
    }
    if (total > 1.0 + kShareTotalTolerance) {
        const double percent = total * 100.0;
        refuse("the shares total " +
               (std::isfinite(percent) ? text(percent) + " %"
                                       : std::string("beyond the range of double")) +
               ", more than 100 %");
    }
}

// A quantity of the whole mass is its value per gram times the grams: it must stay a finite
// number, and one that is not 0 per gram must not underflow to 0 (or lose its digits).
void checkAbsolute(double perGram, double grams, const std::string& what) {
    const double absolute = perGram * grams;
    if (!std::isfinite(absolute)) {
        refuse(what + " of the mass, " + text(perGram) + " per gram times " + text(grams) +
               " g, leaves the range of double");
    }
    if (perGram > 0.0 && absolute < std::numeric_limits<double>::min()) {
        refuse(what + " of the mass, " + text(perGram) + " per gram times " + text(grams) +
               " g, is too small to count with");
    }
}

// The mass, given or fixed by activities, is a positive normal number, and the activities of
// the mass before and after aging are finite numbers.
void checkMass(const CDecayComputer& decay) {
    if (!decay.hasInputMass()) {
        return;
    }
    const double grams = decay.getInputMass();
    if (!std::isfinite(grams)) {
        refuse("the mass the activities fix leaves the range of double");
    }
    if (grams < std::numeric_limits<double>::min()) {
        refuse("the mass the activities fix, " + text(grams) + " g, is too small to count with");
    }
    if (!(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;  // weighs nothing: refused by the photon engine, no activity per gram
    }
    double input = 0.0;
    for (const auto& entry : decay.getInputActivities()) {
        input += entry.second;
    }
    checkAbsolute(input, grams, "the activity before aging");
    checkAbsolute(decay.getTotalActivity(), grams, "the activity after aging");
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
// The decay power block of the report: by component per gram (and of the mass), or why it is
// not available.
void appendDecayPowerLines(const CDecayComputer& decay, std::vector<std::string>& lines) {
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;
    }
    const std::string unavailable = DecayPowerUnavailableReason(decay);
    if (!unavailable.empty()) {
        lines.push_back("Decay Power: not available: " + unavailable + "\n");
        return;
    }
    const CDecayPower power = decay.getDecayPower();
    lines.push_back(std::string("Decay Power (from the ") + kDecayPowerNote + ")\n");
    lines.push_back("Alpha and Heavy Particle Power: " + text(power.m_heavyParticles) + " W/gm\n");
    lines.push_back("Electron and Light Particle Power: " + text(power.m_lightParticles) +
                    " W/gm\n");
    lines.push_back("Photon Power: " + text(power.m_electromagnetic) + " W/gm\n");
    lines.push_back("Total Decay Power: " + text(power.total()) + " W/gm\n");
    if (decay.hasInputMass()) {
        lines.push_back("Total Decay Power of the Mass: " +
                        text(decay.getAbsoluteDecayPower().total()) + " W\n");
    }
}

// The activity of the aged mixture per gram of input, and of the mass when it is known; none
// for an input that weighs nothing (it has no gram to count per).
void appendActivityLines(const CDecayComputer& decay, std::vector<std::string>& lines) {
    if (decay.getAgedMixture().empty() || !(decay.getInputMixture().computeAverageMass() > 0.0)) {
        return;
    }
    lines.push_back("Total Activity: " + text(decay.getTotalActivity()) + " Bq/gm\n");
    if (decay.hasInputMass()) {
        lines.push_back("Total Activity of the Mass: " + text(decay.getTotalAbsoluteActivity()) +
                        " Bq\n");
    }
}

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
    if (photons.getGammaContinuumIntensity() > 0.0) {
        lines.push_back("Continuous Gamma Emission of the Mass: " +
                        text(photons.getGammaContinuumIntensity() * grams) + " ph/s\n");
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

// The spontaneous-fission neutrons, a block of their own after the photon totals: each
// fissioning nuclide's model and source terms, their sums, the spectrum on its bins, the
// emission of the mass; then the (alpha,n) caveat when it applies.
void appendNeutronLines(const CDecayComputer& decay, std::vector<std::string>& lines) {
    const SNeutronEmission emission = ComputeNeutronEmission(decay);
    if (!emission.m_nuclides.empty()) {
        lines.push_back(
            "Spontaneous Fission Neutron Sources (n/s/gm; S = F nu1, D = F nu2, T = F nu3)\n");
        for (const SNeutronSource& source : emission.m_nuclides) {
            const SFissionNeutronModel& model = source.m_model;
            lines.push_back(source.m_isotope.toString() + "  S " + text(source.m_singles) + "  D " +
                            text(source.m_doubles) + "  T " + text(source.m_triples) + "  nu " +
                            text(model.m_nu1) + " " + text(model.m_nu2) + " " + text(model.m_nu3) +
                            " (" + model.momentsSource() + ")  " + model.m_spectrumSource +
                            ", mean " + text(model.meanEnergy()) + " MeV\n");
        }
        const SNeutronSource& total = emission.m_total;
        lines.push_back("Neutron Source Totals: S " + text(total.m_singles) + "  D " +
                        text(total.m_doubles) + "  T " + text(total.m_triples) + " n/s/gm\n");
        lines.push_back(std::string("Neutron model: ") + kFissionNeutronSources + "\n");
        const std::vector<double>& edges = FissionNeutronBinEdges();
        std::string bins = "Neutron Spectrum (n/s/gm per bin, MeV):";
        for (std::size_t k = 0; k < total.m_spectrum.size(); ++k) {
            bins += " " + text(edges[k]) + "-" + text(edges[k + 1]) + ": " +
                    text(total.m_spectrum[k]) + ";";
        }
        lines.push_back(bins + "\n");
        if (decay.hasInputMass()) {
            const double grams = decay.getInputMass();
            lines.push_back("Neutron Source Totals of the Mass: S " +
                            text(total.m_singles * grams) + "  D " + text(total.m_doubles * grams) +
                            "  T " + text(total.m_triples * grams) + " n/s\n");
        }
    }
    if (AlphaNNeutronsLeftOut(decay)) {
        lines.push_back(std::string(kAlphaNNotCounted) + "\n");
    }
}

// The continuous gamma spectra of the evaluation, only when an aged emitter has one: photons
// and energy of the whole spectra.
void appendContinuumLines(const CPhotonComputer& photons, std::vector<std::string>& lines) {
    if (!(photons.getGammaContinuumIntensity() > 0.0)) {
        return;
    }
    lines.push_back(
        "Total Continuous Gamma Intensity: " + text(photons.getGammaContinuumIntensity()) +
        " ph/s/gm, " + text(photons.getGammaContinuumEnergy() / 1000.0) +
        " MeV/s/gm (continuous gamma spectra of the evaluation)\n");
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

char COstrel::getWord(std::istream& in, std::string& word) {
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
    return in ? next : '\0';
}

bool COstrel::loadConfig(std::istream& in) {
    return runProblem(in, false);
}

bool COstrel::runProblem(std::istream& in, bool wholeText) {
    m_configError.clear();
    m_ageAsGiven.reset();
    m_givenUnits = CDecayComputer::ATOM_FRACTIONS;
    m_quantitiesGiven = false;
    ProblemItems items;
    try {
        items = readProblemItems(in, wholeText);
        checkUnits(m_decayComputer, items.m_units.value_or(CDecayComputer::ATOM_FRACTIONS),
                   items.m_mass, items.m_shares);
    } catch (const ConfigRefusal& refusal) {
        m_configError = refusal.what();
        return false;
    } catch (const COstrelException&) {
        return false;  // the text ends before its age: the general parse error says it
    }
    // The engine as it was, put back when the text is refused or its aging fails: a refused
    // problem leaves nothing of itself behind (no shares added to the next problem's).
    const CDecayComputer before = m_decayComputer;
    const int units = items.m_units.value_or(CDecayComputer::ATOM_FRACTIONS);
    try {
        giveInput(m_decayComputer, units, items.m_mass, items.m_shares);
        m_decayComputer.normalizeInputUnits();
        checkShareTotal(m_decayComputer.getInputMixture());
        const CIsotopeMixture& aged = m_decayComputer.ageMixture(items.m_age.m_years);
        // Far enough back in time the decay correction of a short-lived member exceeds the
        // range of double and the engine reports its amount as infinite; every line would then
        // be infinite too, so such a problem is refused rather than run.
        if (!HasFiniteAmounts(m_decayComputer.getInputMixture()) || !HasFiniteAmounts(aged)) {
            refuse(
                "the result leaves the range of double: an amount of the mixture is not a "
                "finite number");
        }
        checkMass(m_decayComputer);
    } catch (const COstrelException& failure) {
        // A refusal of the text, or a problem that cannot be aged (no database, a nuclide
        // without data): refused like a malformed text, with the reason.
        m_decayComputer = before;
        m_configError = failure.what();
        return false;
    } catch (...) {
        m_decayComputer = before;
        throw;
    }
    if (items.m_brem) {
        m_photonComputer.sampleBrem(*items.m_brem);
    }
    if (items.m_range) {
        m_photonComputer.setLinesRange(items.m_range->first, items.m_range->second);
    }
    m_givenUnits = units;
    m_ageAsGiven = items.m_age.m_asGiven;
    m_quantitiesGiven = items.m_units || items.m_mass || m_ageAsGiven;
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
    return runProblem(in, true);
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
    appendContinuumLines(photons, lines);
    lines.push_back("Total Intensity: " + text(photons.getTotalIntensity()) + " ph/s/gm\n");
    if (decay.hasInputMass()) {
        appendMassLines(decay.getInputMass(), photons, lines);
    }
    appendActivityLines(decay, lines);
    appendDecayPowerLines(decay, lines);
    appendNeutronLines(decay, lines);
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

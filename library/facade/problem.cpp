// ParseProblem: the configuration language read into an SProblem value.
#include "facade/problem.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "attenuation/attenuation_data.h"
#include "facade/number_text.h"
#include "nuclide/elements.h"

namespace ostrel {

namespace {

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

[[noreturn]] void refuse(const std::string& message) {
    throw CProblemRefusal(message);
}

std::string quoted(const std::string& word) {
    return "'" + word + "'";
}

// A word of the language read as a decimal number: digits with an optional fraction and an
// optional exponent, nothing else (no hexadecimal, no inf or nan, which strtod would also
// read), followed by `m_rest`, the letters the caller may allow (a unit, "%").
struct SDecimalWord {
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

SDecimalWord readDecimal(const std::string& word) {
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
    SDecimalWord decimal;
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
    const SDecimalWord decimal = readDecimal(word);
    const bool infinite = decimal.m_isNumber && !std::isfinite(decimal.m_value);
    const bool named = !decimal.m_isNumber && !std::isfinite(std::strtod(word.c_str(), nullptr));
    return infinite || named ? "is not a finite number" : "is not a number";
}

// Reads the next word as a number (a bound of the line range).
double readNumber(std::istream& in, const char* what) {
    std::string word;
    ReadProblemWord(in, word);
    const SDecimalWord decimal = readDecimal(word);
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
    ReadProblemWord(in, word);
    const SDecimalWord decimal = readDecimal(word);
    const std::string share = "the share " + quoted(word) + " of " + isotope.toString();
    if (!decimal.m_isNumber || !(decimal.m_rest.empty() || decimal.m_rest == "%") ||
        !std::isfinite(decimal.m_value)) {
        refuse(share + " " + notANumber(word));
    }
    CheckShare(decimal.m_value, word, isotope);
    return decimal.m_value;
}

// The time units an age may carry, in seconds; the year is the program's year of 365 days.
struct STimeUnit {
    const char* m_name;
    double m_seconds;
};
constexpr STimeUnit kTimeUnits[] = {{"s", 1.0},
                                    {"min", 60.0},
                                    {"h", 3600.0},
                                    {"d", 86400.0},
                                    {"y", CDecayComputer::m_secs_per_year}};

const STimeUnit* findTimeUnit(const std::string& word) {
    for (const STimeUnit& unit : kTimeUnits) {
        if (isKeyword(word, unit.m_name)) {
            return &unit;
        }
    }
    return nullptr;
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The words up to the end of the line (the line end is consumed), by the word rule of
// ReadProblemWord:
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
SProblemAge readAge(std::istream& in, bool wholeText) {
    std::string word;
    const char ending = ReadProblemWord(in, word);
    std::vector<std::string> after;
    if (ending != '\0' && !isLineEnd(ending)) {
        after = wordsToLineEnd(in);
    }
    const SDecimalWord decimal = readDecimal(word);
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
    const SProblemAge age = AgeOf(decimal.m_value, unitWord, word);
    while (wholeText && in) {
        const std::vector<std::string> later = wordsToLineEnd(in);
        if (!later.empty()) {
            refuse(quoted(later.front()) + " on a line after the age " + quoted(written) +
                   ": the age ends the problem");
        }
    }
    return age;
}

int readUnits(std::istream& in) {
    std::string word;
    ReadProblemWord(in, word);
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
    ReadProblemWord(in, word);
    const SDecimalWord decimal = readDecimal(word);
    if (!decimal.m_isNumber || !(decimal.m_rest.empty() || decimal.m_rest == "g") ||
        !std::isfinite(decimal.m_value)) {
        refuse("the mass " + quoted(word) + " is not a positive number of grams");
    }
    CheckMass(decimal.m_value, word);
    return decimal.m_value;
}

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
    ReadProblemWord(in, word);
    if (word == "on" || word == "ON" || word == "On") {
        return true;
    }
    if (word == "off" || word == "OFF" || word == "Off") {
        return false;
    }
    refuse("unknown switch " + quoted(word) + " after 'brem' (on or off)");
}

// The element the electrons of the bremsstrahlung stop in, by symbol or atomic number.
int readMatrix(std::istream& in) {
    std::string word;
    ReadProblemWord(in, word);
    return MatrixOf(word);
}

// Both bounds are finite numbers (readNumber): NaN would pass the ordering test below, as it
// compares false, and give the photon engine a range nothing can lie in.
SLineRange readRange(std::istream& in) {
    const double low = readNumber(in, "the low end of the line range");
    const double high = readNumber(in, "the high end of the line range");
    return RangeOf(low, high);
}

// The source body's words. A size, density or distance is a positive finite decimal number
// (a zero or negative body has no volume, a zero distance lies inside it).
double readBodyNumber(std::istream& in, const std::string& what) {
    std::string word;
    ReadProblemWord(in, word);
    const SDecimalWord decimal = readDecimal(word);
    if (!decimal.m_isNumber || !decimal.m_rest.empty() || !std::isfinite(decimal.m_value)) {
        refuse(what + " " + quoted(word) + " " + notANumber(word));
    }
    if (!(decimal.m_value > 0.0) || decimal.m_value < std::numeric_limits<double>::min()) {
        refuse(what + " " + quoted(word) + " is not a positive number");
    }
    return decimal.m_value;
}

bool isPlainNumber(const std::string& word) {
    const SDecimalWord decimal = readDecimal(word);
    return decimal.m_isNumber && decimal.m_rest.empty();
}

SBodyGeometry readShape(std::istream& in, EBodyShape shape) {
    SBodyGeometry geometry;
    geometry.m_shape = shape;
    switch (shape) {
        case EBodyShape::Sphere:
            geometry.m_radius = readBodyNumber(in, "the radius (cm) of 'sphere'");
            break;
        case EBodyShape::Cylinder:
            geometry.m_radius = readBodyNumber(in, "the radius (cm) of 'cylinder'");
            geometry.m_height = readBodyNumber(in, "the height (cm) of 'cylinder'");
            break;
        case EBodyShape::Slab:
            geometry.m_thickness = readBodyNumber(in, "the thickness (cm) of 'slab'");
            geometry.m_area = readBodyNumber(in, "the area (cm2) of 'slab'");
            break;
    }
    return geometry;
}

std::optional<EBodyShape> shapeOfKeyword(const std::string& word) {
    if (isKeyword(word, "sphere")) {
        return EBodyShape::Sphere;
    }
    if (isKeyword(word, "cylinder")) {
        return EBodyShape::Cylinder;
    }
    if (isKeyword(word, "slab")) {
        return EBodyShape::Slab;
    }
    return std::nullopt;
}

// A shell's density is optional: a number after its thickness is the density, any other word
// is the next item of the problem, handed back in `next`.
SProblemShell readShell(std::istream& in, std::optional<std::string>& next) {
    SProblemShell shell;
    ReadProblemWord(in, shell.m_material);
    shell.m_thickness =
        readBodyNumber(in, "the thickness (cm) of 'shell " + shell.m_material + "'");
    std::string word;
    ReadProblemWord(in, word);
    if (!isPlainNumber(word)) {
        next = word;
        return shell;
    }
    std::istringstream density(word);
    shell.m_density =
        readBodyNumber(density, "the density (g/cm3) of 'shell " + shell.m_material + "'");
    return shell;
}

// Reads a body item when the word is one of the body's keywords; false otherwise.
bool readBodyItem(std::istream& in, const std::string& word, SProblemBody& body,
                  std::optional<std::string>& next) {
    if (const std::optional<EBodyShape> shape = shapeOfKeyword(word)) {
        if (body.m_shape) {
            refuse("a second shape " + quoted(word) + ": a problem's body has one shape");
        }
        body.m_shape = readShape(in, *shape);
    } else if (isKeyword(word, "density")) {
        refuseRepeat(body.m_density, "density");
        body.m_density = readBodyNumber(in, "the density (g/cm3) after 'density'");
    } else if (isKeyword(word, "shell")) {
        body.m_shells.push_back(readShell(in, next));
    } else if (isKeyword(word, "distance")) {
        refuseRepeat(body.m_distance, "distance");
        body.m_distance = readBodyNumber(in, "the distance (cm) after 'distance'");
    } else {
        return false;
    }
    return true;
}

const char* shapeName(EBodyShape shape) {
    switch (shape) {
        case EBodyShape::Cylinder:
            return "cylinder";
        case EBodyShape::Slab:
            return "slab";
        default:
            return "sphere";
    }
}

// How far the body and its shells reach from the centre towards the dose point: a sphere's
// radius, a cylinder's radius (the point lies on its mid-plane), half a slab's thickness (on
// its normal), each with the shells' thicknesses.
double outerReach(const SProblemBody& body) {
    const SBodyGeometry& shape = *body.m_shape;
    double reach = shape.m_shape == EBodyShape::Slab ? shape.m_thickness / 2.0 : shape.m_radius;
    for (const SProblemShell& shell : body.m_shells) {
        reach += shell.m_thickness;
    }
    return reach;
}

// A shell's material must be known (a named material or an element) and have a density.
void checkShellMaterial(SProblemShell& shell) {
    try {
        if (!shell.m_density) {
            shell.m_density = NamedMaterialDensity(shell.m_material);
        } else {
            (void)NamedMaterialDensity(shell.m_material);
        }
    } catch (const CAttenuationError& error) {
        const std::string reason = error.what();
        const bool unknown = reason.rfind("unknown material", 0) == 0;
        if (unknown || !shell.m_density) {
            refuse("'shell " + shell.m_material + "': " + reason);
        }
    }
}

// A nuclide named twice is refused rather than summed or replaced: the second share may be a
// correction, a second source or a slip, and the text does not say which.
void addShare(std::istream& in, const std::string& word, SProblem& problem) {
    CIsotope isotope;
    isotope.fromProblemText(word);
    if (isotope.getAtomicNumber() < 1) {
        refuse("unknown nuclide " + quoted(word));
    }
    if (const SProblemShare* earlier = problem.shareOf(isotope)) {
        refuse(isotope.toString() + " is named twice (" + quoted(earlier->m_word) + " and " +
               quoted(word) + "): give each nuclide once");
    }
    const double share = readShare(in, isotope);
    problem.m_shares.push_back(SProblemShare{isotope, word, share});
}

void readProblemItems(std::istream& in, bool wholeText, SProblem& problem) {
    std::string word;
    std::optional<std::string> next;  // a word read ahead (after a shell without density)
    while (true) {
        if (next) {
            word = *next;
            next.reset();
        } else {
            ReadProblemWord(in, word);
        }
        if (isAgeKeyword(word)) {
            problem.m_age = readAge(in, wholeText);
            return;
        }
        if (isBremKeyword(word)) {
            refuseRepeat(problem.m_brem, "brem");
            problem.m_brem = readBremSwitch(in);
        } else if (isMatrixKeyword(word)) {
            refuseRepeat(problem.m_matrix, "matrix");
            problem.m_matrix = readMatrix(in);
        } else if (isRangeKeyword(word)) {
            refuseRepeat(problem.m_lineRange, "range");
            problem.m_lineRange = readRange(in);
        } else if (isUnitsKeyword(word)) {
            refuseRepeat(problem.m_units, "units");
            problem.m_units = readUnits(in);
        } else if (isMassKeyword(word)) {
            refuseRepeat(problem.m_mass, "mass");
            problem.m_mass = readMass(in);
        } else if (readBodyItem(in, word, problem.m_body, next)) {
        } else {
            addShare(in, word, problem);
        }
    }
}

// The whole problem is read before anything of it is checked or run, so that a text refused
// anywhere leaves nothing of itself behind. A text that ends before its age is refused with
// kTextEndsEarly.
SProblem readProblem(std::istream& in, bool wholeText) {
    SProblem problem;
    try {
        readProblemItems(in, wholeText, problem);
    } catch (const CProblemRefusal&) {
        throw;
    } catch (const COstrelException&) {
        throw CProblemRefusal(kTextEndsEarly, true);
    }
    CheckMassWithUnits(problem);
    CheckBody(problem);
    return problem;
}

}  // namespace

// A share that is negative would carry negative intensities into every output as if the run
// had succeeded.
void CheckShare(double value, const std::string& word, const CIsotope& nuclide) {
    if (value < 0.0) {
        refuse("the share " + quoted(word) + " of " + nuclide.toString() + " is negative");
    }
}

// A subnormal mass has lost its digits (and its products underflow), so it is refused too.
void CheckMass(double grams, const std::string& word) {
    if (!(grams > 0.0)) {
        refuse("the mass " + quoted(word) + " is not a positive number of grams");
    }
    if (grams < std::numeric_limits<double>::min()) {
        refuse("the mass " + quoted(word) + " is too small to count with (below " +
               NumberText(std::numeric_limits<double>::min()) + " g)");
    }
}

void CheckMassWithUnits(const SProblem& problem) {
    const int units = problem.units();
    if (AreActivities(units) && problem.m_mass) {
        refuse("a mass cannot be given with activities (units " + std::string(UnitsName(units)) +
               "): the activities fix the mass");
    }
}

double BodyMassOf(const SProblemBody& body) {
    return BodyVolume(*body.m_shape) * body.m_density.value_or(0.0);
}

void CheckBody(SProblem& problem) {
    SProblemBody& body = problem.m_body;
    if (!body.m_shape) {
        if (body.m_density) {
            refuse("'density " + NumberText(*body.m_density) +
                   "' without a shape: give the body as 'sphere <radius>', 'cylinder <radius> "
                   "<height>' or 'slab <thickness> <area>'");
        }
        if (!body.m_shells.empty()) {
            refuse("'shell " + body.m_shells.front().m_material +
                   "' without a body: a shell surrounds a sphere, cylinder or slab");
        }
        return;
    }
    const std::string shape = shapeName(body.m_shape->m_shape);
    if (!body.m_density) {
        refuse("the " + shape + " has no density: give 'density <g/cm3>' of its material");
    }
    for (SProblemShell& shell : body.m_shells) {
        checkShellMaterial(shell);
    }
    if (body.m_distance && !(*body.m_distance > outerReach(body))) {
        refuse("the distance " + NumberText(*body.m_distance) + " cm lies inside the " + shape +
               " and its shells, which reach " + NumberText(outerReach(body)) +
               " cm from its centre towards the dose point");
    }
    const double bodyMass = BodyMassOf(body);
    if (!std::isfinite(bodyMass) || bodyMass < std::numeric_limits<double>::min()) {
        refuse("the " + shape + "'s mass, " + NumberText(bodyMass) + " g, is not a usable number");
    }
    if (problem.m_mass) {
        if (std::fabs(*problem.m_mass - bodyMass) > kBodyMassTolerance * bodyMass) {
            refuse("the mass " + NumberText(*problem.m_mass) + " g disagrees with the " + shape +
                   "'s " + NumberText(bodyMass) + " g (volume x density) by more than " +
                   NumberText(kBodyMassTolerance * 100.0) + " %");
        }
    } else if (!AreActivities(problem.units())) {
        problem.m_mass = bodyMass;
    }
}

// NaN bounds would pass the ordering test, as it compares false, and give the photon engine a
// range nothing can lie in.
SLineRange RangeOf(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high) || high == 0.0 || high < low) {
        refuse("the line range " + NumberText(low) + " to " + NumberText(high) +
               " keV is refused: its bounds must be finite, the upper above 0 and not below the "
               "lower");
    }
    return {low, high};
}

// Digits only for a number: "82.5", "+82" or "8e1" name no element.
int MatrixOf(const std::string& word) {
    if (!word.empty() && word.size() <= 3 &&
        word.find_first_not_of("0123456789") == std::string::npos) {
        const int z = std::stoi(word);
        if (ElementSymbol(z) != nullptr) {
            return z;
        }
    }
    for (int z = 1; ElementSymbol(z) != nullptr; ++z) {
        std::string symbol = ElementSymbol(z);
        for (char& c : symbol) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (isKeyword(word, symbol.c_str())) {
            return z;
        }
    }
    refuse("unknown matrix " + quoted(word) + " after 'matrix': an element symbol (Pb) or " +
           "atomic number (1 to " + std::to_string(kNumElements) + ")");
}

// Ages may be negative (decay correction back in time) but must be finite, in seconds too:
// 1e300 years is a number, 3.15e307 s times more is not.
SProblemAge AgeOf(double value, const std::string& unitWord, const std::string& word) {
    SProblemAge age;
    double seconds = value * CDecayComputer::m_secs_per_year;
    if (!unitWord.empty()) {
        const STimeUnit* unit = findTimeUnit(unitWord);
        if (unit == nullptr) {
            refuse("unknown time unit " + quoted(unitWord) + " in the age " + quoted(word) +
                   " (s, min, h, d or y)");
        }
        seconds = value * unit->m_seconds;
        age.m_asGiven = SAgeAsGiven{value, unit->m_name};
    }
    if (!std::isfinite(seconds)) {
        refuse("the age " + quoted(word) + " is not a finite number of seconds");
    }
    age.m_years = age.m_asGiven ? seconds / CDecayComputer::m_secs_per_year : value;
    age.m_seconds = seconds;
    return age;
}

const SProblemShare* SProblem::shareOf(const CIsotope& nuclide) const {
    for (const SProblemShare& share : m_shares) {
        if (share.m_nuclide == nuclide) {
            return &share;
        }
    }
    return nullptr;
}

bool AreActivities(int units) {
    return units == CDecayComputer::BECQUERELS || units == CDecayComputer::CURIES;
}

const char* UnitsName(int units) {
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
bool isMatrixKeyword(const std::string& word) {
    return isKeyword(word, "matrix");
}

char ReadProblemWord(std::istream& in, std::string& word) {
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

SProblem ParseProblem(std::istream& in) {
    return readProblem(in, false);
}

SProblem ParseProblemText(const std::string& text) {
    std::istringstream in(text);
    return readProblem(in, true);
}

}  // namespace ostrel

// SProblem and ParseProblem: a problem of the configuration language as a plain value.
//
//     const ostrel::SProblem problem = ostrel::ParseProblemText("Co60 100 brem off age 5 y");
//     problem.m_shares.front().m_nuclide;  // Co-60, 100 (atom percent)
//     problem.m_age.m_seconds;             // 1.5768e8
//
// A text the language refuses throws CProblemRefusal, whose what() names the bad word.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "attenuation/uncollided_escape.h"
#include "decay/decay_computer.h"
#include "nuclide/isotope.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

// Keywords of the configuration language; each letter may be in either case.
bool isAgeKeyword(const std::string& word);
bool isBremKeyword(const std::string& word);
bool isRangeKeyword(const std::string& word);
bool isUnitsKeyword(const std::string& word);
bool isMassKeyword(const std::string& word);
bool isMatrixKeyword(const std::string& word);

// The total of a problem's shares as atom (or weight) fractions may exceed 1 by this much, the
// rounding of a sum of decimal shares that total 100 %; a larger total, or none, is refused.
constexpr double kShareTotalTolerance = 1e-9;
// Below this total the program warns that the rest of the material is taken as inert.
constexpr double kShareTotalWarning = 0.999;
// The reason a configuration text is refused when it ends before its age.
constexpr const char* kTextEndsEarly =
    "the text ends before its age ('age <number>' ends a problem)";

// The age as a configuration text wrote it: its number and the time unit right after it.
struct SAgeAsGiven {
    double m_value = 0.0;
    std::string m_unit;  // "s", "min", "h", "d" or "y"
};

// A problem refused: by the language (a word it cannot read, a keyword item given twice), or
// when it is run (shares beyond 100 %, a nuclide without data). what() names the word or the
// nuclide ("unknown nuclide 'Xx12'"); a text that ends before its age carries kTextEndsEarly
// and says so by textEndsEarly().
class CProblemRefusal : public COstrelException {
  public:
    explicit CProblemRefusal(const std::string& reason, bool textEndsEarly = false)
        : COstrelException(reason), m_textEndsEarly(textEndsEarly) {}
    bool textEndsEarly() const { return m_textEndsEarly; }

  private:
    bool m_textEndsEarly;
};

// ProblemRefusal: this type's name before it took its prefix, kept for callers' code.
using ProblemRefusal = CProblemRefusal;

// One nuclide's share as the problem gives it.
struct SProblemShare {
    CIsotope m_nuclide;
    std::string m_word;    // the nuclide as written ("U238")
    double m_value = 0.0;  // percent, or the activity in the problem's units
};

// The age of a problem: the years the aging is given, the same in seconds, and the number and
// unit as written when the number carried a unit (years without one).
struct SProblemAge {
    double m_years = 0.0;
    double m_seconds = 0.0;
    std::optional<SAgeAsGiven> m_asGiven;
};

// The only lines kept, keV: from m_low to m_high.
struct SLineRange {
    double m_low = 0.0;
    double m_high = 0.0;
};

// A shell around the source body as a problem gives it: a named material (or an element by
// its symbol), its thickness (cm) and density (g/cm3; the material's nominal one when none).
struct SProblemShell {
    std::string m_material;
    double m_thickness = 0.0;
    std::optional<double> m_density;
};

// The body the problem's material fills, its shells and the distance (cm, from the body's
// centre) of a dose point. Empty by default: the material is bare (its emission per gram) and
// no dose is asked for. A distance without a body asks for the dose of the bare point source.
struct SProblemBody {
    std::optional<SBodyGeometry> m_shape;  // sphere, cylinder or slab with its sizes (cm, cm2)
    std::optional<double> m_density;       // g/cm3 of the material in the body
    std::vector<SProblemShell> m_shells;   // from the body outwards
    std::optional<double> m_distance;

    bool hasBody() const { return m_shape.has_value(); }
    bool empty() const { return !m_shape && !m_density && m_shells.empty() && !m_distance; }
};

// A mass given with a body may differ from the body's (volume x density) by this fraction of
// the body's; a larger difference refuses the problem with both values.
constexpr double kBodyMassTolerance = 0.01;

// Everything a run computes from: the material (shares, their units, its mass), its age, the
// bremsstrahlung switch, the line range, and the binnings the run's spectra are counted on.
// An item the text did not give is empty: atom percent, no mass (answers per gram), the
// bremsstrahlung on, every line kept. A binning without edges is none (its spectrum is not
// counted: the bremsstrahlung and the prompt fission photons count only on bremsstrahlung edges).
struct SProblem {
    std::vector<SProblemShare> m_shares;  // in the order given, each nuclide once
    std::optional<int> m_units;           // a CDecayComputer::EInputUnits code
    std::optional<double> m_mass;         // grams of the input material
    SProblemAge m_age;
    std::optional<bool> m_brem;
    std::optional<SLineRange> m_lineRange;
    std::vector<double> m_bremEdges;   // keV, the bremsstrahlung and prompt fission binning
    std::vector<double> m_gammaEdges;  // keV, the binning of the lines a deck bins
    // The bremsstrahlung matrix: the atomic number of the element the electrons stop in, when
    // the problem names one ("matrix Pb", "matrix 82"); otherwise they stop in the material
    // itself, by its effective atomic number.
    std::optional<int> m_matrix;
    SProblemBody m_body;  // the source body and dose point (none: bare material)

    int units() const { return m_units.value_or(CDecayComputer::ATOM_FRACTIONS); }
    // The share of the nuclide, or nullptr when the problem does not name it.
    const SProblemShare* shareOf(const CIsotope& nuclide) const;
    bool brem() const { return m_brem.value_or(true); }
    // Whether the problem speaks of quantities beyond atom percent and years: a units or mass
    // item, or a time unit on the age.
    bool quantitiesGiven() const {
        return m_units.has_value() || m_mass.has_value() || m_age.m_asGiven.has_value();
    }
};

// Problem: this type's name before it took its prefix, kept for callers' code.
using Problem = SProblem;

// Whether shares in the units (a CDecayComputer::EInputUnits code) are activities, and the
// units' word in the language ("atom", "weight", "Bq", "Ci").
bool AreActivities(int units);
const char* UnitsName(int units);

// The checks of the language's values, for a problem built from numbers rather than read from
// a text (the Python module's): each refuses (CProblemRefusal) as the text would, the word
// naming the value as the caller writes it. A share may not be negative; a mass is a positive
// normal number of grams, and not given with activities; a line range has finite bounds, the
// upper above 0 and not below the lower; an age is a finite number of the time unit (years
// when the unit is empty; s, min, h, d or y in any case) and of seconds.
void CheckShare(double value, const std::string& word, const CIsotope& nuclide);
void CheckMass(double grams, const std::string& word);
void CheckMassWithUnits(const SProblem& problem);
SLineRange RangeOf(double low, double high);
// The atomic number of a bremsstrahlung matrix word: an element symbol in any case (Pb, pb) or
// an atomic number of the element table (82). Refuses anything else, naming the word.
int MatrixOf(const std::string& word);
// The checks of a problem's body, shells and distance (CProblemRefusal naming the word and
// value): a shape and a density together, positive finite sizes, densities and thicknesses,
// shells only around a body, a known material with a density (given or nominal), a distance
// outside the body and its shells. With a body, the mass is the body's: a mass given must agree
// within kBodyMassTolerance; without one the problem is given the body's (not with activities,
// whose mass Compute compares with the body's).
void CheckBody(SProblem& problem);
// The body's mass (g), volume x density; the problem must have a body.
double BodyMassOf(const SProblemBody& body);
SProblemAge AgeOf(double value, const std::string& unitWord, const std::string& word);

// Reads the next word and returns the character that ended it (0 at the end of the input);
// throws COstrelException (kTextEndsEarly) when the input has no further word. A '#' where a
// word would start comments out the rest of its line.
char ReadProblemWord(std::istream& in, std::string& word);

// The problem of the text read from the stream, up to the end of the age's line: the lines
// after it are left unread (in a program's configuration file the deck dialogue follows).
// The language: nuclides with their shares, "units atom|weight|Bq|Ci" (atom percent, the
// default; weight percent; activities in becquerels or curies), "mass <grams>" (of the input
// material; activities fix it themselves), "brem on|off", "matrix <element>" (the material the
// electrons of the bremsstrahlung stop in: a symbol or an atomic number; the problem's own
// material without it), "range <low> <high>" in keV, ended
// by "age <number> [s|min|h|d|y]" (years without a unit; the unit right after the number or
// after blanks). A source body: "density <g/cm3>" with one of "sphere <radius>", "cylinder
// <radius> <height>", "slab <thickness> <area>" (cm, cm2), each "shell <material> <thickness>
// [<density>]" around it from the inside out, and "distance <cm>" from its centre (CheckBody).
// Keywords and units take any case. Numbers are decimal (no hexadecimal, no inf or nan); a share
// may end with "%", a mass with "g". Each nuclide and each keyword item is given once, and a mass
// is not given with activities. The age's line ends the problem: nothing but the time unit and a
// comment may follow the number. Throws CProblemRefusal.
SProblem ParseProblem(std::istream& in);

// The problem of a whole text: as ParseProblem, and any word on a line after the age's is
// refused too.
SProblem ParseProblemText(const std::string& text);

}  // namespace ostrel

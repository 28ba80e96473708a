// Tests of CIsotope: accepted spellings, printed form, ordering and bounded names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "nuclide/elements.h"
#include "nuclide/isotope.h"

namespace ostrel {
namespace {

// Checks how nuclide names become CIsotope values and turn back into text. A table of ParseCase
// rows drives one parameterised test, which parses each text and compares the numeric fields, the
// printed name and the result of the second fromString overload. Separate tests cover the
// problem-text reader, validity, sorting, printing into a fixed buffer and the element symbol
// lookup. Each test builds its own values, so none relies on another having run first.
struct ParseCase {
    const char* text;
    int z;
    int a;
    int state;
    const char* printed;
};

// The case as its test's name shows it.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " is " << ::testing::PrintToString(c.printed);
}

class IsotopeParse : public ::testing::TestWithParam<ParseCase> {};

// Runs once per ParseCase row; the text is appended to each failure because the same assertions
// serve all spellings.
TEST_P(IsotopeParse, GivesFieldsAndCanonicalName) {
    const ParseCase& c = GetParam();
    CIsotope isotope;
    isotope.fromString(c.text);
    EXPECT_EQ(isotope.getAtomicNumber(), c.z) << c.text;
    EXPECT_EQ(isotope.getMassNumber(), c.a) << c.text;
    EXPECT_EQ(isotope.getState(), c.state) << c.text;
    EXPECT_EQ(isotope.toString(), c.printed) << c.text;
    // The std::string overload reads the same characters.
    EXPECT_EQ(CIsotope().fromString(std::string(c.text)), isotope) << c.text;
}

// Trailing text is treated in two ways: U238#x stops at the # and keeps 92 and 238, while U-238m10
// and U-238m-1 are refused and leave all fields 0. State 1 prints as a bare m, so U-238m1 becomes
// U-238m, and m0 prints no suffix. PA-234M stays at state 0 because fromString does not take an
// upper-case M as the mark.
INSTANTIATE_TEST_SUITE_P(
    Spellings, IsotopeParse,
    ::testing::Values(ParseCase{"S-35", 16, 35, 0, "S-35"}, ParseCase{"B10", 5, 10, 0, "B-10"},
                      ParseCase{"I-131", 53, 131, 0, "I-131"},
                      ParseCase{"ca40", 20, 40, 0, "Ca-40"}, ParseCase{"CA40", 20, 40, 0, "Ca-40"},
                      ParseCase{"Ca40", 20, 40, 0, "Ca-40"}, ParseCase{"Co60", 27, 60, 0, "Co-60"},
                      ParseCase{"Co-60", 27, 60, 0, "Co-60"}, ParseCase{"H3", 1, 3, 0, "H-3"},
                      ParseCase{"Tc99m", 43, 99, 1, "Tc-99m"},
                      ParseCase{"U-238m1", 92, 238, 1, "U-238m"},
                      ParseCase{"U-238m2", 92, 238, 2, "U-238m2"},
                      ParseCase{"u238", 92, 238, 0, "U-238"},
                      ParseCase{"Pa234m", 91, 234, 1, "Pa-234m"},
                      ParseCase{"PA-234M", 91, 234, 0, "Pa-234"},
                      ParseCase{"Ta-180m2", 73, 180, 2, "Ta-180m2"},
                      ParseCase{"U238m0", 92, 238, 0, "U-238"},
                      ParseCase{"U238#x", 92, 238, 0, "U-238"},
                      ParseCase{"Uuu-272", 111, 272, 0, "Uuu-272"},
                      ParseCase{"UUN281", 110, 281, 0, "Uun-281"},
                      // A symbol without digits: Z set, A 0, not valid.
                      ParseCase{"U-x", 92, 0, 0, "U-0"},
                      // Unset identifiers.
                      ParseCase{"238", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"Xx-12", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U-", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"", 0, 0, 0, CIsotope::kInvalidName},
                      // Out of the syntax: no nuclide has these, so they are refused.
                      ParseCase{"U-1000", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U99999999999999999999", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U-238m10", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U-238m99999999999999", 0, 0, 0, CIsotope::kInvalidName},
                      ParseCase{"U-238m-1", 0, 0, 0, CIsotope::kInvalidName}));

// The problem-text form reads an upper-case M after the mass number as the isomer mark; the
// rest of the syntax is that of fromString.
TEST(Isotope, ProblemTextReadsAnUpperCaseMAsTheIsomerMark) {
    // In these rows the M counts when it ends the text or a digit follows: PA234M2 gives state 2
    // and TA180M0 state 0, but CS137MX loses the M along with the X.
    const std::pair<const char*, const char*> cases[] = {
        {"AM242M", "Am-242m"}, {"Am-242m", "Am-242m"}, {"PA234M2", "Pa-234m2"},
        {"TA180M0", "Ta-180"}, {"AM242", "Am-242"},    {"U238X", "U-238"},
        {"CS137MX", "Cs-137"}};
    for (const auto& [text, printed] : cases) {
        EXPECT_EQ(CIsotope().fromProblemText(text).toString(), printed) << text;
    }
    // The same text through fromString yields the ground state, so swapping the two readers would
    // silently turn Am-242m into Am-242.
    EXPECT_EQ(CIsotope().fromString("AM242M").getState(), 0);
}

TEST(Isotope, ValidityNeedsAtomicAndMassNumber) {
    EXPECT_FALSE(CIsotope().isValid());
    EXPECT_FALSE(CIsotope().fromString("U-x").isValid());
    // The atomic number is set here, so it is the mass number of 0 that makes U-x invalid.
    EXPECT_GE(CIsotope().fromString("U-x").getAtomicNumber(), 1);
    EXPECT_TRUE(CIsotope().fromString("U238").isValid());
}

TEST(Isotope, OrderedByAtomicNumberMassAndState) {
    // U238 and U235 differ only in mass, Pa234m and Pa234 only in state, so each lower-ranking key
    // decides one pair.
    const char* names[] = {"Pu239", "U238", "Co60", "U235", "H3", "Pa234m", "Pa234"};
    std::vector<CIsotope> isotopes;
    for (const char* name : names) {
        isotopes.push_back(CIsotope().fromString(name));
    }
    std::sort(isotopes.begin(), isotopes.end());
    std::vector<std::string> printed;
    for (const auto& isotope : isotopes) {
        printed.push_back(isotope.toString());
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"H-3", "Co-60", "Pa-234", "Pa-234m", "U-235",
                                                  "U-238", "Pu-239"}));
}

TEST(Isotope, NamesOutsideTheTablesNeverOverflowTheBuffer) {
    // Each entry has a field that cannot be printed: an atomic number outside 1 to 111, a mass
    // number that is negative or too long, or a two-digit state.
    const CIsotope unprintable[] = {CIsotope(0, 0, 0),     CIsotope(112, 300, 0),
                                    CIsotope(-5, 10, 0),   CIsotope(92, 123456789, 0),
                                    CIsotope(92, 238, 57), CIsotope(111, -2000000000, 3)};
    for (const CIsotope& isotope : unprintable) {
        // Six spare bytes past the promised size, filled with X, reveal a write beyond it without
        // leaving the array.
        char buffer[CIsotope::kNameBufferSize + 6];
        std::memset(buffer, 'X', sizeof(buffer));
        isotope.toString(buffer);
        EXPECT_STREQ(buffer, CIsotope::kInvalidName);
        EXPECT_EQ(buffer[CIsotope::kNameBufferSize], 'X');
    }
    // The longest canonical name fills the buffer exactly.
    char buffer[CIsotope::kNameBufferSize];
    // Three letters, a dash, three digits, m and one digit make nine characters, and the
    // terminating null is the tenth byte.
    CIsotope(111, 999, 9).toString(buffer);
    EXPECT_STREQ(buffer, "Uuu-999m9");
}

// The table runs from 1 to 111; outside it the lookup returns null, so callers must check before
// using the result as a string.
TEST(Elements, SymbolLookupIsBounded) {
    EXPECT_STREQ(ElementSymbol(1), "H");
    EXPECT_STREQ(ElementSymbol(92), "U");
    EXPECT_STREQ(ElementSymbol(111), "Uuu");
    EXPECT_EQ(ElementSymbol(0), nullptr);
    EXPECT_EQ(ElementSymbol(112), nullptr);
}

}  // namespace
}  // namespace ostrel

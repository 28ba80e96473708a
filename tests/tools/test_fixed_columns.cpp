// Tests of number formatting and fixed-column lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "fixed_columns.h"

namespace ostrel::convert {
namespace {

// Checks how numbers are fitted into a given width and how fields are set into a line at fixed
// columns. FormatNumber is tested on exact texts, on its rounding error and on its refusal to lose
// too many digits; CFixedLine is tested on one complete line and on fields that collide or do not
// fit.
struct SFormatCase {
    double value;
    std::size_t width;
    const char* text;
};

// The case as its test's name shows it.
void PrintTo(const SFormatCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " in " << c.width;
}

class FormatNumberTest : public ::testing::TestWithParam<SFormatCase> {};

TEST_P(FormatNumberTest, WritesTheShortestExactOrMostPreciseText) {
    const SFormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.width), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumberTest,
    ::testing::Values(SFormatCase{0.0, 11, "0"}, SFormatCase{661.657, 11, "661.657"},
                      SFormatCase{85.1, 11, "85.1"}, SFormatCase{9.492526e8, 14, "9.492526e8"},
                      SFormatCase{1.90819e-17, 11, "1.90819e-17"}, SFormatCase{-1.5, 11, "-1.5"},
                      // 1/3 keeps as many digits as fit: 11 in fixed notation, 7 with an
                      // unpadded exponent.
                      SFormatCase{1.0 / 3.0, 11, "0.333333333"},
                      SFormatCase{1.0 / 3.0 * 1e-5, 11, "3.333333e-6"},
                      SFormatCase{2.0 / 3.0 * 1e7, 11, "6666666.667"}));

TEST(FormatNumber, KeepsSevenDigitsInElevenColumnsWhereTheExponentHasOne) {
    // Rounding to seven digits is off by at most half a unit of the seventh, relatively at most
    // 5e-7, which is the tolerance below.
    for (const double value : {1.0 / 7.0, 6.124643e-4, 98765.4321, 1.23456789e-9, 3e20}) {
        const std::string text = FormatNumber(value, 11);
        EXPECT_LE(text.size(), 11u);
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr), value, 5e-7 * value) << text;
    }
    // Two exponent digits leave six.
    EXPECT_EQ(FormatNumber(1.23456789e-12, 11), "1.23457e-12");
}

TEST(FormatNumber, RefusesAFieldTooNarrowForSixDigits) {
    // Eight columns hold "3.33e-16", three digits. That is refused by default and accepted when
    // the third argument lowers the minimum to 3.
    EXPECT_THROW(FormatNumber(1.0 / 3.0 * 1e-15, 8), std::logic_error);
    EXPECT_NO_THROW(FormatNumber(1.0 / 3.0 * 1e-15, 8, 3));
}

TEST(CFixedLine, PlacesFieldsAtTheirColumns) {
    CFixedLine line;
    // Columns count from 0. The text and the number start at theirs, while the count is
    // right-aligned: 12 in columns 40 to 42 stands at 41.
    line.text(5, "Cs-137", 7).number(17, 89.9, 11).character(24 + 10, '%').count(40, 12, 3);
    EXPECT_EQ(line.str(), "     Cs-137      89.9             %      12");
}

TEST(CFixedLine, RefusesOverlapsAndTooWideFields) {
    CFixedLine line;
    line.text(0, "Nuclide:");
    // Column 4 lies inside "Nuclide:", which takes columns 0 to 7.
    EXPECT_THROW(line.text(4, "x"), std::logic_error);
    EXPECT_THROW(CFixedLine().text(0, "Ta-180m2", 7), std::logic_error);
    EXPECT_THROW(CFixedLine().count(0, 1000, 3), std::logic_error);
}

}  // namespace
}  // namespace ostrel::convert

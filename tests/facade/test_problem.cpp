// Tests of ParseProblem: the configuration language read into an SProblem value.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "facade/problem.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// Checks what parsing a configuration text yields and what it refuses. One table pairs accepted
// texts with the item values they must produce, and a second pairs refused texts with the exact
// reason, which must be the same from the parser's exception and from a COstrel given the same
// text. The remaining tests cover texts that stop before their age, how far a stream is consumed,
// and which words count as giving quantities. Expected ages use this constant, a year of 365 days:
// 365 * 86400 s = 3.1536e7 s.
constexpr double kSecondsPerYear = 3.1536e7;

// What a text gives, item by item; the first share only (the order is the text's).
struct ValueCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and hold
    // only letters, digits or underscores.
    const char* name;
    const char* text;
    // At least 1 in each case, because the test reads the first share.
    std::size_t shares;
    const char* firstNuclide;
    // The number as written, still in percent where the text means percent: 95, not 0.95.
    double firstValue;
    // Empty when the text has no units item, which the parser keeps distinct from naming one.
    std::optional<int> units;
    std::optional<double> mass;
    // The same age twice, in years and in seconds; a case must fill in both consistently.
    double years;
    double seconds;
    const char* unitAsGiven;  // empty: no unit on the age
    std::optional<bool> brem;
    double rangeLow;  // both 0: no range item
    double rangeHigh;
};

// The case as its test's name shows it.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ProblemValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProblemValues, HoldEveryItemAsGiven) {
    const ValueCase& expected = GetParam();
    const SProblem problem = ParseProblemText(expected.text);
    // An ASSERT, because calling front() on an empty list below would be undefined.
    ASSERT_EQ(problem.m_shares.size(), expected.shares);
    EXPECT_EQ(problem.m_shares.front().m_nuclide, Nuclide(expected.firstNuclide));
    EXPECT_EQ(problem.m_shares.front().m_value, expected.firstValue);
    EXPECT_EQ(problem.m_units, expected.units);
    EXPECT_EQ(problem.m_mass, expected.mass);
    // Compared exactly, so the table must derive its numbers as the parser does: 8.02 d is 692928
    // s, and its years are written as 692928.0 / kSecondsPerYear rather than as a rounded decimal.
    EXPECT_EQ(problem.m_age.m_years, expected.years);
    EXPECT_EQ(problem.m_age.m_seconds, expected.seconds);
    if (*expected.unitAsGiven == '\0') {
        EXPECT_FALSE(problem.m_age.m_asGiven.has_value());
    } else {
        ASSERT_TRUE(problem.m_age.m_asGiven.has_value());
        EXPECT_EQ(problem.m_age.m_asGiven->m_unit, expected.unitAsGiven);
    }
    EXPECT_EQ(problem.m_brem, expected.brem);
    // The upper bound alone can mark a missing range, since a range is accepted only with its
    // upper bound above 0.
    if (expected.rangeHigh == 0.0) {
        EXPECT_FALSE(problem.m_lineRange.has_value());
    } else {
        ASSERT_TRUE(problem.m_lineRange.has_value());
        EXPECT_EQ(problem.m_lineRange->m_low, expected.rangeLow);
        EXPECT_EQ(problem.m_lineRange->m_high, expected.rangeHigh);
    }
    // No text in the table gives bin edges, so both lists must stay empty.
    EXPECT_TRUE(problem.m_bremEdges.empty());
    EXPECT_TRUE(problem.m_gammaEdges.empty());
}

// Between them the cases vary the order of items (units before or after the shares), letter case
// (Weight, bq, OFF), units attached or set apart (36h, 8.02 d), the spelling Cs-137, and comments
// that run to the end of a line. A negative age, -2, is accepted here.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProblemValues,
    ::testing::Values(ValueCase{"AtomPercentInYears", "U238 95 U235 5 age 10", 2, "U238", 95.0,
                                std::nullopt, std::nullopt, 10.0, 10.0 * kSecondsPerYear, "",
                                std::nullopt, 0.0, 0.0},
                      ValueCase{"WeightWithMassAndDays",
                                "units Weight Cs137 100% mass 2.5g age 8.02 d", 1, "Cs137", 100.0,
                                CDecayComputer::MASS_FRACTIONS, 2.5, 692928.0 / kSecondsPerYear,
                                692928.0, "d", std::nullopt, 0.0, 0.0},
                      ValueCase{"BecquerelsInHours", "Co60 3.7e10 units bq age 36h", 1, "Co60",
                                3.7e10, CDecayComputer::BECQUERELS, std::nullopt,
                                129600.0 / kSecondsPerYear, 129600.0, "h", std::nullopt, 0.0, 0.0},
                      ValueCase{"PhotonItems", "brem OFF range 50 2000 Co60 100 age -2", 1, "Co60",
                                100.0, std::nullopt, std::nullopt, -2.0, -2.0 * kSecondsPerYear, "",
                                false, 50.0, 2000.0},
                      ValueCase{"CommentsAndLines", "# source\nCs-137 50 # half\nage 1 y # a year",
                                1, "Cs137", 50.0, std::nullopt, std::nullopt, 1.0, kSecondsPerYear,
                                "y", std::nullopt, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// The refusals of the language, each with the whole reason the facade gives for the text.
struct RefusalCase {
    const char* name;
    const char* text;
    // Matched as a whole, so rewording a message in the parser means changing it here too.
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ProblemRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ProblemRefusals, NameTheWordAsTheFacadeDoes) {
    const RefusalCase& refusal = GetParam();
    try {
        ParseProblemText(refusal.text);
        // FAIL returns from the test, so an accepted text is not tried on the facade as well.
        FAIL() << "accepted: " << refusal.text;
    } catch (const CProblemRefusal& error) {
        EXPECT_EQ(std::string(error.what()), refusal.message);
        // Separates a text with a wrong word from one that is merely incomplete.
        EXPECT_FALSE(error.textEndsEarly());
    }
    // The test loads no nuclide data into this object: these refusals have to come from reading
    // the text alone.
    COstrel source;
    source.setConfigInfo(refusal.text);
    EXPECT_FALSE(source.processConfigInfo());
    EXPECT_EQ(source.getConfigError(), refusal.message);
}

// Messages quote the user's own word but name the nuclide in its standard form, as in '-5' of
// Co-60. Co60 and Co-60 count as the same nuclide despite their spelling, 1e999 is refused because
// it exceeds the range of a double, and '5w' is split so that only 'w' is blamed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProblemRefusals,
    ::testing::Values(
        RefusalCase{"UnknownNuclide", "Xx12 100 age 1", "unknown nuclide 'Xx12'"},
        RefusalCase{"NegativeShare", "Co60 -5 age 1", "the share '-5' of Co-60 is negative"},
        RefusalCase{"ShareNotFinite", "Co60 1e999 age 1",
                    "the share '1e999' of Co-60 is not a finite number"},
        RefusalCase{"NuclideTwice", "Co60 50 Co-60 50 age 1",
                    "Co-60 is named twice ('Co60' and 'Co-60'): give each nuclide once"},
        RefusalCase{"SecondUnits", "units atom units weight Co60 100 age 1",
                    "a second 'units' item: each is given once in a problem"},
        RefusalCase{"MassWithActivities", "units Ci mass 5 Co60 1 age 1",
                    "a mass cannot be given with activities (units Ci): the activities fix the "
                    "mass"},
        RefusalCase{"UnknownTimeUnit", "Co60 100 age 5w",
                    "unknown time unit 'w' in the age '5w' (s, min, h, d or y)"},
        RefusalCase{"WordAfterTheAge", "Co60 100 age 1 mass 5",
                    "'mass' after the age '1': the age ends the problem, and only its time unit "
                    "(s, min, h, d or y) may follow its number"},
        RefusalCase{"WordOnALaterLine", "Co60 100 age 1\nCs137 5",
                    "'Cs137' on a line after the age '1': the age ends the problem"},
        RefusalCase{"RangeUpsideDown", "range 100 50 Co60 100 age 1",
                    "the line range 100 to 50 keV is refused: its bounds must be finite, the upper "
                    "above 0 and not below the lower"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(ProblemParse, ATextThatEndsBeforeItsAgeSaysSo) {
    // In the third text the age stands behind a '#', so it is part of the comment and the problem
    // still has none.
    for (const char* text : {"", "Co60 100", "Co60 100 # age 1"}) {
        try {
            ParseProblemText(text);
            FAIL() << "accepted: " << text;
        } catch (const CProblemRefusal& error) {
            // The flag lets a caller tell this case apart without comparing messages; the streamed
            // text shows which of the three failed.
            EXPECT_TRUE(error.textEndsEarly()) << text;
            EXPECT_EQ(std::string(error.what()), kTextEndsEarly) << text;
        }
    }
}

// In a program's configuration file the deck dialogue follows the age's line.
TEST(ProblemParse, TheStreamIsReadUpToTheEndOfTheAgesLine) {
    // Only the first line belongs to the problem; the Cs137 line looks like another share but must
    // be left in the stream.
    std::istringstream in("Co60 100 age 1 # one year\nCs137 100\nmore");
    const SProblem problem = ParseProblem(in);
    EXPECT_EQ(problem.m_shares.size(), 1u);
    std::string rest;
    std::getline(in, rest);
    // Stopping right after the number would leave ' # one year' here, and reading one line too
    // many would leave 'more'.
    EXPECT_EQ(rest, "Cs137 100");
}

TEST(ProblemParse, QuantitiesAreGivenByUnitsMassOrATimeUnit) {
    // A bare age, taken as years, does not count, while each item below is enough by itself: even
    // 'units atom', and the 'y' that leaves the age's length unchanged.
    EXPECT_FALSE(ParseProblemText("Co60 100 age 1").quantitiesGiven());
    EXPECT_TRUE(ParseProblemText("units atom Co60 100 age 1").quantitiesGiven());
    EXPECT_TRUE(ParseProblemText("Co60 100 mass 1 age 1").quantitiesGiven());
    EXPECT_TRUE(ParseProblemText("Co60 100 age 1 y").quantitiesGiven());
}

}  // namespace
}  // namespace ostrel

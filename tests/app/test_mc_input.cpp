// Tests of the deck record's vector helpers and of the tally bins.
#include "mc_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "bin_structures.h"
#include "deck_choices.h"

namespace ostrel {
namespace {

using Values = std::vector<double>;

// One row of the CopyValues table: source is what gets copied, and expected is the whole
// destination afterwards.
struct TrailingZeros {
    Values source;
    Values expected;
};

// The case as its test's name shows it.
void PrintTo(const TrailingZeros& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.source) << " is " << ::testing::PrintToString(c.expected);
}

class CopyValuesTable : public ::testing::TestWithParam<TrailingZeros> {};

TEST_P(CopyValuesTable, DropsOnlyTrailingZeros) {
    // The destination starts with six nonzero entries, more than any source in the table, so an
    // old entry left behind fails the comparison.
    Values destination = {9.0, 9.0, 9.0, 9.0, 9.0, 9.0};
    CopyValues(destination, GetParam().source);
    EXPECT_EQ(destination, GetParam().expected);
}

// Zeros before or between nonzero entries must survive, because an entry's position carries
// meaning: {0, 5, 0, 0} keeps its first zero and loses the last two, while {0, 0, 0} becomes
// empty.
INSTANTIATE_TEST_SUITE_P(Vectors, CopyValuesTable,
                         ::testing::Values(TrailingZeros{{0, 5, 0, 0}, {0, 5}},
                                           TrailingZeros{{0, 0, 0}, {}}, TrailingZeros{{}, {}},
                                           TrailingZeros{{1, 0, 2}, {1, 0, 2}},
                                           TrailingZeros{{0, 0, 3}, {0, 0, 3}}));

TEST(CopyValues, TheCountedFormCopiesTheFirstEntries) {
    Values destination = {9.0};
    CopyValues(destination, {100, 200, 300, 400}, 2);
    EXPECT_EQ(destination, (Values{100, 200}));
    CopyValues(destination, {100, 200}, 0);
    EXPECT_TRUE(destination.empty());
    // A count beyond the source is limited to its length: asking for 5 of 2 entries gives 2.
    CopyValues(destination, {100, 200}, 5);
    EXPECT_EQ(destination, (Values{100, 200}));
}

TEST(SumArray, SumsTheEntries) {
    EXPECT_EQ(SumArray({}), 0.0);
    EXPECT_EQ(SumArray({1.0, 2.0, 3.5}), 6.5);
}

// Sets just the two energy limits, in keV; every other option keeps its default.
Options window(double min, double max) {
    Options options;
    options.m_eMin = min;
    options.m_eMax = max;
    return options;
}

// Fills the bins of a fresh record and checks that the boundaries strictly ascend, so every test
// that goes through this helper checks that rule too.
Values tallyOf(const Values& lines, const Options& options) {
    MCInput mc;
    mc.m_lineEnergies = lines;
    FillTallyBins(mc, options);
    for (std::size_t i = 1; i < mc.m_unscatteredTally.size(); ++i) {
        EXPECT_GT(mc.m_unscatteredTally[i], mc.m_unscatteredTally[i - 1]) << "boundary " << i;
    }
    return mc.m_unscatteredTally;
}

TEST(FillTallyBins, WithoutLinesOnlyTheFixedWindows) {
    EXPECT_EQ(tallyOf({}, window(90.0, 3300.0)),
              (Values{90.0, 511.008 * 0.999999, 511.008 * 1.000001, 2614.35 * 0.999999,
                      2614.35 * 1.000001, 3300.0}));
}

// The lines come in descending order, and 511.008 is also one of the fixed windows, so the result
// must be sorted and hold that window once: two ends plus four windows of two edges make ten
// boundaries.
TEST(FillTallyBins, EachLineInsideTheWindowGetsAWindowInAscendingOrder) {
    EXPECT_EQ(tallyOf({1332.492, 661.657, 511.008}, window(90.0, 3300.0)),
              (Values{90.0, 511.008 * 0.999999, 511.008 * 1.000001, 661.657 * 0.999999,
                      661.657 * 1.000001, 1332.492 * 0.999999, 1332.492 * 1.000001,
                      2614.35 * 0.999999, 2614.35 * 1.000001, 3300.0}));
}

TEST(FillTallyBins, LinesAtTheWindowEndsAndOutsideGetNoWindow) {
    EXPECT_EQ(tallyOf({90.0, 3300.0, 59.5409, 4000.0}, window(90.0, 3300.0)),
              tallyOf({}, window(90.0, 3300.0)));
    // Neither fixed energy lies between 600 and 700 keV, so just the two ends remain.
    EXPECT_EQ(tallyOf({}, window(600.0, 700.0)), (Values{600.0, 700.0}));
}

// In the chain, the first window ends near 1000.001 and the third starts near 1000.002; they merge
// only through the middle one, which reaches from about 1000.0005 to 1000.0025. The size of 8 is
// two ends, four edges of the fixed windows and two of the merged window.
TEST(FillTallyBins, CloseAndEqualLinesShareOneWindow) {
    // 1000 and 1000.0015 keV are 1.5 ppm apart: their windows overlap.
    EXPECT_EQ(tallyOf({1000.0, 1000.0015, 1000.0}, window(900.0, 1100.0)),
              (Values{900.0, 1000.0 * 0.999999, 1000.0015 * 1.000001, 1100.0}));
    // A chain of overlapping windows merges into one.
    EXPECT_EQ(tallyOf({1000.0, 1000.0015, 1000.003}, window(900.0, 1100.0)),
              (Values{900.0, 1000.0 * 0.999999, 1000.003 * 1.000001, 1100.0}));
    // 3 ppm apart: two windows.
    EXPECT_EQ(tallyOf({1000.0, 1000.003}, window(900.0, 1100.0)).size(), 6u);
    // 2.1 ppm apart at 471.87 keV: the windows do not overlap, but the end of one and the start
    // of the next would both be written 4.718705E-01 MeV: one window.
    EXPECT_EQ(tallyOf({471.87, 471.871}, window(90.0, 3300.0)).size(), 8u);
}

// The lower edge for 900.0005 would be about 899.9996, below the window, so it is dropped and the
// bin starts at 900. At the top, 1099.9995 loses its upper edge, about 1100.0006, in the same way.
TEST(FillTallyBins, AWindowReachingPastAWindowEndLosesThatSide) {
    EXPECT_EQ(tallyOf({900.0005}, window(900.0, 1100.0)),
              (Values{900.0, 900.0005 * 1.000001, 1100.0}));
    EXPECT_EQ(tallyOf({1099.9995}, window(900.0, 1100.0)),
              (Values{900.0, 1099.9995 * 0.999999, 1100.0}));
}

// One record is filled three times, so each call must replace the scattered bins and not append to
// them. Kind 3 divides the range evenly: 2 bins from 100 to 300 give a step of 100. Kind 6 takes
// the MorseBinEdges table and ignores the count and limits still set.
TEST(FillTallyBins, TheScatteredTallyFollowsItsBinning) {
    Options options = window(90.0, 3300.0);
    MCInput mc;
    FillTallyBins(mc, options);
    EXPECT_TRUE(mc.m_scatteredTally.empty());
    options.m_tallyBins.m_kind = 3;
    options.m_tallyBins.m_nBins = 2;
    options.m_tallyBins.m_min = 100.0;
    options.m_tallyBins.m_max = 300.0;
    FillTallyBins(mc, options);
    EXPECT_EQ(mc.m_scatteredTally, (Values{100.0, 200.0, 300.0}));
    options.m_tallyBins.m_kind = 6;
    FillTallyBins(mc, options);
    EXPECT_EQ(mc.m_scatteredTally, MorseBinEdges());
}

}  // namespace
}  // namespace ostrel

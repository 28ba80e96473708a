// Tests of the bremsstrahlung file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/legacy_brem_reader.h"
#include "legacy_test_support.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::Fixture;

// Reads bremsstrahlung fixture files by directory and ID and compares the bin count, edges and
// values with evenly stepped sequences or known numbers. Warnings are expected in the diagnostics
// object passed to the reader, so some tests also capture std::cerr to show that nothing is
// printed. Failed reads are checked for two things: the false return and a record left as it was.
std::vector<double> Steps(int count, double first, double step) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        // Computed from the index, without a running sum; the steps used here, 10 and 0.5, give
        // exact doubles, which the exact vector comparisons rely on.
        values.push_back(first + step * i);
    }
    return values;
}

struct BremCase {
    const char* id;
    int nBins;
};

// The case as its test's name shows it.
void PrintTo(const BremCase& c, std::ostream* os) {
    *os << c.id;
}

class WellFormedSpectra : public ::testing::TestWithParam<BremCase> {};

// n bins need n + 1 edges: BREM7 has 8 edges and 7 values, BREM8 has 9 and 8, and BREM0 has the
// single edge 10 and no values.
TEST_P(WellFormedSpectra, HaveBinsPlusOneEdgesSevenToALine) {
    CLegacyBrem brem;
    CDiagnostics notes;
    ASSERT_TRUE(ReadLegacyBrem(brem, Fixture("edges"), GetParam().id, notes));
    const int n = GetParam().nBins;
    EXPECT_EQ(brem.m_nBins, n);
    // Edges 10, 20, 30, ... keV; values 0.5, 1.0, 1.5, ...
    EXPECT_EQ(brem.m_binEdges, Steps(n + 1, 10.0, 10.0));
    EXPECT_EQ(brem.m_binValues, Steps(n, 0.5, 0.5));
}

INSTANTIATE_TEST_SUITE_P(BinCounts, WellFormedSpectra,
                         ::testing::Values(BremCase{"BREM7", 7}, BremCase{"BREM8", 8},
                                           BremCase{"BREM0", 0}));

// A second spectrum in the file is not an error: the read succeeds with the first one and leaves a
// note.
TEST(ReadLegacyBrem, MultipleSpectraWarnAndReadTheFirst) {
    CLegacyBrem brem;
    // Must be in place before the read, or output printed by it would be missed.
    CerrCapture errors;
    CDiagnostics notes;
    ASSERT_TRUE(ReadLegacyBrem(brem, Fixture("edges"), "MULTI", notes));
    // Handed back, not printed.
    EXPECT_EQ(errors.text(), "");
    // The count is looked up by the whole message, line break included, so a change of wording
    // fails here too.
    EXPECT_EQ(notes.count("Warning: Multiple spectra in brem file not supported\n"
                          "Only first spectrum read"),
              1u);
    EXPECT_EQ(brem.m_nBins, 3);
    EXPECT_EQ(brem.m_binValues, Steps(3, 0.5, 0.5));
}

TEST(ReadLegacyBrem, OneSpectrumPrintsNothing) {
    CLegacyBrem brem;
    CerrCapture errors;
    CDiagnostics notes;
    ASSERT_TRUE(ReadLegacyBrem(brem, Fixture("mini"), "CO60B", notes));
    EXPECT_EQ(errors.text(), "");
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(brem.m_nBins, 20);
    // The sizes are asserted first because front() and back() on an empty vector are undefined.
    ASSERT_EQ(brem.m_binEdges.size(), 21u);
    EXPECT_DOUBLE_EQ(brem.m_binEdges.front(), 10.0);
    EXPECT_DOUBLE_EQ(brem.m_binEdges.back(), 318.15);
    ASSERT_EQ(brem.m_binValues.size(), 20u);
    EXPECT_DOUBLE_EQ(brem.m_binValues.front(), 2.4442e-3);
    // Starts at 1 so that each bin has a predecessor; equal neighbours would fail as well.
    for (std::size_t i = 1; i < brem.m_binValues.size(); ++i) {
        EXPECT_LT(brem.m_binValues[i], brem.m_binValues[i - 1]) << "falls towards the endpoint";
    }
}

class RejectedSpectra : public ::testing::TestWithParam<const char*> {};

TEST_P(RejectedSpectra, ReturnFalseAndLeaveTheRecord) {
    // Filled with a consistent record, one bin with two edges and one value, so that a reader
    // which clears or partly fills its output is noticed.
    CLegacyBrem brem;
    brem.m_nBins = 1;
    brem.m_binEdges = {1.0, 2.0};
    brem.m_binValues = {5.0};
    CDiagnostics notes;
    EXPECT_FALSE(ReadLegacyBrem(brem, Fixture("rejects"), GetParam(), notes));
    // The three fields are stored together, so a failed read never leaves a bin count that
    // its vectors do not match.
    EXPECT_EQ(brem.m_nBins, 1);
    EXPECT_EQ(brem.m_binEdges, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(brem.m_binValues, (std::vector<double>{5.0}));
}

// The cases share one outcome: the test checks the refusal, not which reason was given for it.
INSTANTIATE_TEST_SUITE_P(Defects, RejectedSpectra,
                         ::testing::Values("NEGBINS", "HUGEBINS", "SHORTBINS", "EMPTYLIN",
                                           "BRMNOEOL", "MISSING"));

TEST(ReadLegacyBrem, NamesWithPathSeparatorsAreNeverOpened) {
    CLegacyBrem outside;
    CDiagnostics notes;
    // Shows first that OUT can be read from its own directory, so the refusal of ../OUT from lib
    // below comes from the name and not from an absent file.
    ASSERT_TRUE(ReadLegacyBrem(outside, Fixture("escape"), "OUT", notes));
    for (const char* id : {"../OUT", "..\\OUT", "/tmp/OUT"}) {
        // A fresh record for each name, so the zero bin count belongs to this read.
        CLegacyBrem brem;
        CDiagnostics notes;
        EXPECT_FALSE(ReadLegacyBrem(brem, Fixture("escape/lib"), id, notes)) << id;
        EXPECT_EQ(brem.m_nBins, 0);
    }
}

}  // namespace
}  // namespace ostrel

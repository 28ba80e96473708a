// Tests of the generated and built-in bin structures.
#include "bin_structures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "deck_test_support.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;

// Builds the options for one proportional structure. The three doubles after the minimum are
// maximum, slope and pedestal, in that order, and the compiler would not notice a swap.
Options::SubOptions proportional(int nBins, double min, double max, double slope, double pedestal) {
    Options::SubOptions sub;
    sub.m_kind = 4;
    sub.m_nBins = nBins;
    sub.m_min = min;
    sub.m_max = max;
    sub.m_slope = slope;
    sub.m_pedestal = pedestal;
    return sub;
}

// Runs a generator that must exit with status -1 and returns its error text. It checks itself that
// standard output stayed empty, so callers compare only the message.
template <typename Generator>
std::string refusal(Generator generate) {
    CapturedOutput output;
    try {
        generate();
        ADD_FAILURE() << "the structure was generated";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    EXPECT_EQ(output.out.text(), "");
    return output.err.text();
}

void expectStrictlyAscending(const std::vector<double>& edges) {
    for (std::size_t i = 1; i < edges.size(); ++i) {
        // A failed ASSERT leaves only this helper, at the first bad pair; the calling test carries
        // on.
        ASSERT_GT(edges[i], edges[i - 1]) << "edge " << i;
    }
}

TEST(EqualBins, FourBinsOverZeroToHundred) {
    std::vector<double> edges;
    EqualBins(edges, 4, 0.0, 100.0);
    // The width of 25 and all five edges are exact in binary, so the comparison needs no
    // tolerance.
    EXPECT_EQ(edges, (std::vector<double>{0.0, 25.0, 50.0, 75.0, 100.0}));
}

TEST(EqualBins, TheLastEdgeIsTheMaximumExactly) {
    std::vector<double> edges;
    // Neither 0.1 nor 0.7 is exact in binary, so adding up seven widths could miss the maximum by
    // a rounding error. Exact equality at both ends rules that out.
    EqualBins(edges, 7, 0.1, 0.7);
    ASSERT_EQ(edges.size(), 8u);
    EXPECT_EQ(edges.front(), 0.1);
    EXPECT_EQ(edges.back(), 0.7);
}

struct RefusedEqualBins {
    int nBins;
    double min;
    double max;
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const RefusedEqualBins& c, std::ostream* os) {
    *os << c.nBins << " bins from " << c.min << " to " << c.max;
}

class EqualBinsRefusal : public ::testing::TestWithParam<RefusedEqualBins> {};

TEST_P(EqualBinsRefusal, NamesTheBadValue) {
    const RefusedEqualBins& c = GetParam();
    std::vector<double> edges;
    EXPECT_EQ(refusal([&] { EqualBins(edges, c.nBins, c.min, c.max); }), c.message);
}

// The counts 0 and 1000001 lie just outside the accepted range, and a range of zero width is
// refused. In the last case doubles near 1e9 are about 1.2e-7 apart, so the maximum rounds to the
// very next double. It passes max > min, but no value is left between the two for the middle edge,
// and one bin would have no width.
INSTANTIATE_TEST_SUITE_P(
    Values, EqualBinsRefusal,
    ::testing::Values(
        RefusedEqualBins{0, 0.0, 100.0, "Equal bins need 1 to 1000000 bins; 0 requested.\n"},
        RefusedEqualBins{1000001, 0.0, 100.0,
                         "Equal bins need 1 to 1000000 bins; 1000001 requested.\n"},
        RefusedEqualBins{4, 100.0, 100.0,
                         "Equal bins need a finite range with max > min; "
                         "(100, 100) keV given.\n"},
        RefusedEqualBins{2, 1e9, 1e9 + 1e-7,
                         "Equal bins: bin 1 at 1e+09 keV is too narrow to be represented.\n"}));

TEST(ProportionalBins, WithoutSlopeTheyAreEqualBins) {
    std::vector<double> edges;
    // With slope 0 the resolution is the pedestal at every energy, so each width is (3300 - 90) /
    // 10 = 321 keV. The pedestal's value of 2 cancels in the scaling. The comparison allows for
    // rounding, as the two generators need not compute an edge the same way.
    ProportionalBins(edges, proportional(10, 90.0, 3300.0, 0.0, 2.0));
    std::vector<double> equal;
    EqualBins(equal, 10, 90.0, 3300.0);
    ASSERT_EQ(edges.size(), equal.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_NEAR(edges[i], equal[i], 1e-9) << "edge " << i;
    }
}

// The tuple holds the number of bins, minimum, maximum, slope and pedestal.
class ProportionalBinsShapes
    : public ::testing::TestWithParam<std::tuple<int, double, double, double, double>> {};

// Widths follow s sqrt(E) + p and the last edge ends within 0.01 keV of the maximum, also
// where the rescaling converges slowly (no pedestal, minimum near 0 keV).
TEST_P(ProportionalBinsShapes, GrowWithTheResolutionAndEndAtTheMaximum) {
    const auto [nBins, min, max, slope, pedestal] = GetParam();
    std::vector<double> edges;
    ProportionalBins(edges, proportional(nBins, min, max, slope, pedestal));
    // This must be fatal, because edges[0] and edges[1] are read below.
    ASSERT_EQ(edges.size(), static_cast<std::size_t>(nBins) + 1);
    EXPECT_EQ(edges.front(), min);
    EXPECT_NEAR(edges.back(), max, 0.01);
    expectStrictlyAscending(edges);
    // Each width over the resolution at its lower edge is one common scale.
    const double scale = (edges[1] - edges[0]) / (slope * std::sqrt(edges[0]) + pedestal);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const double width = edges[i] - edges[i - 1];
        // The tolerance is relative to the scale, because the scale differs widely between the
        // parameter sets.
        EXPECT_NEAR(width / (slope * std::sqrt(edges[i - 1]) + pedestal), scale, 1e-9 * scale);
    }
}

// The single bin from 0 to 10 keV has resolution 0.5 from its pedestal alone, which gives a scale
// of 20. In the rows starting at 1e-6 keV the resolution is only 0.001 at the minimum, but 100 at
// 1e4 keV, so widths grow by a factor of about 100000 across the structure.
INSTANTIATE_TEST_SUITE_P(Resolutions, ProportionalBinsShapes,
                         ::testing::Values(std::make_tuple(100, 90.0, 3300.0, 1.0, 0.0),
                                           std::make_tuple(100, 90.0, 3300.0, 1.0, 1.0),
                                           std::make_tuple(1, 0.0, 10.0, 1.0, 0.5),
                                           std::make_tuple(200, 1e-6, 1e4, 1.0, 0.0),
                                           std::make_tuple(100000, 1e-6, 3300.0, 1.0, 0.0)));

TEST(ProportionalBins, TheSpecifiedRecurrenceGivesTheEdges) {
    // One pass by hand: s = 1, p = 0, from 100 to 400 keV in 2 bins.
    std::vector<double> edges;
    ProportionalBins(edges, proportional(2, 100.0, 400.0, 1.0, 0.0));
    // The first width is h * sqrt(100), so dividing it by 10 recovers the scale h. The second
    // width must then be h * sqrt(edges[1]). To end at 400 keV, h is about 12.07, with a middle
    // edge near 220.7 keV and widths of about 120.7 and 179.3 keV.
    const double h = (edges[1] - 100.0) / 10.0;
    EXPECT_NEAR(edges[2], edges[1] + h * std::sqrt(edges[1]), 1e-9);
}

// The options are stored whole, so that each case can spoil one or more of them while the rest
// stay valid.
struct RefusedProportionalBins {
    Options::SubOptions sub;
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const RefusedProportionalBins& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.message);
}

class ProportionalBinsRefusal : public ::testing::TestWithParam<RefusedProportionalBins> {};

TEST_P(ProportionalBinsRefusal, NamesTheBadValues) {
    std::vector<double> edges;
    EXPECT_EQ(refusal([&] { ProportionalBins(edges, GetParam().sub); }), GetParam().message);
}

// The first three cases fail on s*sqrt(E)+p at the minimum: 0 without slope and pedestal, 0 at 0
// keV without a pedestal, and about -4.49 for -sqrt(90) + 5. A negative slope thus fails here
// through its result. The other cases apply the same count and range limits as equal bins.
INSTANTIATE_TEST_SUITE_P(
    Values, ProportionalBinsRefusal,
    ::testing::Values(
        RefusedProportionalBins{proportional(10, 90.0, 3300.0, 0.0, 0.0),
                                "Proportional bins need a positive resolution s*sqrt(E)+p at the "
                                "minimum energy: slope 0, pedestal 0 and minimum 90 keV give "
                                "none.\n"},
        RefusedProportionalBins{proportional(10, 0.0, 3300.0, 2.0, 0.0),
                                "Proportional bins need a positive resolution s*sqrt(E)+p at the "
                                "minimum energy: slope 2, pedestal 0 and minimum 0 keV give "
                                "none.\n"},
        RefusedProportionalBins{proportional(10, 90.0, 3300.0, -1.0, 5.0),
                                "Proportional bins need a positive resolution s*sqrt(E)+p at the "
                                "minimum energy: slope -1, pedestal 5 and minimum 90 keV give "
                                "none.\n"},
        RefusedProportionalBins{proportional(0, 90.0, 3300.0, 1.0, 1.0),
                                "Proportional bins need 1 to 1000000 bins; 0 requested.\n"},
        RefusedProportionalBins{proportional(2000000, 90.0, 3300.0, 1.0, 1.0),
                                "Proportional bins need 1 to 1000000 bins; 2000000 requested.\n"},
        RefusedProportionalBins{proportional(10, 3300.0, 90.0, 1.0, 1.0),
                                "Proportional bins need a finite range with max > min; (3300, 90) "
                                "keV given.\n"}));

TEST(BuiltInStructures, KovaMorseAndGadras) {
    // Sizes count edges, so they are one more than the bins: 65, 35 and 1000 bins for the three
    // tables.
    EXPECT_EQ(KovaBinEdges().size(), 66u);
    EXPECT_EQ(KovaBinEdges().front(), 73.5);
    EXPECT_EQ(KovaBinEdges().back(), 4624.0);
    EXPECT_EQ(MorseBinEdges().size(), 36u);
    EXPECT_EQ(MorseBinEdges().front(), 125.0);
    EXPECT_EQ(MorseBinEdges().back(), 10000.0);
    const std::vector<double>& gadras = GadrasBinEdges();
    ASSERT_EQ(gadras.size(), 1001u);
    EXPECT_EQ(gadras.front(), 0.1);
    // Edge i is 0.1 * (i + 1)^1.5 keV, so index 99 gives 0.1 * 1000 = 100 keV and the last edge is
    // about 3167 keV.
    EXPECT_EQ(gadras[99], 0.1 * std::pow(100.0, 1.5));
    EXPECT_EQ(gadras.back(), 0.1 * std::pow(1001.0, 1.5));
    EXPECT_EQ(&GadrasBinEdges(), &gadras);  // one table for the process
    expectStrictlyAscending(KovaBinEdges());
    expectStrictlyAscending(MorseBinEdges());
    expectStrictlyAscending(gadras);
}

TEST(MakeBinEdges, FollowsTheKind) {
    Options::SubOptions sub;
    EXPECT_TRUE(MakeBinEdges(sub).empty());  // kind 0: no binning
    // The same options object is reused from here on. The count and range set for kind 3 stay in
    // place for kinds 5 to 7, whose results must equal the built-in tables regardless.
    sub.m_kind = 3;
    sub.m_nBins = 2;
    sub.m_min = 0.0;
    sub.m_max = 10.0;
    EXPECT_EQ(MakeBinEdges(sub), (std::vector<double>{0.0, 5.0, 10.0}));
    sub.m_kind = 5;
    EXPECT_EQ(MakeBinEdges(sub), KovaBinEdges());
    sub.m_kind = 6;
    EXPECT_EQ(MakeBinEdges(sub), MorseBinEdges());
    sub.m_kind = 7;
    EXPECT_EQ(MakeBinEdges(sub), GadrasBinEdges());
    // A kind beyond the built-in structures gives no edges, just like kind 0, and does not end the
    // program.
    sub.m_kind = 8;
    EXPECT_TRUE(MakeBinEdges(sub).empty());
}

}  // namespace
}  // namespace ostrel

// Proportional bins whose rescaling converges slowly: many bins and a slope far above the
// pedestal (a dialogue answer the fuzzing found taking seconds).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "options.h"
#include "program_exit.h"

namespace ostrel {
namespace {

// Runs ProportionalBins on settings that are hard to fit and checks the edges it returns. The
// helper here packs a case into the options the function takes, and the parameterized test then
// checks the number of edges, both ends and their order. A separate test uses a range where the
// tolerance cannot be reached and expects ProgramExit instead of edges.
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

struct SlowCase {
    int nBins;
    double min, max, slope, pedestal;
};

void PrintTo(const SlowCase& c, std::ostream* out) {
    *out << c.nBins << " bins, " << c.min << " to " << c.max << " keV, slope " << c.slope
         << ", pedestal " << c.pedestal;
}

class SlowlyConvergingProportionalBins : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowlyConvergingProportionalBins, StillEndWithinTheTolerance) {
    const SlowCase& c = GetParam();
    std::vector<double> edges;
    ProportionalBins(edges, proportional(c.nBins, c.min, c.max, c.slope, c.pedestal));
    // n bins have n + 1 edges, so 200000 bins give 200001. The assertion also guards front() and
    // back(), which need a non-empty vector.
    ASSERT_EQ(edges.size(), static_cast<std::size_t>(c.nBins) + 1);
    EXPECT_EQ(edges.front(), c.min);
    // The lower edge must be exact, but the upper one comes out of the rescaling and may miss by
    // up to 0.01 keV.
    EXPECT_LE(std::fabs(edges.back() - c.max), 0.01);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        // Asserting stops at the first pair out of order, where a mere expectation could print up
        // to a million messages.
        ASSERT_GT(edges[i], edges[i - 1]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, SlowlyConvergingProportionalBins,
                         ::testing::Values(SlowCase{445019, 440, 4.44444e8, 4.44875e9, 444},
                                           SlowCase{1000000, 440, 4.44444e8, 4.44875e9, 444},
                                           SlowCase{200000, 0, 3000, 2, 1e-6}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) {
                             // The index keeps names distinct even if two cases share a bin count.
                             return "Bins" + std::to_string(info.param.nBins) + "Case" +
                                    std::to_string(info.index);
                         });

TEST(ProportionalBins, ARangeNoDoubleScaleCanMeetIsRefused) {
    // 0.01 keV at 1e300 keV is far below the spacing of doubles there.
    std::vector<double> edges;
    // Neighbouring doubles near 1e300 are about 1.5e284 apart, so the sum either hits the limit
    // exactly or misses it by far more than the tolerance.
    EXPECT_THROW(ProportionalBins(edges, proportional(1000, 0, 1e300, 1, 1)), ProgramExit);
}

}  // namespace
}  // namespace ostrel

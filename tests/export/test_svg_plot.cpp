// Tests of the spectrum plot's axes and of its SVG text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg_plot.h"

namespace ostrel {
namespace {

// Checks the two plot axes as plain data and the SVG as text, so no drawing has to be rendered.
// The intensity axis is logarithmic and its ends are powers of ten, while the energy axis is
// linear and starts at zero. Tables of smallest and largest values, including the extremes of
// double, are turned into axes whose ends, ticks and labels are compared. The SVG tests count or
// search for substrings in the output, so they depend on its exact class name, escapes and
// messages.
int LabelCount(const DecadeAxis& axis) {
    int count = 0;
    for (const AxisTick& tick : axis.m_ticks) {
        count += tick.m_label.empty() ? 0 : 1;
    }
    return count;
}

TEST(IntensityAxis, CoversEveryRangeWithTheSmallestValueAboveTheBottom) {
    struct Case {
        double smallest;
        double largest;
        int low;
        int high;
    };
    // The bottom decade lies strictly below the smallest value, but the top may equal the largest.
    // For 100 and 100, which is 10^2, that gives 1 and 2; for 5 and 5 it gives 0 and 1.
    const Case cases[] = {
        {5.0, 5.0, 0, 1},        // a single line
        {100.0, 100.0, 1, 2},    // a single line on a decade
        {3e-5, 2e3, -5, 4},      // an ordinary spectrum
        {1e-20, 1e15, -21, 15},  // both ends on decades
        {0.999e-20, 1.001e15, -21, 16},
        {1e-300, 1e300, -301, 300},  // near the ends of double
        {5e-324, 1.7e308, -324, 309},
    };
    for (const Case& c : cases) {
        const DecadeAxis axis = IntensityAxis(c.smallest, c.largest);
        EXPECT_EQ(axis.m_lowDecade, c.low) << c.smallest;
        EXPECT_EQ(axis.m_highDecade, c.high) << c.largest;
        // These hold even at the ends of double: 10^-324 underflows to 0, still below 5e-324, and
        // 10^309 overflows to infinity, still above 1.7e308.
        EXPECT_LT(std::pow(10.0, axis.m_lowDecade), c.smallest);
        EXPECT_GE(std::pow(10.0, axis.m_highDecade), c.largest);
        // A tick at every decade, a readable number of labels, both ends of short axes named.
        EXPECT_EQ(axis.m_ticks.size(), static_cast<std::size_t>(c.high - c.low + 1));
        EXPECT_GE(LabelCount(axis), 2);
        EXPECT_LE(LabelCount(axis), 9);
    }
}

TEST(IntensityAxis, LabelsTwentyToFifteenInStepsOfFiveDecades) {
    // The axis runs from -21 to 15, but labels sit on exponents divisible by five, so the bottom
    // tick has none and eight labels remain. Exponent 0 is written as "1".
    const DecadeAxis axis = IntensityAxis(1e-20, 1e15);
    std::string labels;
    for (const AxisTick& tick : axis.m_ticks) {
        if (!tick.m_label.empty()) {
            labels += tick.m_label + " ";
        }
    }
    EXPECT_EQ(labels, "1e-20 1e-15 1e-10 1e-5 1 1e5 1e10 1e15 ");
}

TEST(IntensityAxis, WithoutPositiveValuesIsOneDecade) {
    // Zero, negative, NaN and infinite values have no usable decade, so each falls back to the
    // range 1 to 10.
    for (const double value : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        const DecadeAxis axis = IntensityAxis(value, value);
        EXPECT_EQ(axis.m_lowDecade, 0);
        EXPECT_EQ(axis.m_highDecade, 1);
    }
}

TEST(EnergyAxis, EndsOnANiceTickAtOrAboveTheLargestEnergy) {
    struct Case {
        double largest;
        double high;
        double step;
    };
    const Case cases[] = {
        {661.657, 700.0, 100.0},
        {1.0, 1.0, 0.2},
        {3200.0, 3500.0, 500.0},
        {0.003, 0.003, 0.0005},
        {1e15, 1e15, 2e14},
        {0.0, 1.0, 0.2},
        {std::nan(""), 1.0, 0.2},
        {5e-324, 1e-300, 2e-301},   // the smallest double: the axis stays
                                    // finite
        {1.7e308, 1.7e308, 5e307},  // the next nice tick would pass the largest double
    };
    for (const Case& c : cases) {
        const LinearAxis axis = EnergyAxis(c.largest);
        EXPECT_DOUBLE_EQ(axis.m_low, 0.0);
        // The tolerance scales with the expected end because the cases span about 600 orders of
        // magnitude; a fixed one would be meaningless for most of them.
        EXPECT_NEAR(axis.m_high, c.high, c.high * 1e-12) << c.largest;
        // Must be an ASSERT: the lines below index ticks 0 and 1.
        ASSERT_GE(axis.m_ticks.size(), 2u);
        EXPECT_LE(axis.m_ticks.size(), 11u);
        EXPECT_NEAR(axis.m_ticks[1].m_value - axis.m_ticks[0].m_value, c.step, c.step * 1e-9);
        EXPECT_EQ(axis.m_ticks.front().m_label, "0");
        for (std::size_t i = 1; i < axis.m_ticks.size(); ++i) {
            // Equal neighbouring labels would mean the number format has too few digits for the
            // step, for example 0.0005 steps rounded to three decimals.
            EXPECT_NE(axis.m_ticks[i].m_label, axis.m_ticks[i - 1].m_label) << c.largest;
        }
    }
}

TEST(SpectrumSvg, DrawsOnlyPlottableValuesAndEscapesText) {
    SpectrumPlot plot;
    // One stem is plottable, 5.0 at 100. The others fail by a zero, NaN or negative intensity, or
    // by an infinite or NaN energy.
    plot.m_stems = {{100.0, 5.0},  {200.0, 0.0},    {300.0, std::nan("")},
                    {400.0, -1.0}, {HUGE_VAL, 1.0}, {std::nan(""), 1.0}};
    plot.m_bins = {{0.0, 50.0, 2.0}, {50.0, 100.0, 0.0}, {100.0, HUGE_VAL, 1.0}};
    plot.m_labels = {{100.0, 5.0, "A<B & \"C\""}};
    const std::string svg = SpectrumSvg(plot);
    std::size_t stems = 0;
    for (std::size_t at = svg.find("class=\"line\""); at != std::string::npos;
         at = svg.find("class=\"line\"", at + 1)) {
        ++stems;
    }
    EXPECT_EQ(stems, 1u);
    EXPECT_NE(svg.find("A&lt;B &amp; &quot;C&quot;"), std::string::npos);
    // The search covers the whole text, labels included, so no label used here may contain "nan"
    // or "inf".
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("No photons"), std::string::npos);
}

TEST(SpectrumSvg, AnEmptySourceSaysSo) {
    EXPECT_NE(SpectrumSvg(SpectrumPlot()).find("No photons in the source"), std::string::npos);
}

}  // namespace
}  // namespace ostrel

// Tests of the spectrum plot's axes and of its SVG text.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "svg_plot.h"

namespace ostrel {
namespace {

// Checks the axes, the label placement and the SVG text through return values alone, with no
// drawing rendered. The axis tests compare decades, steps and tick labels with tables of cases.
// The SVG tests fill a plot, search the returned text for class names and phrases, and count the
// matches, so renaming a class or rewording a caption in the writer fails them. The label tests
// cover which lines are named and how crowded boxes are moved apart. Each test builds its own
// input and shares no state with the others.
int LabelCount(const SDecadeAxis& axis) {
    int count = 0;
    for (const SAxisTick& tick : axis.m_ticks) {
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
    // The bottom decade lies strictly below the smallest value, while the top may equal the
    // largest. So 100 alone gives 1 to 2, and 1e-20 goes down to -21 while 1e15 stays at 15. A
    // largest value of 1.001e15 is just past its decade and needs 16.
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
        const SDecadeAxis axis = IntensityAxis(c.smallest, c.largest);
        EXPECT_EQ(axis.m_lowDecade, c.low) << c.smallest;
        EXPECT_EQ(axis.m_highDecade, c.high) << c.largest;
        // For the smallest double, 10 to the -324 underflows to 0, which is still below 5e-324, so
        // the strict comparison holds.
        EXPECT_LT(std::pow(10.0, axis.m_lowDecade), c.smallest);
        // 10 to the 309 overflows to infinity, which still counts as at or above 1.7e308.
        EXPECT_GE(std::pow(10.0, axis.m_highDecade), c.largest);
        // A tick at every decade, a readable number of labels, both ends of short axes named.
        EXPECT_EQ(axis.m_ticks.size(), static_cast<std::size_t>(c.high - c.low + 1));
        // An axis from 0 to 1 has just two ticks, so both must carry a label to reach this
        // minimum.
        EXPECT_GE(LabelCount(axis), 2);
        // The axis from -324 to 309 has 634 ticks, of which at most nine may be labelled.
        EXPECT_LE(LabelCount(axis), 9);
    }
}

TEST(IntensityAxis, LabelsTwentyToFifteenInStepsOfFiveDecades) {
    // The axis starts at decade -21, which is no multiple of five and so gets a tick without a
    // label. The eight labels run from -20 to 15, and decade 0 is written as 1.
    const SDecadeAxis axis = IntensityAxis(1e-20, 1e15);
    std::string labels;
    for (const SAxisTick& tick : axis.m_ticks) {
        if (!tick.m_label.empty()) {
            labels += tick.m_label + " ";
        }
    }
    EXPECT_EQ(labels, "1e-20 1e-15 1e-10 1e-5 1 1e5 1e10 1e15 ");
}

TEST(IntensityAxis, WithoutPositiveValuesIsOneDecade) {
    // HUGE_VAL is infinity: positive, but with no decade to end on, so it falls back to 0 to 1
    // like zero, a negative value and NaN.
    for (const double value : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        const SDecadeAxis axis = IntensityAxis(value, value);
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
    // The top is the first multiple of the step at or above the largest energy: 3200 in steps of
    // 500 is 6.4 steps, so seven steps give 3500, while 0.003 is exactly six steps and stays. Only
    // the 1.7e308 case ends between ticks.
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
        const SLinearAxis axis = EnergyAxis(c.largest);
        EXPECT_DOUBLE_EQ(axis.m_low, 0.0);
        EXPECT_NEAR(axis.m_high, c.high, c.high * 1e-12) << c.largest;
        // Stops the test here because the step check below indexes the first two ticks.
        ASSERT_GE(axis.m_ticks.size(), 2u);
        EXPECT_LE(axis.m_ticks.size(), 11u);
        EXPECT_NEAR(axis.m_ticks[1].m_value - axis.m_ticks[0].m_value, c.step, c.step * 1e-9);
        EXPECT_EQ(axis.m_ticks.front().m_label, "0");
        // Labels rounded to too few digits for a small step would print the same number at
        // neighbouring ticks.
        for (std::size_t i = 1; i < axis.m_ticks.size(); ++i) {
            EXPECT_NE(axis.m_ticks[i].m_label, axis.m_ticks[i - 1].m_label) << c.largest;
        }
    }
}

TEST(SpectrumSvg, DrawsOnlyPlottableValuesAndEscapesText) {
    SSpectrumPlot plot;
    // Only the first stem can be drawn: zero and negative intensities have no place on an axis of
    // decades, and the others have a NaN or infinite coordinate.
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
    // These are plain substring searches over the whole text, so any word containing these
    // letters, in a style or a caption, would fail them too.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("No photons"), std::string::npos);
}

TEST(SpectrumSvg, AnEmptySourceSaysSo) {
    EXPECT_NE(SpectrumSvg(SSpectrumPlot()).find("No photons in the source"), std::string::npos);
}

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The range bounds the positions themselves, not the far edges of the boxes: three boxes of width
// 10 fill 0 to 20 exactly, at 0, 10 and 20.
struct SpreadCase {
    const char* name;
    std::vector<double> wanted;
    double low;
    double high;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpreadCase; failures then print the case's name.
void PrintTo(const SpreadCase& c, std::ostream* os) {
    *os << c.name;
}

class SpreadApartCases : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadApartCases, LeavesNoTwoBoxesOverlappingInsideTheRange) {
    const SpreadCase& c = GetParam();
    constexpr double kWidth = 10.0;
    const std::vector<double> placed = SpreadApart(c.wanted, kWidth, c.low, c.high);
    // The loop runs over the result, so a result that lost boxes could pass it unnoticed without
    // this check.
    ASSERT_EQ(placed.size(), c.wanted.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GE(placed[i], c.low - 1e-9) << i;
        EXPECT_LE(placed[i], c.high + 1e-9) << i;
        // Each position is compared with the one before, which covers all pairs because a gap of
        // at least 10 at every step keeps the positions ascending. The wanted positions must
        // therefore be listed in ascending order.
        if (i > 0) {
            EXPECT_GE(placed[i] - placed[i - 1], kWidth - 1e-9) << i;
        }
    }
}

// The crowded cases press against the bounds: six boxes spread evenly about 2.5 would start at
// -22.5, and about 197.5 would end at 222.5. The names become parts of test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Boxes, SpreadApartCases,
    ::testing::Values(SpreadCase{"AllAtOnePlace", {50, 50, 50, 50, 50}, 0, 200},
                      SpreadCase{"CrowdedAtTheLowEnd", {0, 1, 2, 3, 4, 5}, 0, 200},
                      SpreadCase{"CrowdedAtTheHighEnd", {195, 196, 197, 198, 199, 200}, 0, 200},
                      SpreadCase{"AlreadyApart", {0, 20, 40}, 0, 200},
                      SpreadCase{"ExactlyFilling", {0, 0, 0}, 0, 20}),
    [](const ::testing::TestParamInfo<SpreadCase>& info) { return info.param.name; });

// Compared exactly, without a tolerance: positions that need no move must come back unchanged.
TEST(SpreadApart, KeepsBoxesThatAreApartWhereTheyWere) {
    EXPECT_EQ(SpreadApart({0.0, 20.0, 40.0}, 10.0, 0.0, 200.0),
              (std::vector<double>{0.0, 20.0, 40.0}));
}

// Uranium's X-rays dwarf Pa-234m's 1001 keV line; labelled by energy region, it is named.
TEST(StemsToLabel, NamesTheStrongestLineOfEachRegionAboveTheLabelFloor) {
    // The 63.3 and 92.4 keV lines are stronger than 1001 and 3000 keV yet stay unnamed, as 13 keV
    // already stands for their region. The line at 1003 keV clears the floor of 0.1 but loses its
    // region to 1001 keV.
    SSpectrumPlot plot;
    plot.m_stems = {{13.0, 1000.0}, {16.0, 800.0}, {63.3, 500.0},  {92.4, 300.0},
                    {1001.0, 10.0}, {1003.0, 1.0}, {2500.0, 1e-6}, {3000.0, 50.0}};
    const std::vector<std::size_t> chosen = StemsToLabel(plot, 3, 2, 1e-4);
    // Regions of 1000 keV: 13 and 16 keV as the strongest overall, 1001 keV of the second,
    // 3000 keV of the third; 2500 keV (below 1e-4 of the strongest) and 1003 keV are not named.
    EXPECT_EQ(chosen, (std::vector<std::size_t>{0, 1, 4, 7}));
}

TEST(SpectrumSvg, DrawsDownToTheFloorAndSaysWhatItLeftOut) {
    SSpectrumPlot plot;
    // The default floor is 1e-8 of the strongest line, here 1e-5, so 2e-5 is drawn and 1e-9 is
    // not. Its share of the total of about 1000 is the 1e-12 in the caption.
    plot.m_stems = {{100.0, 1e3}, {200.0, 1e-4}, {300.0, 2e-5}, {400.0, 1e-9}};
    const std::string byDefault = SpectrumSvg(plot);
    EXPECT_EQ(CountOf(byDefault, "class=\"line\""), 3u);
    EXPECT_NE(byDefault.find("Drawn down to 1e-08 of the strongest line"), std::string::npos);
    EXPECT_NE(byDefault.find("1 weaker line, 1e-12 of the line intensity, not drawn."),
              std::string::npos);
    // A floor of zero turns the cut off, so the fourth line is drawn as well.
    plot.m_floor = 0.0;
    const std::string whole = SpectrumSvg(plot);
    EXPECT_EQ(CountOf(whole, "class=\"line\""), 4u);
    EXPECT_NE(whole.find("Every line and bin drawn."), std::string::npos);
}

// An overlay shares the spectrum's axes and floor: drawn over it in colours of its own, what
// the floor left out of it said, and the two named in a legend; a spectrum alone has neither.
TEST(SpectrumSvg, DrawsAnOverlayOnTheSameAxesAndNamesBothInALegend) {
    SSpectrumPlot plot;
    plot.m_stems = {{100.0, 1e3}, {200.0, 1e2}};
    plot.m_bins = {{0.0, 50.0, 10.0}};
    plot.m_name = "emitted";
    const std::string alone = SpectrumSvg(plot);
    EXPECT_EQ(alone.find("overlay"), std::string::npos);
    EXPECT_EQ(alone.find("legend"), std::string::npos);
    // The weakest value here is 10, so the axis need not go down to 0.1; the overlay's line of 1
    // needs a decade strictly below it.
    EXPECT_EQ(alone.find(">0.1</text>"), std::string::npos);

    plot.m_overlay =
        SPlotOverlay{{{100.0, 1.0}, {200.0, 1e-9}}, {{0.0, 50.0, 5.0}}, "escaping (uncollided)"};
    const std::string both = SpectrumSvg(plot);
    EXPECT_EQ(CountOf(both, "<svg"), 1u);
    // The opening quote is part of the search text, so the overlay's class, which ends in the same
    // word, is not counted here.
    EXPECT_EQ(CountOf(both, "class=\"line\""), 2u);
    EXPECT_EQ(CountOf(both, "class=\"brem\""), 1u);
    EXPECT_EQ(CountOf(both, "class=\"overlay-line\""), 1u);  // 1e-9 lies below the floor
    EXPECT_EQ(CountOf(both, "class=\"overlay-brem\""), 1u);
    EXPECT_NE(both.find(">0.1</text>"), std::string::npos);  // the axis reaches the overlay's 1
    EXPECT_NE(both.find("Drawn down to 1e-08 of the strongest line (1e-05 photons/s/g); no line "
                        "is weaker."),
              std::string::npos);
    EXPECT_NE(both.find("Of the escaping (uncollided) lines, 1 weaker one, 1e-09 of their "
                        "intensity, is not drawn."),
              std::string::npos);
    EXPECT_NE(both.find("<g class=\"legend\">"), std::string::npos);
    EXPECT_NE(both.find(">emitted</text>"), std::string::npos);
    EXPECT_NE(both.find(">escaping (uncollided)</text>"), std::string::npos);
}

}  // namespace
}  // namespace ostrel

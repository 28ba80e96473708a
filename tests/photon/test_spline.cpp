// Tests of CSpline: not-a-knot interpolation, the three-knot parabola and the shared hint.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "photon/spline.h"

namespace ostrel {
namespace {

// Each test builds a CSpline through AttachValues, mostly from data whose exact curve is known,
// and then checks what comes back: values, the derivative coefficients C(i, k), or the interval
// that findInterval picks. Shapes that the spline must reproduce exactly, such as a line, a cubic
// or a parabola, allow tight tolerances even beyond the end knots. The remaining tests cover
// refused input and calls whose answer must not depend on earlier lookups.
double Cubic(double x) {
    return x * x * x - 2.0 * x;
}

// Takes a plain function pointer, so the tests can pass Cubic or a lambda without captures; a
// capturing lambda would not convert.
std::vector<double> Apply(double (*f)(double), const std::vector<double>& x) {
    std::vector<double> y;
    for (const double value : x) {
        y.push_back(f(value));
    }
    return y;
}

TEST(SplineTest, RejectsTooFewKnotsAndMismatchedOrdinates) {
    // The lengths agree here, so the refusal can come only from having two knots.
    const std::vector<double> x2{0.0, 1.0};
    const std::vector<double> y2{1.0, 2.0};
    CSpline spline;
    EXPECT_FALSE(spline.AttachValues(x2, y2));
    EXPECT_EQ(spline.Evaluate(0.5), 0.0);

    // Five knots are enough, which leaves the missing fifth ordinate as the one reason to refuse.
    const std::vector<double> x5{0.0, 1.0, 2.0, 3.0, 4.0};
    const std::vector<double> y4{1.0, 2.0, 3.0, 4.0};
    EXPECT_FALSE(spline.AttachValues(x5, y4));
    EXPECT_EQ(spline(2.0), 0.0);
}

TEST(SplineTest, FailedAttachDropsAnEarlierSpline) {
    const std::vector<double> x{0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y{0.0, 1.0, 4.0, 9.0};
    const std::vector<double> shortX{0.0, 1.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    EXPECT_FALSE(spline.AttachValues(shortX, y));
    // The earlier spline through x * x would give 2.25 here, so 0.0 shows that nothing of it
    // survived the failed attach.
    EXPECT_EQ(spline.Evaluate(1.5), 0.0);
    // Attaching again proves the object is usable after a failure and gives Clear something to
    // drop.
    ASSERT_TRUE(spline.AttachValues(x, y));
    spline.Clear();
    EXPECT_EQ(spline.Evaluate(1.5), 0.0);
}

TEST(SplineTest, StraightLineInsideAndOutside) {
    const std::vector<double> x{1.0, 2.0, 4.0, 4.5, 7.0};
    const std::vector<double> y{-1.0, 2.0, 8.0, 9.5, 17.0};  // 3x - 4
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    for (const double at : {-10.0, 0.0, 1.0, 1.5, 3.0, 4.25, 6.0, 7.0, 20.0}) {
        const double line = 3.0 * at - 4.0;
        // The bound is absolute near the line's zero and relative far from it: at 20 the line is
        // 56, so about 5.7e-12 is allowed.
        EXPECT_NEAR(spline(at), line, 1e-13 * (1.0 + std::fabs(line))) << "at " << at;
    }
}

// A cubic has one third derivative everywhere, so it meets the not-a-knot conditions and the
// spline must equal it, also when extrapolated.
TEST(SplineTest, ReproducesACubicInsideAndOutside) {
    const std::vector<double> x{0.0, 1.0, 2.5, 3.0, 4.2, 6.0};
    const std::vector<double> y = Apply(Cubic, x);
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    EXPECT_NEAR(spline(1.7), 1.513, 1e-12);
    EXPECT_NEAR(spline(5.0), 115.0, 1e-11);
    for (const double at : {-2.0, -0.5, 0.3, 2.7, 3.9, 5.5, 8.0}) {
        EXPECT_NEAR(spline(at), Cubic(at), 1e-10 * (1.0 + std::fabs(Cubic(at)))) << "at " << at;
    }
    // Taylor coefficients at knot i: f'(x_i), f''(x_i) and the constant f''' = 6.
    for (int i = 0; i + 1 < static_cast<int>(x.size()); ++i) {
        // The coefficients are plain derivatives, not divided by factorials: at knot 2.5 they are
        // 16.75, 15 and 6. The last knot starts no piece, so the loop stops before it.
        EXPECT_NEAR(spline.C(i, 1), 3.0 * x[i] * x[i] - 2.0, 1e-10);
        EXPECT_NEAR(spline.C(i, 2), 6.0 * x[i], 1e-10);
        EXPECT_NEAR(spline.C(i, 3), 6.0, 1e-10);
    }
}

TEST(SplineTest, KnotsAreInterpolated) {
    // Steps of 0.1 next to steps of 1.5, with jumps in the ordinates, make the spline swing hard
    // between knots.
    const std::vector<double> x{0.0, 0.3, 1.1, 1.2, 2.0, 3.5, 3.6};
    const std::vector<double> y{0.0, 2.0, -1.0, 0.5, 4.0, 4.0, -3.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(spline(x[i]), y[i], 1e-12) << "knot " << i;
        EXPECT_EQ(spline.X(static_cast<int>(i)), x[i]);
        EXPECT_EQ(spline.Y(static_cast<int>(i)), y[i]);
    }
}

TEST(SplineTest, NotAKnotKeepsTheThirdDerivativeAcrossTheSecondAndPenultimateKnots) {
    const std::vector<double> x{0.0, 0.5, 1.5, 2.0, 3.0, 4.5};
    // This function is no cubic, so equal third derivatives below must come from the end
    // conditions, not from the data.
    const std::vector<double> y =
        Apply([](double v) { return std::exp(-v) * std::sin(3.0 * v); }, x);
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    // Six knots make pieces 0 to 4; pieces 0 and 1 meet at the second knot, 3 and 4 at the
    // penultimate one.
    EXPECT_NEAR(spline.C(0, 3), spline.C(1, 3), 1e-12);
    EXPECT_NEAR(spline.C(3, 3), spline.C(4, 3), 1e-12);
    // The pieces join with continuous value, slope and curvature.
    for (int i = 1; i + 1 < static_cast<int>(x.size()); ++i) {
        const double h = x[i] - x[i - 1];
        // Slope at the right end of piece i - 1, expanded from its left knot, to compare with the
        // slope that piece i starts with.
        const double slope =
            spline.C(i - 1, 1) + h * spline.C(i - 1, 2) + h * h / 2.0 * spline.C(i - 1, 3);
        const double curvature = spline.C(i - 1, 2) + h * spline.C(i - 1, 3);
        EXPECT_NEAR(slope, spline.C(i, 1), 1e-12) << "knot " << i;
        EXPECT_NEAR(curvature, spline.C(i, 2), 1e-11) << "knot " << i;
    }
}

// With three knots the two end conditions coincide; the spline is the parabola through them.
TEST(SplineTest, ThreeKnotsGiveTheParabola) {
    auto parabola = [](double v) { return 2.0 * v * v - 3.0 * v + 1.0; };
    const std::vector<double> x{0.5, 1.0, 3.0};
    const std::vector<double> y{parabola(0.5), parabola(1.0), parabola(3.0)};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    for (const double at : {-2.0, 0.5, 0.75, 1.0, 2.0, 3.0, 5.0}) {
        const double value = spline(at);
        // Coinciding end conditions can make a general solver divide by zero, so a NaN or infinity
        // is caught first and stops the test.
        ASSERT_TRUE(std::isfinite(value)) << "at " << at;
        EXPECT_NEAR(value, parabola(at), 1e-12 * (1.0 + std::fabs(parabola(at)))) << "at " << at;
    }
}

TEST(SplineTest, ThreeKnotsOnALine) {
    const std::vector<double> x{10.0, 20.0, 25.0};
    const std::vector<double> y{1.0, 1.0, 1.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    // Lies below the first knot, so the constant must hold in extrapolation too.
    EXPECT_DOUBLE_EQ(spline(0.0), 1.0);
    EXPECT_DOUBLE_EQ(spline(22.0), 1.0);
}

struct IntervalCase {
    double x;
    int interval;
};

// The case as its test's name shows it.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << "x " << c.x << " in interval " << c.interval;
}

class FindIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

// Knots 0 ... 6; the answer must not depend on where the shared hint was left.
TEST_P(FindIntervalTest, IndependentOfTheHint) {
    const std::vector<double> x{0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const std::vector<double> y{0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(x, y));
    for (const double previous : {-5.0, 0.5, 2.0, 3.5, 5.5, 99.0}) {
        // Called only to move the hint; the positions range from below the first knot to beyond
        // the last.
        spline.findInterval(previous);
        EXPECT_EQ(spline.findInterval(GetParam().x), GetParam().interval)
            << "x " << GetParam().x << " after " << previous;
    }
}

// An inner knot belongs to the interval on its right, so 1.0 gives 1 while 0.99 gives 0. Points
// outside go to the nearest end interval, and the last knot, 6.0, stays in interval 5 because none
// starts there.
INSTANTIATE_TEST_SUITE_P(Knots, FindIntervalTest,
                         ::testing::Values(IntervalCase{-3.0, 0}, IntervalCase{0.0, 0},
                                           IntervalCase{0.99, 0}, IntervalCase{1.0, 1},
                                           IntervalCase{2.0, 2}, IntervalCase{2.5, 2},
                                           IntervalCase{3.0, 3}, IntervalCase{4.999, 4},
                                           IntervalCase{5.0, 5}, IntervalCase{6.0, 5},
                                           IntervalCase{40.0, 5}));

TEST(SplineTest, SharedHintIsOnlyAHint) {
    const std::vector<double> ax{0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    const std::vector<double> ay = Apply([](double v) { return std::sin(v); }, ax);
    // Only three intervals, against eight in the other spline, so an index left by a can lie past
    // the end of b.
    const std::vector<double> bx{0.0, 2.0, 3.0, 9.0};
    const std::vector<double> by{1.0, -1.0, 2.0, 0.0};
    // Unsorted, so successive lookups jump both ways instead of finding the hint already right.
    const std::vector<double> points{7.5, 0.2, 6.1, 3.3, 8.0, 4.4, 1.9};

    CSpline a;
    ASSERT_TRUE(a.AttachValues(ax, ay));
    std::vector<double> aloneA;
    for (const double at : points) {
        aloneA.push_back(a(at));
    }
    CSpline b;
    ASSERT_TRUE(b.AttachValues(bx, by));
    std::vector<double> aloneB;
    for (const double at : points) {
        aloneB.push_back(b(at));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Exact equality is fair: the same piece and the same arithmetic must give the same bits,
        // whichever spline was evaluated just before.
        EXPECT_EQ(a(points[i]), aloneA[i]);
        EXPECT_EQ(b(points[i]), aloneB[i]);
        EXPECT_EQ(a(points[i]), aloneA[i]);
    }
}

// A slot that does not exist is a fault of the caller: refused with its reason, not printed.
TEST(Spline, SlotZeroIsRefusedAsALogicError) {
    const std::vector<double> x{0.0, 1.0, 2.0};
    const std::vector<double> y{0.0, 1.0, 4.0};
    CSpline spline;
    // With a valid spline attached, slot 0 is the only thing wrong with the call below.
    ASSERT_TRUE(spline.AttachValues(x, y));
    ::testing::internal::CaptureStderr();
    try {
        spline.C(0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CSpline::C: slot 0 of knot 0 does not exist");
    }
    // Reached after either outcome above; fetching the text also ends the capture.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace ostrel

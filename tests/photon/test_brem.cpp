// Tests of the bremsstrahlung rebinning onto the common bins.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "nuclide/emission_constants.h"
#include "photon/brem_rebinning.h"
#include "photon/spline.h"
#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::PhotonSourceTest;

constexpr double kHalflife = 1.0e9;

class BremTest : public PhotonSourceTest {
  protected:
    // One beta emitter per spectrum, each with amount 1 at age 0.
    void build(const std::vector<std::vector<double>>& edges,
               const std::vector<std::vector<double>>& values,
               const std::vector<double>& targetEdges, double amount = 1.0) {
        static const char* const kNames[] = {"Sr-90", "Tl-204", "Pm-147"};
        static const char* const kDaughters[] = {"Y-90", "Pb-204", "Sm-147"};
        std::vector<std::pair<const char*, double>> input;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            CIsotopeData& parent = addNuclide(kNames[i], kHalflife);
            CDecayMode& mode = addMode(parent, kDaughters[i], 1.0);
            CDatabaseBuilder::setBrem(mode, edges[i], values[i]);
            input.emplace_back(kNames[i], amount);
        }
        photons().setBinning(CPhotonComputer::BREM, targetEdges);
        age(input);
        photons().computeGammas(0);
    }

    // The data files' weight (amount / half-life) x 1.4e17, per gram of the input: times the
    // emitter's mass (60, as every nuclide here) over the input's mass.
    double weight(const char* name = "Sr-90") const {
        const double inputMass = m_decay->getInputMixture().computeAverageMass();
        return (agedAmount(name) / kHalflife) * 1.4e17 * (60.0 / inputMass);
    }

    const std::vector<double>& values() { return photons().getBrem().m_values; }

    double sum() { return std::accumulate(values().begin(), values().end(), 0.0); }
};

TEST_F(BremTest, OneSourceBinAddsNothing) {
    build({{0.0, 100.0}}, {{5.0}}, {0.0, 50.0, 100.0, 150.0});
    EXPECT_EQ(values(), std::vector<double>(4, 0.0));
}

// The one bin of a two-edge binning is also its last bin, and it receives the whole content.
TEST_F(BremTest, TwoTargetEdgesReceiveTheWholeSpectrum) {
    build({{0.0, 10.0, 20.0}}, {{1.0, 1.0}}, {0.0, 30.0});
    ASSERT_EQ(values().size(), 2u);
    EXPECT_EQ(values()[0], 0.0);
    EXPECT_NEAR(values()[1], 2.0 * weight(), 1e-12 * weight());
}

// A spectrum that reaches past the last edge fills every target bin, the last one included.
TEST_F(BremTest, LastTargetBinReceivesItsShare) {
    build({{0.0, 10.0, 20.0, 30.0, 40.0}}, {{1.0, 1.0, 1.0, 1.0}}, {0.0, 10.0, 20.0});
    ASSERT_EQ(values().size(), 3u);
    EXPECT_GT(values()[1], 0.0);
    EXPECT_GT(values()[2], 0.0);
    // Both target bins lie inside the source, so together they keep its first two bins.
    EXPECT_NEAR(values()[1] + values()[2], 2.0 * weight(), 1e-12 * weight());
}

TEST_F(BremTest, OneTargetEdgeReceivesNothing) {
    build({{0.0, 10.0, 20.0}}, {{1.0, 1.0}}, {15.0});
    EXPECT_EQ(values(), std::vector<double>(1, 0.0));
}

TEST_F(BremTest, NoBinningMeansNoSpectrum) {
    build({{0.0, 10.0, 20.0, 30.0}}, {{1.0, 2.0, 3.0}}, {});
    EXPECT_TRUE(values().empty());
    EXPECT_EQ(photons().getBremIntensity(), 0.0);
}

// Source bins 0-10-20-30 keV with contents 1, 1, 1 onto target bins 0-15-30 keV: the middle
// source bin is split half and half, so each target bin covers 1.5 source widths and the
// covered content is 3, shared by both target bins in proportion to the curve.
TEST_F(BremTest, MiddleSourceBinIsSplitBetweenTwoTargets) {
    build({{0.0, 10.0, 20.0, 30.0}}, {{1.0, 1.0, 1.0}}, {0.0, 15.0, 30.0});
    const std::vector<double> knotX{0.0, 5.0, 15.0, 25.0};
    const std::vector<double> knotY{0.0, 1.0, 1.0, 1.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(knotX, knotY));
    const double f0 = spline(7.5);
    const double f1 = spline(22.5);
    ASSERT_GT(f0, 0.0);
    ASSERT_GT(f1, 0.0);
    const double t0 = 1.5 * f0;
    const double t1 = 1.5 * f1;
    const double expected = ((t0 * 3.0) / (t0 + t1)) * weight();
    const double expectedLast = ((t1 * 3.0) / (t0 + t1)) * weight();
    ASSERT_EQ(values().size(), 3u);
    EXPECT_EQ(values()[0], 0.0);
    EXPECT_NEAR(values()[1], expected, 1e-13 * expected);
    EXPECT_NEAR(values()[2], expectedLast, 1e-13 * expectedLast);
    EXPECT_NEAR(sum(), 3.0 * weight(), 1e-12 * weight());
}

// Fine target bins over the whole source: the transferred content equals the source content.
TEST_F(BremTest, ContentIsKeptWhenEveryShareIsTransferred) {
    std::vector<double> target(13);
    std::iota(target.begin(), target.end(), 0.0);
    for (double& edge : target) {
        edge *= 5.0;  // 0 ... 60 keV
    }
    build({{0.0, 10.0, 20.0, 30.0, 40.0}}, {{1.0, 1.0, 1.0, 1.0}}, target);
    EXPECT_NEAR(sum(), 4.0 * weight(), 1e-12 * weight());
    // Nothing beyond the first target midpoint past the last source midpoint (35 keV).
    for (std::size_t k = 9; k < values().size(); ++k) {
        EXPECT_EQ(values()[k], 0.0) << "bin " << k;
    }
}

// Target bins wholly above the last source midpoint get nothing, whatever their number.
TEST_F(BremTest, TargetsAboveTheSourceStayEmpty) {
    build({{0.0, 10.0, 20.0, 30.0}}, {{3.0, 2.0, 1.0}}, {0.0, 10.0, 20.0, 30.0, 1e3, 1e4, 1e5});
    ASSERT_EQ(values().size(), 7u);
    EXPECT_GT(values()[1], 0.0);
    for (std::size_t k = 4; k < values().size(); ++k) {
        EXPECT_EQ(values()[k], 0.0) << "bin " << k;
    }
}

// Where the curve falls to zero the spectrum ends, even when source content lies beyond.
TEST_F(BremTest, SpectrumEndsWhereTheCurveReachesZero) {
    build({{0.0, 10.0, 20.0, 30.0, 40.0}}, {{4.0, 0.0, 0.0, 4.0}},
          {0.0, 10.0, 20.0, 30.0, 40.0, 50.0});
    // Midpoint values at 5, 15 (0), ...: the cut falls at target bin 1.
    EXPECT_GT(values()[1], 0.0);
    for (std::size_t k = 2; k < values().size(); ++k) {
        EXPECT_EQ(values()[k], 0.0) << "bin " << k;
    }
    // Scaled to the content of the one source bin the walk covered.
    EXPECT_NEAR(values()[1], 4.0 * weight(), 1e-12 * weight());
}

TEST_F(BremTest, ZeroWeightAddsZeros) {
    build({{0.0, 10.0, 20.0, 30.0}}, {{3.0, 2.0, 1.0}}, {0.0, 10.0, 20.0, 30.0, 40.0}, 0.0);
    EXPECT_EQ(values(), std::vector<double>(5, 0.0));
}

// Two source bins give three knots; the spline is the parabola through them, never NaN.
TEST_F(BremTest, TwoSourceBinsGiveFiniteValues) {
    build({{0.0, 10.0, 20.0}}, {{2.0, 1.0}}, {0.0, 5.0, 10.0, 15.0, 20.0, 25.0});
    for (const double value : values()) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_GT(sum(), 0.0);
}

// A spectrum without content has no shape to scale: nothing is added (instead of 0 / 0).
TEST_F(BremTest, EmptySpectrumAddsNothing) {
    build({{0.0, 10.0, 20.0, 30.0}}, {{0.0, 0.0, 0.0}}, {0.0, 10.0, 20.0, 30.0, 40.0});
    EXPECT_EQ(values(), std::vector<double>(5, 0.0));
    EXPECT_EQ(photons().getBremIntensity(), 0.0);
}

// The case above twice over, from two nuclides: every bin receives both contributions.
TEST_F(BremTest, ModesAddIntoTheSameBins) {
    const std::vector<double> edges{0.0, 10.0, 20.0, 30.0};
    const std::vector<double> contents{1.0, 1.0, 1.0};
    build({edges, edges}, {contents, contents}, {0.0, 15.0, 30.0});
    const std::vector<double> knotX{0.0, 5.0, 15.0, 25.0};
    const std::vector<double> knotY{0.0, 1.0, 1.0, 1.0};
    CSpline spline;
    ASSERT_TRUE(spline.AttachValues(knotX, knotY));
    const double t0 = 1.5 * spline(7.5);
    const double t1 = 1.5 * spline(22.5);
    const double both = weight("Sr-90") + weight("Tl-204");
    const double expected = (t0 * 3.0) / (t0 + t1) * both;
    const double expectedLast = (t1 * 3.0) / (t0 + t1) * both;
    EXPECT_NEAR(values()[1], expected, 1e-13 * expected);
    EXPECT_NEAR(values()[2], expectedLast, 1e-13 * expectedLast);
}

// The walk alone: source bins 0-10-20-30 keV (contents 1, 2, 3) onto target bins 0-15-30 keV
// with curve values 2 and 4. The middle source bin is split half and half.
TEST(BremOverlapWalk, SplitsSourceBinsAmongTargetBins) {
    const SBremOverlap walk =
        BremOverlapWalk({0.0, 10.0, 20.0, 30.0}, {1.0, 2.0, 3.0}, {0.0, 15.0, 30.0}, {2.0, 4.0}, 2);
    EXPECT_EQ(walk.shares, (std::vector<double>{1.5 * 2.0, 1.5 * 4.0}));
    EXPECT_DOUBLE_EQ(walk.shareSum, 9.0);
    EXPECT_DOUBLE_EQ(walk.coveredContent, 6.0);
}

// Target bins at and above the cut take no part: the walk stops at the first of them.
TEST(BremOverlapWalk, StopsAtTheCut) {
    const SBremOverlap walk =
        BremOverlapWalk({0.0, 10.0, 20.0, 30.0}, {1.0, 2.0, 3.0}, {0.0, 15.0, 30.0}, {2.0, 4.0}, 1);
    EXPECT_EQ(walk.shares, (std::vector<double>{3.0, 0.0}));
    EXPECT_DOUBLE_EQ(walk.shareSum, 3.0);
    EXPECT_DOUBLE_EQ(walk.coveredContent, 1.0 + 0.5 * 2.0);
}

// Lines and bremsstrahlung are both per gram of the input material: diluting the emitter in a
// heavy stable nuclide scales them by the same factor (10 % Cs-137 in Pb-208: 0.1 x 137 / 200.9).
struct SDilutionCase {
    const char* name;
    double emitterShare;
    double stableShare;
};

// The case as its test's name shows it.
void PrintTo(const SDilutionCase& c, std::ostream* os) {
    *os << c.name;
}

class BremDilutionTest : public PhotonSourceTest,
                         public ::testing::WithParamInterface<SDilutionCase> {};

TEST_P(BremDilutionTest, LinesAndContinuumShareOneUnit) {
    CIsotopeData& cs = addNuclide("Cs-137", kHalflife, 137.0);
    CDecayMode& mode = addMode(cs, "Ba-137", 1.0, {{661.657, 0.85}});
    CDatabaseBuilder::setBrem(mode, {0.0, 100.0, 200.0, 300.0}, {3.0, 2.0, 1.0});
    addNuclide("Pb-208", 0.0, 208.0);
    std::vector<std::pair<const char*, double>> input{{"Cs-137", GetParam().emitterShare}};
    if (GetParam().stableShare > 0.0) {
        input.emplace_back("Pb-208", GetParam().stableShare);
    }
    photons().setBinning(CPhotonComputer::BREM, {0.0, 50.0, 100.0, 150.0, 200.0, 250.0, 300.0});
    age(input);
    photons().computeGammas(0);

    const double meanMass = (GetParam().emitterShare * 137.0 + GetParam().stableShare * 208.0) /
                            (GetParam().emitterShare + GetParam().stableShare);
    const double perGram = GetParam().emitterShare / meanMass;
    const double lines = photons().getLineIntensity();
    const double brem = photons().getBremIntensity();
    ASSERT_GT(brem, 0.0);
    EXPECT_NEAR(lines, perGram * (0.85 / kHalflife) * std::log(2.0) * kAvogadro, 1e-12 * lines);
    // The pure emitter's continuum: its spectrum content times the weight of the data files.
    const double pureBrem = 6.0 * (1.0 / kHalflife) * 1.4e17;
    EXPECT_NEAR(brem, pureBrem * perGram * 137.0, 1e-12 * brem);
}

INSTANTIATE_TEST_SUITE_P(Input, BremDilutionTest,
                         ::testing::Values(SDilutionCase{"PureEmitter", 1.0, 0.0},
                                           SDilutionCase{"TenPercentInLead", 0.1, 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel

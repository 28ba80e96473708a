// Tests of binning, line selection, cumulative lists and the intensity totals.
#include <gtest/gtest.h>

#include <list>
#include <numeric>

#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::PhotonSourceTest;

// Checks how an energy maps to a bin, how selected lines are kept apart from binned ones, and how
// the line and bremsstrahlung totals behave. The selection fixture ages a one-nuclide source,
// computes its lines and then sets a line binning, which each test fills through selectGammas. A
// bremsstrahlung binning is instead set before computeGammas, the call that fills it. Expected bin
// contents are sums of intensities read back from the line table, so the tests depend on no
// absolute intensity.
struct BinCase {
    double energy;
    int bin;
};

// The case as its test's name shows it.
void PrintTo(const BinCase& c, std::ostream* os) {
    *os << c.energy << " keV in bin " << c.bin;
}

class FindBinTest : public ::testing::TestWithParam<BinCase> {};

// Bins count from 1 and include their lower edge: 100 and 150 give 1, 200 gives 2. Below the first
// edge the result is -1. From the last edge upwards it is the number of edges, here 3, which is
// one past the last index of a value list with one entry per edge.
TEST_P(FindBinTest, EdgesOneTwoThreeHundred) {
    CPhotonComputer::CBinnedData binning;
    binning.m_edges = {100.0, 200.0, 300.0};
    EXPECT_EQ(binning.findBin(GetParam().energy), GetParam().bin) << GetParam().energy;
}

INSTANTIATE_TEST_SUITE_P(Cases, FindBinTest,
                         ::testing::Values(BinCase{50.0, -1}, BinCase{100.0, 1}, BinCase{150.0, 1},
                                           BinCase{200.0, 2}, BinCase{299.9, 2}, BinCase{300.0, 3},
                                           BinCase{1000.0, 3}));

TEST(FindBinTest, NoEdges) {
    CPhotonComputer::CBinnedData binning;
    EXPECT_EQ(binning.findBin(150.0), -1);
}

// Lines of 100 keV (intensity 2k), 186 keV (5k) and 1001 keV (k), bins 0-500-1000 keV.
class SelectionTest : public PhotonSourceTest {
  protected:
    void SetUp() override {
        CIsotopeData& parent = addNuclide("Ra-226", 5.0e10);
        addMode(parent, "Rn-222", 1.0, {{100.0, 2.0}, {186.0, 5.0}, {186.08, 0.5}, {1001.0, 1.0}});
        age({{"Ra-226", 1.0}});
        photons().computeGammas(0);
        photons().setBinning(CPhotonComputer::LINES, {0.0, 500.0, 1000.0});
        for (const auto& [energy, intensity] : lines()) {
            // The key is the exact double, so a test must look a line up with the same literal as
            // above; any other energy would silently insert an intensity of 0.
            m_intensity[energy] = intensity;
        }
    }

    std::vector<double> selectedEnergies() const {
        std::vector<double> result;
        for (auto line = m_photons->beginSelectedGammas(); line != m_photons->endSelectedGammas();
             ++line) {
            result.push_back(line->getEnergy());
        }
        return result;
    }

    std::map<double, double> m_intensity;
};

TEST_F(SelectionTest, SelectedLinesLeaveTheBins) {
    // The line at 186.08 keV is 0.08 from the request, outside the tolerance of 0.05, so it stays
    // in bin 1 with the 100 keV line: 2k + 0.5k = 2.5k.
    photons().selectGammas(std::vector<double>{186.0}, 0.05);
    const auto& binned = photons().getBinnedGammas();
    ASSERT_EQ(binned.m_values.size(), 3u);
    EXPECT_EQ(binned.m_values[0], 0.0);
    EXPECT_NEAR(binned.m_values[1], m_intensity[100.0] + m_intensity[186.08],
                1e-12 * m_intensity[186.0]);
    // The line at 1001 keV lies beyond the last edge and must not be counted in the last bin.
    EXPECT_EQ(binned.m_values[2], 0.0);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{186.0}));
    // The cumulative list and total of the binning follow the values.
    ASSERT_EQ(binned.m_cumulative.size(), 4u);
    EXPECT_EQ(binned.m_cumulative[0], 0.0);
    // Entry j of the cumulative list is the sum of the values before j, which makes the list one
    // longer than the values.
    EXPECT_EQ(binned.m_cumulative[2], binned.m_values[0] + binned.m_values[1]);
    EXPECT_EQ(binned.m_total, binned.m_cumulative.back());
    // The line total still counts every line.
    const double all =
        m_intensity[100.0] + m_intensity[186.0] + m_intensity[186.08] + m_intensity[1001.0];
    EXPECT_NEAR(photons().getLineIntensity(), all, 1e-14 * all);
}

TEST_F(SelectionTest, OneLineChosenByTwoRequestsIsSelectedOnce) {
    const double requested[] = {186.0, 186.02, 186.1};
    // The count of 2 passes 186.0 and 186.02, both within 0.05 of the 186 keV line but not of
    // 186.08. Taking that line out of the bin twice would spoil the sum.
    photons().selectGammas(requested, 2, 0.05);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{186.0}));
    EXPECT_NEAR(photons().getBinnedGammas().m_values[1], m_intensity[100.0] + m_intensity[186.08],
                1e-12 * m_intensity[186.0]);
    // Each selection needs its own binning, which it fills anew.
    photons().setBinning(CPhotonComputer::LINES, {0.0, 500.0, 1000.0});
    // The third request, 186.1, is 0.02 from 186.08, so that line now leaves the bin too.
    photons().selectGammas(requested, 3, 0.05);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{186.0, 186.08}));
    EXPECT_NEAR(photons().getBinnedGammas().m_values[1], m_intensity[100.0],
                1e-12 * m_intensity[186.0]);
}

TEST_F(SelectionTest, OneRequestMaySelectSeveralLinesInAscendingEnergy) {
    // A list of floats exercises the iterator overload with iterators that cannot be subtracted
    // and values that need converting. Both lines are about 0.04 from the request, within the
    // tolerance of 0.1.
    const std::list<float> requested{186.04f};
    photons().selectGammas(requested.begin(), requested.end(), 0.1);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{186.0, 186.08}));
    EXPECT_NEAR(photons().getBinnedGammas().m_values[1], m_intensity[100.0],
                1e-12 * m_intensity[186.0]);
}

TEST_F(SelectionTest, SelectedLineOutsideTheBinsStaysDiscrete) {
    // The requests come in descending order, yet the selected lines come out ascending.
    photons().selectGammas(std::vector<double>{1001.0, 186.0}, 0.001);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{186.0, 1001.0}));
    EXPECT_EQ(photons().getBinnedGammas().m_values[2], 0.0);
}

TEST_F(SelectionTest, NoRequestsBinEverythingInRange) {
    photons().selectGammas(std::vector<double>{}, 0.1);
    EXPECT_TRUE(selectedEnergies().empty());
    EXPECT_TRUE(photons().beginSelectedGammas() == photons().endSelectedGammas());
    // 2k + 5k + 0.5k = 7.5k; the 1001 keV line is out of range.
    const double inRange = m_intensity[100.0] + m_intensity[186.0] + m_intensity[186.08];
    EXPECT_NEAR(photons().getBinnedGammas().m_values[1], inRange, 1e-14 * inRange);
}

TEST_F(SelectionTest, BinOfOnlySelectedLinesIsExactlyEmpty) {
    // Adding the lines and subtracting the selected ones again would leave a rounding residue
    // of either sign, and a negative bin intensity is no source probability.
    photons().selectGammas(std::vector<double>{100.0, 186.0, 186.08}, 0.01);
    EXPECT_EQ(selectedEnergies(), (std::vector<double>{100.0, 186.0, 186.08}));
    // The comparison is exact on purpose, since a tolerance would hide a residue. The total is 0
    // as well, because the only line left, 1001 keV, has no bin.
    EXPECT_EQ(photons().getBinnedGammas().m_values[1], 0.0);
    EXPECT_EQ(photons().getBinnedGammas().m_total, 0.0);
}

TEST_F(SelectionTest, RequestMatchingNothingSelectsNothing) {
    photons().selectGammas(std::vector<double>{700.0}, 0.1);
    EXPECT_TRUE(selectedEnergies().empty());
}

TEST_F(SelectionTest, AnySubjectOtherThanBremIsTheLineBinning) {
    photons().setBinning(static_cast<CPhotonComputer::EBinSubject>(5), {0.0, 150.0});
    EXPECT_EQ(photons().getBinnedGammas().m_edges, (std::vector<double>{0.0, 150.0}));
    EXPECT_TRUE(photons().getBrem().m_edges.empty());
}

TEST_F(PhotonSourceTest, SetBinningGivesOneZeroPerEdge) {
    std::vector<double> edges(131);
    std::iota(edges.begin(), edges.end(), 1.0);
    for (double& edge : edges) {
        // The edges run from 50 to 6550 keV in steps of 50.
        edge *= 50.0;
    }
    photons().setBinning(CPhotonComputer::BREM, edges);
    EXPECT_EQ(photons().getBrem().m_defined, 1);
    EXPECT_EQ(photons().getBrem().m_edges, edges);
    EXPECT_EQ(photons().getBrem().m_values, std::vector<double>(131, 0.0));

    const double raw[] = {10.0, 20.0};
    photons().setBinning(CPhotonComputer::LINES, raw, 2);
    EXPECT_EQ(photons().getBinnedGammas().m_edges, (std::vector<double>{10.0, 20.0}));
    // A count of 0 replaces the earlier edges with none.
    photons().setBinning(CPhotonComputer::LINES, raw, 0);
    EXPECT_TRUE(photons().getBinnedGammas().m_edges.empty());
}

TEST_F(PhotonSourceTest, BremIntensityFollowsTheSwitchNotTheSpectrum) {
    EXPECT_EQ(photons().getBremIntensity(), 0.0);  // nothing computed yet
    CIsotopeData& parent = addNuclide("Sr-90", 9.1e8);
    CDecayMode& mode = addMode(parent, "Y-90", 1.0, {{100.0, 1.0}});
    CDatabaseBuilder::setBrem(mode, {0.0, 100.0, 200.0, 300.0}, {3.0, 2.0, 1.0});
    photons().setBinning(CPhotonComputer::BREM, {0.0, 50.0, 100.0, 150.0, 200.0, 250.0});
    age({{"Sr-90", 1.0}});
    photons().computeGammas(0);

    const double brem = photons().getBrem().m_total;
    ASSERT_GT(brem, 0.0);
    EXPECT_EQ(photons().getBremIntensity(), brem);
    EXPECT_EQ(photons().getTotalIntensity(), photons().getLineIntensity() + brem);
    // The switch changes what the intensity getters report, while the computed spectrum and its
    // total stay stored.
    photons().sampleBrem(false);
    EXPECT_FALSE(photons().sampleBrem());
    EXPECT_EQ(photons().getBremIntensity(), 0.0);
    EXPECT_EQ(photons().getTotalIntensity(), photons().getLineIntensity());
    EXPECT_EQ(photons().getBrem().m_total, brem);
}

}  // namespace
}  // namespace ostrel

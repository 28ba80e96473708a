// Tests of the line table: merging, the line range, the intensity formula, sorts and lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "nuclide/emission_constants.h"
#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::Iso;
using testing_support::PhotonSourceTest;

using LinesTest = PhotonSourceTest;

// Checks how the photons of aged nuclides become a table of lines: which are kept, merged and in
// what order, and with what intensity. Each test describes nuclides and decay modes, ages the
// mixture and calls computeGammas, whose argument chooses the order: 0 for ascending energy, 1 for
// falling intensity. The line range has to be set before the call that builds the table, because
// later calls only reorder it. The first test shows that a call made before aging leaves the table
// empty without preventing a later build.
TEST_F(LinesTest, NothingBuiltBeforeAgingThenBuiltAfter) {
    CIsotopeData& parent = addNuclide("Co-60", 1.66e8);
    addMode(parent, "Ni-60", 1.0, {{1173.2, 1.0}, {1332.5, 1.0}});
    m_decay->addInputItem(Iso("Co-60"), 1.0);

    photons().computeGammas(0);
    EXPECT_EQ(photons().getNGammas(), 0);
    EXPECT_EQ(photons().getLineIntensity(), 0.0);
    EXPECT_TRUE(photons().beginGammas() == photons().endGammas());

    m_decay->ageMixture(0.0);
    photons().computeGammas(0);
    EXPECT_EQ(photons().getNGammas(), 2);
    EXPECT_GT(photons().getLineIntensity(), 0.0);
}

TEST_F(LinesTest, IntensityIsPhotonsPerSecondPerGramOfTheInput) {
    CIsotopeData& parent = addNuclide("Mn-56", 3600.0, 60.0);
    addMode(parent, "Fe-56", 0.5, {{846.8, 0.8}});
    age({{"Mn-56", 1.0}});
    // The expected value below takes the amount as exactly 1, so the aging must not have changed
    // it.
    ASSERT_EQ(agedAmount("Mn-56"), 1.0);
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    // Decay constant times branching times amount, times photons per decay, times atoms per gram:
    // ln 2 / 3600 * 0.5 * 0.8 * kAvogadro / 60, about 7.73e17.
    const double expected = (std::log(2.0) / 3600.0 * 0.5 * 1.0) * 0.8 * kAvogadro / 60.0;
    EXPECT_DOUBLE_EQ(lines()[0].second, expected);
    EXPECT_DOUBLE_EQ(photons().getLineIntensity(), expected);
}

// The same energy from two nuclides is one line; 1 eV apart it is two.
TEST_F(LinesTest, EqualEnergiesMergeIntoOneLine) {
    CIsotopeData& a = addNuclide("Na-24", 5.4e4);
    addMode(a, "Mg-24", 1.0, {{100.0, 0.25}, {100.001, 1.0}});
    CIsotopeData& b = addNuclide("K-42", 4.4e4);
    addMode(b, "Ca-42", 1.0, {{100.0, 0.5}});
    age({{"Na-24", 0.5}, {"K-42", 0.5}});
    photons().computeGammas(0);

    ASSERT_EQ(photons().getNGammas(), 2);
    auto line = photons().beginGammas();
    EXPECT_EQ(line->getEnergy(), 100.0);
    // Atoms per gram come from the mixture as put in, not as aged, so the intensity refers to a
    // gram of the input.
    const double perGram = kAvogadro / m_decay->getInputMixture().computeAverageMass();
    const double expected = ((std::log(2.0) / 5.4e4) * agedAmount("Na-24") * 0.25 +
                             (std::log(2.0) / 4.4e4) * agedAmount("K-42") * 0.5) *
                            perGram;
    // The tolerance allows for rounding, as the contributions may be summed in another order than
    // here.
    EXPECT_NEAR(line->getIntensity(), expected, 1e-14 * expected);
    const std::set<std::pair<CIsotope, CIsotope>> decays{{Iso("Na-24"), Iso("Mg-24")},
                                                         {Iso("K-42"), Iso("Ca-42")}};
    // A merged line keeps the parent and daughter of each decay that contributed to it.
    EXPECT_EQ(line->getDecays(), decays);
    ++line;
    EXPECT_EQ(line->getEnergy(), 100.001);
    EXPECT_EQ(line->getDecays().size(), 1u);
}

// Limits passed to setLinesRange and the energies that must remain. A high limit of 0 means no
// upper limit, so 50 to 0 keeps 5000 keV, whereas other limits in reverse order, such as 600 to
// 550, keep nothing.
struct RangeCase {
    double low;
    double high;
    std::vector<double> kept;
};

// The case as its test's name shows it.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.low << " to " << c.high << " keV";
}

class LineRangeTest : public PhotonSourceTest, public ::testing::WithParamInterface<RangeCase> {};

// The doubles directly next to the limits show that the comparison is exact: 50 is kept while its
// lower neighbour is dropped, without a tolerance.
const double kBelow50 = std::nextafter(50.0, 0.0);
const double kAbove1000 = std::nextafter(1000.0, 2000.0);

TEST_P(LineRangeTest, LimitsAreInclusive) {
    CIsotopeData& parent = addNuclide("Eu-152", 4.3e8);
    addMode(parent, "Sm-152", 1.0,
            {{10.0, 1.0},
             {kBelow50, 1.0},
             {50.0, 1.0},
             {500.0, 1.0},
             {1000.0, 1.0},
             {kAbove1000, 1.0},
             {5000.0, 1.0}});
    photons().setLinesRange(GetParam().low, GetParam().high);
    age({{"Eu-152", 1.0}});
    photons().computeGammas(0);
    EXPECT_EQ(lineEnergies(), GetParam().kept);
    double low = -1.0;
    double high = -1.0;
    // Starting from -1 shows that both outputs are written. The limits come back as they were set,
    // even 0 or a reversed pair.
    photons().getLinesRange(low, high);
    EXPECT_EQ(low, GetParam().low);
    EXPECT_EQ(high, GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LineRangeTest,
    ::testing::Values(RangeCase{50.0, 1000.0, {50.0, 500.0, 1000.0}},
                      RangeCase{50.0, 0.0, {50.0, 500.0, 1000.0, kAbove1000, 5000.0}},
                      RangeCase{
                          0.0, 0.0, {10.0, kBelow50, 50.0, 500.0, 1000.0, kAbove1000, 5000.0}},
                      RangeCase{0.0, 1000.0, {10.0, kBelow50, 50.0, 500.0, 1000.0}},
                      RangeCase{600.0, 550.0, {}}));

// Intensities 5, 9, 5 at 100, 200, 300 keV.
class SortTest : public PhotonSourceTest {
  protected:
    void SetUp() override {
        CIsotopeData& parent = addNuclide("Ba-133", 3.3e8);
        // The photons are given out of energy order, so the order of the table cannot simply be
        // that of the input.
        addMode(parent, "Cs-133", 1.0, {{300.0, 5.0}, {100.0, 5.0}, {200.0, 9.0}});
        age({{"Ba-133", 1.0}});
    }
};

TEST_F(SortTest, StableSortsByIntensityAndEnergy) {
    photons().computeGammas(1);
    // The lines at 100 and 300 keV have equal intensity, and the tie leaves them in ascending
    // energy.
    EXPECT_EQ(lineEnergies(), (std::vector<double>{200.0, 100.0, 300.0}));
    photons().computeGammas(0);
    EXPECT_EQ(lineEnergies(), (std::vector<double>{100.0, 200.0, 300.0}));
}

TEST_F(SortTest, OtherOrderKeepsTheListAndRecomputesTheCumulatives) {
    photons().computeGammas(1);
    photons().computeGammas(7);
    EXPECT_EQ(lineEnergies(), (std::vector<double>{200.0, 100.0, 300.0}));
    // The cumulative list follows the list order: a small deviate draws the first line.
    testing_support::ScriptDeviates({0.0, 0.01});
    // The first deviate takes the line branch and the second picks the line. At 200 keV the first
    // line holds 9/19 of the intensity, at 100 keV 5/19, so 0.01 falls in the first share in
    // either order.
    EXPECT_EQ(photons().getPhoton(testing_support::NextDeviate), 200.0);
    photons().computeGammas(0);
    photons().computeGammas(-1);
    testing_support::ScriptDeviates({0.0, 0.01});
    EXPECT_EQ(photons().getPhoton(testing_support::NextDeviate), 100.0);
}

// Photons of two nuclides (energy, photons per decay), and what the table must hold: one line
// per energy in ascending energy, and the stable sort of that list by falling intensity.
struct SOrderCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::pair<double, double>> first;
    std::vector<std::pair<double, double>> second;
    // Number of distinct energies over both nuclides; lines of zero intensity count too.
    std::size_t lines;
};

void PrintTo(const SOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SortOrderTest : public PhotonSourceTest, public ::testing::WithParamInterface<SOrderCase> {
  protected:
    void SetUp() override {
        addMode(addNuclide("Ba-133", 3.3e8), "Cs-133", 1.0, GetParam().first);
        addMode(addNuclide("Eu-152", 4.3e8), "Sm-152", 1.0, GetParam().second);
        age({{"Ba-133", 0.5}, {"Eu-152", 0.5}});
    }
};

TEST_P(SortOrderTest, EnergyOrderThenTheStableSortByIntensity) {
    photons().computeGammas(0);
    const std::vector<std::pair<double, double>> byEnergy = lines();
    ASSERT_EQ(byEnergy.size(), GetParam().lines);
    for (std::size_t k = 1; k < byEnergy.size(); ++k) {
        // Strictly rising energies also prove that no energy appears twice.
        EXPECT_LT(byEnergy[k - 1].first, byEnergy[k].first);
    }
    std::vector<std::pair<double, double>> byIntensity = byEnergy;
    // The expected order is derived from the table's own intensities, so the test needs no
    // prediction of how extreme values round or underflow.
    std::stable_sort(byIntensity.begin(), byIntensity.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    photons().computeGammas(1);
    EXPECT_EQ(lines(), byIntensity);
    // Sorting back must restore the first list exactly, including the order of equal intensities.
    photons().computeGammas(0);
    EXPECT_EQ(lines(), byEnergy);
}

// The smallest positive double, for intensities at the very bottom of the range.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    Cases, SortOrderTest,
    ::testing::Values(SOrderCase{"equal_intensities_keep_their_energy_order",
                                 {{300.0, 0.5}, {100.0, 0.5}, {200.0, 0.25}},
                                 {{250.0, 0.5}, {50.0, 0.25}},
                                 5},
                      SOrderCase{"shared_energies_add_up",
                                 {{121.8, 0.3}, {344.3, 0.1}, {40.1, 0.2}},
                                 {{121.8, 0.3}, {40.1, 0.2}, {1408.0, 0.2}},
                                 4},
                      SOrderCase{"intensities_across_the_range_of_double",
                                 {{1.0e-3, 1.0e-300}, {2.0e5, kTiny}, {0.5, 1.0e250}, {7.0, 0.0}},
                                 {{3.0, 1.0e-300}, {1.0e4, 2.0 * kTiny}, {0.25, 1.0}, {9.0, 0.0}},
                                 8},
                      SOrderCase{"zero_and_negative_zero_are_one_energy",
                                 {{0.0, 0.5}, {-0.0, 0.25}, {1.0, 0.5}},
                                 {{-0.0, 0.5}},
                                 2}),
    [](const ::testing::TestParamInfo<SOrderCase>& info) { return info.param.name; });

TEST_F(SortTest, LaterRangeChangesNothing) {
    photons().computeGammas(0);
    const auto before = lines();
    // Applied to the existing table, this range would leave only the 200 keV line.
    photons().setLinesRange(150.0, 250.0);
    photons().computeGammas(0);
    EXPECT_EQ(lines(), before);
}

TEST_F(LinesTest, MixtureWithoutLineInRangeStillAddsItsBremsstrahlungOnce) {
    CIsotopeData& parent = addNuclide("Sr-90", 9.1e8);
    CDecayMode& mode = addMode(parent, "Y-90", 1.0, {{5.0, 1.0}});
    CDatabaseBuilder::setBrem(mode, {0.0, 100.0, 200.0, 300.0, 400.0}, {4.0, 3.0, 2.0, 1.0});
    // The only line, at 5 keV, falls below this range, so the table is built but empty. An empty
    // table must not be taken for one not yet built, or each further computeGammas would add the
    // spectrum again.
    photons().setLinesRange(1000.0, 0.0);
    photons().setBinning(CPhotonComputer::BREM, {0.0, 50.0, 100.0, 150.0, 200.0, 250.0, 300.0});
    age({{"Sr-90", 1.0}});
    photons().computeGammas(0);
    EXPECT_EQ(photons().getNGammas(), 0);
    const std::vector<double> once = photons().getBrem().m_values;
    EXPECT_GT(photons().getBrem().m_total, 0.0);
    photons().computeGammas(1);
    photons().computeGammas(0);
    EXPECT_EQ(photons().getBrem().m_values, once);
}

TEST_F(LinesTest, PhotonWithoutAnEnergyIsLeftOut) {
    CIsotopeData& parent = addNuclide("Cs-137", 9.5e8);
    // NaN compares false with every number, so keeping it would break the ordering that sorting
    // and merging by energy rely on.
    addMode(parent, "Ba-137", 1.0,
            {{std::numeric_limits<double>::quiet_NaN(), 1.0}, {661.7, 0.85}, {32.0, 0.06}});
    age({{"Cs-137", 1.0}});
    photons().computeGammas(0);
    EXPECT_EQ(lineEnergies(), (std::vector<double>{32.0, 661.7}));
}

TEST_F(LinesTest, DecayModesOfEveryAgedNuclideContribute) {
    // A two-member chain aged long enough for the daughter to be present.
    CIsotopeData& parent = addNuclide("Sr-90", 9.1e8);
    // The parent's mode has no photons, so the single line found must come from the daughter grown
    // in during aging.
    addMode(parent, "Y-90", 1.0);
    CIsotopeData& daughter = addNuclide("Y-90", 2.3e5);
    addMode(daughter, "Zr-90", 1.0, {{2186.0, 1.4e-8}});
    age({{"Sr-90", 1.0}}, 1.0);
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    const double perGram = kAvogadro / m_decay->getInputMixture().computeAverageMass();
    // The activity uses the daughter's aged amount, while the conversion to a gram still uses the
    // input mixture.
    const double expected = (std::log(2.0) / 2.3e5) * agedAmount("Y-90") * 1.4e-8 * perGram;
    EXPECT_DOUBLE_EQ(lines()[0].second, expected);
}

}  // namespace
}  // namespace ostrel

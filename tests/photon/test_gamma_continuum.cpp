// Tests of the continuous gamma spectra in the photon engine: totals, rebinning, sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nuclide/emission_constants.h"
#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::NextDeviate;
using testing_support::PhotonSourceTest;
using testing_support::ScriptDeviates;

// A nuclide of half-life 10 s and mass 100 with a 1000 keV line (0.5 per decay) and a
// continuum of 1 photon in 100-200 keV and 2 in 200-400 keV per decay, alone, at age 0, on the
// bremsstrahlung binning 0-150-300-1000 keV.
class GammaContinuumTest : public PhotonSourceTest {
  protected:
    void SetUp() override {
        CIsotopeData& emitter = addNuclide("Tc108", 10.0, 100.0);
        addMode(emitter, "Ru108", 1.0, {{1000.0, 0.5}});
        CDatabaseBuilder::setGammaContinuum(emitter, {100.0, 200.0, 400.0}, {1.0, 2.0});
        age({{"Tc108", 1.0}});
        photons().setBinning(CPhotonComputer::BREM, std::vector<double>{0.0, 150.0, 300.0, 1000.0});
        photons().computeGammas(0);
    }

    // Decays per second per gram.
    static double activity() { return std::log(2.0) / 10.0 * (kAvogadro / 100.0); }
};

TEST_F(GammaContinuumTest, TotalsAreActivityTimesPhotonsAndEnergyPerDecay) {
    EXPECT_DOUBLE_EQ(photons().getGammaContinuumIntensity(), 3.0 * activity());
    EXPECT_DOUBLE_EQ(photons().getGammaContinuumEnergy(), (150.0 + 2.0 * 300.0) * activity());
    EXPECT_DOUBLE_EQ(photons().getLineIntensity(), 0.5 * activity());
    EXPECT_EQ(photons().getTotalIntensity(),
              photons().getLineIntensity() + photons().getGammaContinuumIntensity());
}

TEST_F(GammaContinuumTest, EachBinOfTheDataIsSharedByOverlap) {
    const CPhotonComputer::CBinnedData& binned = photons().getGammaContinuum();
    ASSERT_EQ(binned.m_values.size(), 4u);
    EXPECT_EQ(binned.m_values[0], 0.0);
    EXPECT_DOUBLE_EQ(binned.m_values[1], 0.5 * activity());
    EXPECT_DOUBLE_EQ(binned.m_values[2], 1.5 * activity());
    EXPECT_DOUBLE_EQ(binned.m_values[3], 1.0 * activity());
    EXPECT_DOUBLE_EQ(binned.m_total, 3.0 * activity());
}

TEST_F(GammaContinuumTest, SamplingDrawsTheContinuumInProportionToItsBinnedTotal) {
    const double lines = photons().getLineIntensity();
    const double continuum = photons().getGammaContinuum().m_total;
    const double lineShare = lines / (lines + continuum);
    ScriptDeviates({lineShare * 0.999, 0.0});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 1000.0);
    // Past the lines: a bin by its content (bin 3 holds the last third), uniform inside.
    ScriptDeviates({lineShare * 1.001, 0.9, 0.5});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 650.0);
    ScriptDeviates({0.999999, 0.1, 0.5});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 75.0);
    EXPECT_TRUE(testing_support::Deviates().empty());
}

TEST_F(GammaContinuumTest, WithoutTheBremsstrahlungBinningOnlyTheTotalsCount) {
    CPhotonComputer unbinned(*m_decay);
    unbinned.computeGammas(0);
    EXPECT_DOUBLE_EQ(unbinned.getGammaContinuumIntensity(), 3.0 * activity());
    EXPECT_EQ(unbinned.getGammaContinuum().m_total, 0.0);
}

class StableContinuumTest : public PhotonSourceTest {};

TEST_F(StableContinuumTest, ANuclideWithoutAHalflifeHasNoActivityToEmitIt) {
    CIsotopeData& stable = addNuclide("Ru108", 0.0, 100.0);
    CDatabaseBuilder::setGammaContinuum(stable, {100.0, 200.0}, {1.0});
    age({{"Ru108", 1.0}});
    photons().setBinning(CPhotonComputer::BREM, std::vector<double>{0.0, 1000.0});
    photons().computeGammas(0);
    EXPECT_EQ(photons().getGammaContinuumIntensity(), 0.0);
    EXPECT_EQ(photons().getGammaContinuum().m_total, 0.0);
}

}  // namespace
}  // namespace ostrel

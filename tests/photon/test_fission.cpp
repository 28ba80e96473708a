// Spontaneous fission in the engines: products as branches of the aging, the prompt photon
// model, its continuum on the bremsstrahlung binning, and its share of the sampled photons.
#include <gtest/gtest.h>

#include <cmath>

#include "nuclide/emission_constants.h"
#include "photon/prompt_fission.h"
#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::Iso;
using testing_support::NextDeviate;
using testing_support::PhotonSourceTest;
using testing_support::ScriptDeviates;

constexpr double kLn2 = 0.693147180559945309;

// Cf-252 (T 1000 s here) decays by alpha to Cm-248 (0.9) and fissions (0.1) into Cs-137
// (stable here, yield 1.2) and Xe-140 (T 100 s, to stable Cs-140, yield 0.8): the yields add
// up to 2, more than the fission's share of decays, and stay as given.
class FissionTest : public PhotonSourceTest {
  protected:
    FissionTest() {
        CIsotopeData& cf = addNuclide("Cf252", 1000.0, 252.0);
        addMode(cf, "Cm248", 0.9);
        addNuclide("Cs137", 0.0, 137.0);
        CIsotopeData& xe = addNuclide("Xe140", 100.0, 140.0);
        addMode(xe, "Cs140", 1.0, {{1000.0, 0.5}});
        CDatabaseBuilder::setFission(cf, 0.1, 3.7676);
        CDatabaseBuilder::addFissionProduct(cf, Iso("Cs137"), 1.2);
        CDatabaseBuilder::addFissionProduct(cf, Iso("Xe140"), 0.8);
    }
};

TEST_F(FissionTest, ProductsGrowInAsBranchesOfBranchTimesYield) {
    const double years = 300.0 / CDecayComputer::m_secs_per_year;
    age({{"Cf252", 1.0}}, years);
    const double t = 300.0;
    const double lp = kLn2 / 1000.0;
    const double lx = kLn2 / 100.0;
    const double decayed = 1.0 - std::exp(-lp * t);
    EXPECT_NEAR(agedAmount("Cf252"), std::exp(-lp * t), 1e-15);
    EXPECT_NEAR(agedAmount("Cm248"), 0.9 * decayed, 1e-15);
    EXPECT_NEAR(agedAmount("Cs137"), 0.1 * 1.2 * decayed, 1e-15);
    const double xe = 0.1 * 0.8 * lp / (lx - lp) * (std::exp(-lp * t) - std::exp(-lx * t));
    EXPECT_NEAR(agedAmount("Xe140") / xe, 1.0, 1e-12);
    EXPECT_NEAR(agedAmount("Cs140"), 0.1 * 0.8 * decayed - xe, 1e-14);
    // Two atoms come out of each fission.
    double total = 0.0;
    for (const auto& entry : m_decay->getAgedMixture()) {
        total += entry.second;
    }
    EXPECT_NEAR(total, 1.0 + 0.1 * decayed, 1e-14);
    const CDecayComputer::DecayChains chains = m_decay->computeDecayChains(Iso("Cf252"));
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[1].back().m_isotope, Iso("Cs137"));
    EXPECT_EQ(chains[2].back().m_isotope, Iso("Cs140"));
}

TEST_F(FissionTest, ANuclideThatOnlyFissionsDecays) {
    CIsotopeData& fm = addNuclide("Fm258", 10.0, 258.0);
    CDatabaseBuilder::setFission(fm, 1.0, 4.0);
    CDatabaseBuilder::addFissionProduct(fm, Iso("Cs137"), 2.0);
    age({{"Fm258", 1.0}}, 10.0 / CDecayComputer::m_secs_per_year);
    EXPECT_NEAR(agedAmount("Fm258"), 0.5, 1e-15);
    EXPECT_NEAR(agedAmount("Cs137"), 1.0, 1e-15);
}

TEST_F(FissionTest, ProductLinesComeFromTheFissioningInput) {
    age({{"Cf252", 1.0}}, 300.0 / CDecayComputer::m_secs_per_year);
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    EXPECT_EQ(photons().beginGammas()->getParentDescription(), "[ Cf-252 ] Xe-140 -> Cs-140");
}

TEST(PromptFissionModel, Cf252HoldsBillnertsMultiplicityAndMeanEnergyAboveTheCut) {
    const SPromptFissionModel model = PromptFissionModel(98, 252, 3.7676);
    EXPECT_TRUE(model.m_measured);
    EXPECT_NEAR(model.photonsBetween(0.0, 20000.0), 8.30, 1e-9);
    EXPECT_EQ(model.photonsBetween(0.0, kPromptFissionCut), 0.0);
    double photons = 0.0;
    double energy = 0.0;
    for (double e = kPromptFissionCut; e < 20000.0; e += 1.0) {
        const double n = model.photonsBetween(e, e + 1.0);
        photons += n;
        energy += n * (e + 0.5);
    }
    EXPECT_NEAR(energy / photons, 800.0, 0.1);
}

// Valentine (2001): U-238 with nu-bar 2.0 gives 6.46 photons of 0.94 MeV, Pu-240 with 2.151
// 6.49 of 0.94 MeV (the check values of the nuclear data's notes).
TEST(PromptFissionModel, OtherNucleiFollowValentinesSystematics) {
    struct SCase {
        int z, a;
        double nubar, multiplicity, mean;
    };
    for (const SCase& c : {SCase{92, 238, 2.0, 6.46, 940.0}, SCase{94, 240, 2.151, 6.49, 940.0}}) {
        const SPromptFissionModel model = PromptFissionModel(c.z, c.a, c.nubar);
        EXPECT_FALSE(model.m_measured);
        EXPECT_NEAR(model.m_multiplicity, c.multiplicity, 0.01) << c.z << " " << c.a;
        EXPECT_NEAR(model.m_meanEnergy, c.mean, 5.0) << c.z << " " << c.a;
        EXPECT_NEAR(model.photonsBetween(0.0, 1e5), model.m_multiplicity, 1e-9);
    }
    EXPECT_EQ(PromptFissionModel(0, 0, 2.0).m_multiplicity, 0.0);
}

TEST_F(FissionTest, PromptPhotonsAreAContinuumOnTheBremBinningThatSamplingDraws) {
    age({{"Cf252", 1.0}}, 0.0);
    photons().setBinning(CPhotonComputer::BREM, {100.0, 1000.0, 10000.0});
    photons().computeGammas(0);
    // Per gram: 0.1 x ln 2 / 1000 s fissions per atom, Avogadro / 252 atoms per gram.
    const double fissions = 0.1 * kLn2 / 1000.0 * kAvogadro / 252.0;
    EXPECT_NEAR(photons().getFissionRate() / fissions, 1.0, 1e-12);
    EXPECT_NEAR(photons().getFissionNeutrons() / (3.7676 * fissions), 1.0, 1e-12);
    EXPECT_NEAR(photons().getPromptFissionIntensity() / (8.30 * fissions), 1.0, 1e-9);
    const CPhotonComputer::CBinnedData& prompt = photons().getPromptFission();
    ASSERT_EQ(prompt.m_values.size(), 3u);
    EXPECT_EQ(prompt.m_values[0], 0.0);
    const SPromptFissionModel model = PromptFissionModel(98, 252, 3.7676);
    EXPECT_NEAR(prompt.m_values[1] / (fissions * model.photonsBetween(100.0, 1000.0)), 1.0, 1e-12);
    EXPECT_NEAR(prompt.m_values[2] / (fissions * model.photonsBetween(1000.0, 10000.0)), 1.0,
                1e-12);
    // No lines at age 0 and no bremsstrahlung: every photon is a prompt one, uniform in its bin.
    ScriptDeviates({0.5, 0.999999, 0.5});
    const double energy = photons().getPhoton(&NextDeviate);
    EXPECT_GT(energy, 1000.0);
    EXPECT_LT(energy, 10000.0);
    EXPECT_NEAR(energy, 5500.0, 1e-6);
}

TEST_F(FissionTest, SamplingSharesTheDrawAmongLinesBremAndPromptPhotons) {
    age({{"Cf252", 1.0}}, 300.0 / CDecayComputer::m_secs_per_year);
    photons().setBinning(CPhotonComputer::BREM, {100.0, 1000.0, 10000.0});
    photons().computeGammas(0);
    const double lines = photons().getLineIntensity();
    const double prompt = photons().getPromptFission().m_total;
    ASSERT_GT(lines, 0.0);
    // u1 just below L / (L + P) draws the line, just above it a prompt photon.
    const double split = lines / (lines + prompt);
    ScriptDeviates({split * 0.999, 0.5});
    EXPECT_EQ(photons().getPhoton(&NextDeviate), 1000.0);
    ScriptDeviates({split * 1.001 + 1e-9, 0.0, 0.0});
    EXPECT_EQ(photons().getPhoton(&NextDeviate), 100.0);
}

}  // namespace
}  // namespace ostrel

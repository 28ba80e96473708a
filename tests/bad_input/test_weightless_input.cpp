// Gamma lines of inputs that weigh nothing or almost nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "decay/decay_computer.h"
#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"
#include "photon/photon_computer.h"

namespace ostrel {
namespace {

const std::string kMiniDir = OSTREL_FIXTURES_DIR "/mini";

class MiniLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        m_database = CDatabaseManager::getIsotopeDatabase(0, kMiniDir);
        ASSERT_NE(m_database, nullptr);
        m_decay.initialize(m_database);
    }
    void age(const CIsotope& isotope, double amount) {
        m_decay.addInputItem(isotope, amount);
        m_decay.normalizeInputUnits();
        m_decay.ageMixture(1.0);
    }

    const CIsotopeDatabase* m_database = nullptr;
    CDecayComputer m_decay;
};

TEST_F(MiniLibrary, LinesOfAnInputWithoutMassAreRefused) {
    age(CIsotope(55, 137), 0.0);
    CPhotonComputer photons(m_decay);
    EXPECT_THROW(photons.computeGammas(0), COstrelException);
    EXPECT_EQ(photons.getNGammas(), 0);
}

TEST_F(MiniLibrary, LinesOfATinyInputAreFinite) {
    // 1e-300 percent of Co-60: Avogadro over the mean mass alone would overflow.
    age(CIsotope(27, 60), 1e-302);
    CPhotonComputer photons(m_decay);
    photons.computeGammas(0);
    ASSERT_GT(photons.getNGammas(), 0);
    EXPECT_TRUE(std::isfinite(photons.getLineIntensity()));
    EXPECT_GT(photons.getLineIntensity(), 0.0);

    // Per gram, the intensity does not depend on how much material there is.
    CDecayComputer whole;
    whole.initialize(m_database);
    whole.addInputItem(CIsotope(27, 60), 1.0);
    whole.normalizeInputUnits();
    whole.ageMixture(1.0);
    CPhotonComputer reference(whole);
    reference.computeGammas(0);
    EXPECT_NEAR(photons.getLineIntensity() / reference.getLineIntensity(), 1.0, 1e-9);
}

TEST_F(MiniLibrary, LinesOfAHugeInputAreFinite) {
    // 1e302 percent: the emission per atom times Avogadro alone would overflow.
    age(CIsotope(27, 60), 1e300);
    CPhotonComputer photons(m_decay);
    photons.computeGammas(0);
    ASSERT_GT(photons.getNGammas(), 0);
    EXPECT_TRUE(std::isfinite(photons.getLineIntensity()));

    CDecayComputer whole;
    whole.initialize(m_database);
    whole.addInputItem(CIsotope(27, 60), 1.0);
    whole.normalizeInputUnits();
    whole.ageMixture(1.0);
    CPhotonComputer reference(whole);
    reference.computeGammas(0);
    EXPECT_NEAR(photons.getLineIntensity() / reference.getLineIntensity(), 1.0, 1e-9);
}

}  // namespace
}  // namespace ostrel

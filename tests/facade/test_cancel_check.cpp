// Tests of the cancel check on the bundled data: a check that says stop ends the aging or the
// line table with CCancelled and leaves no half result; a check that never says stop changes
// nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "decay/cancel_check.h"
#include "facade/ostrel.h"
#include "legacy/database_manager.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// Several actinide chains and fission products: a few hundred nuclides and lines, so that every
// loop asks the check more than once.
constexpr const char* kProblem = "U238 20 U235 20 Th232 20 Pu239 20 Cs137 10 Co60 10 Age 10";

bool RunProblem(COstrel& source, const std::string& text) {
    std::istringstream in(text);
    return source.loadConfig(in);
}

// A check that counts its asks and says stop from the ask numbered `stopAt` on (never for 0).
struct CountingCheck {
    std::size_t m_asks = 0;
    std::size_t m_stopAt = 0;

    CancelCheck check() {
        return [this] {
            ++m_asks;
            return m_stopAt != 0 && m_asks >= m_stopAt;
        };
    }
};

std::vector<double> Intensities(const CPhotonComputer& photons) {
    std::vector<double> values;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        values.push_back(line->getIntensity());
    }
    return values;
}

class CancelCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
        m_fresh.getDecayComputer().initialize(BundledDatabase());
        ASSERT_TRUE(RunProblem(m_fresh, kProblem));
        m_fresh.getPhotonComputer().computeGammas(0);
        m_source.getDecayComputer().initialize(BundledDatabase());
    }

    COstrel m_fresh;  // the problem run without a check
    COstrel m_source;
};

TEST_F(CancelCheckTest, ACheckThatNeverStopsIsAskedAndChangesNothing) {
    CountingCheck counting;
    m_source.getDecayComputer().setCancelCheck(counting.check());
    ASSERT_TRUE(RunProblem(m_source, kProblem));
    const std::size_t agingAsks = counting.m_asks;
    m_source.getPhotonComputer().computeGammas(0);
    EXPECT_GT(agingAsks, 1u);
    EXPECT_GT(counting.m_asks, agingAsks + 1);
    EXPECT_EQ(m_source.getDecayComputer().getAgedMixture(),
              m_fresh.getDecayComputer().getAgedMixture());
    EXPECT_EQ(Intensities(m_source.getPhotonComputer()), Intensities(m_fresh.getPhotonComputer()));
}

TEST_F(CancelCheckTest, AStoppedAgingLeavesNoAgedMixtureAndRunsAgainWhole) {
    CountingCheck counting{0, 2};
    m_source.getDecayComputer().setCancelCheck(counting.check());
    EXPECT_THROW(RunProblem(m_source, kProblem), CCancelled);
    EXPECT_TRUE(m_source.getDecayComputer().getAgedMixture().empty());
    m_source.getDecayComputer().setCancelCheck(nullptr);
    ASSERT_TRUE(RunProblem(m_source, kProblem));
    EXPECT_EQ(m_source.getDecayComputer().getAgedMixture(),
              m_fresh.getDecayComputer().getAgedMixture());
}

TEST_F(CancelCheckTest, AStoppedAgingOfABuiltPlanLeavesNoHalfAgedMixture) {
    // The same input at another age: the plan is kept, only its aging asks; the mixture of
    // the age before must not pass for this one's.
    CountingCheck counting;
    CDecayComputer& decay = m_source.getDecayComputer();
    decay.setCancelCheck(counting.check());
    ASSERT_TRUE(RunProblem(m_source, kProblem));
    const std::size_t firstAsks = counting.m_asks;
    decay.ageMixture(100.0);
    ASSERT_LT(counting.m_asks - firstAsks, firstAsks) << "the second aging rebuilt the plan";
    counting.m_stopAt = counting.m_asks + 2;
    EXPECT_THROW(decay.ageMixture(1000.0), CCancelled);
    EXPECT_TRUE(decay.getAgedMixture().empty());
}

TEST_F(CancelCheckTest, AStoppedLineTableLeavesNoLinesAndIsBuiltAgainWhole) {
    CountingCheck counting;
    m_source.getDecayComputer().setCancelCheck(counting.check());
    ASSERT_TRUE(RunProblem(m_source, kProblem));
    counting.m_stopAt = counting.m_asks + 2;  // inside the table's build
    EXPECT_THROW(m_source.getPhotonComputer().computeGammas(0), CCancelled);
    EXPECT_EQ(m_source.getPhotonComputer().getNGammas(), 0u);
    m_source.getDecayComputer().setCancelCheck(nullptr);
    m_source.getPhotonComputer().computeGammas(0);
    EXPECT_EQ(Intensities(m_source.getPhotonComputer()), Intensities(m_fresh.getPhotonComputer()));
}

}  // namespace
}  // namespace ostrel

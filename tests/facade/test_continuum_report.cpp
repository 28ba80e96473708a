// Tests of the report's line for the continuous gamma spectra, on the bundled data.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// Runs short problem texts on the bundled data and checks how the report states the continuous
// gamma emission. SetUp binds the database to m_source, and report() loads a text, computes the
// gammas and returns the report's lines. The tests then compare those lines with the totals that
// the photon computer of the same m_source gives, so those getters are read after report() has
// run.
class ContinuumReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
        m_source.getDecayComputer().initialize(BundledDatabase());
    }

    std::vector<std::string> report(const std::string& text) {
        std::istringstream in(text);
        EXPECT_TRUE(m_source.loadConfig(in)) << text;
        m_source.getPhotonComputer().computeGammas(0);
        std::vector<std::string> lines;
        m_source.getReport(lines);
        return lines;
    }

    // compare() looks at no more than the first start.size() characters, so a line shorter than
    // start is unequal and needs no length check.
    static bool holdsLineStarting(const std::vector<std::string>& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.compare(0, start.size(), start) == 0;
        });
    }

    COstrel m_source;
};

TEST_F(ContinuumReportTest, AnEmitterWithAContinuumGetsItsOwnTotalsLineBeforeTheTotal) {
    const std::vector<std::string> lines = report("Tc108 100 Age 0");
    const CPhotonComputer& photons = m_source.getPhotonComputer();
    std::ostringstream expected;
    // The energy is divided by 1000 to go from keV to MeV.
    expected << "Total Continuous Gamma Intensity: " << photons.getGammaContinuumIntensity()
             << " ph/s/gm, " << photons.getGammaContinuumEnergy() / 1000.0
             << " MeV/s/gm (continuous gamma spectra of the evaluation)\n";
    const auto found = std::find(lines.begin(), lines.end(), expected.str());
    ASSERT_NE(found, lines.end()) << expected.str();
    // Keeps the next line from dereferencing end() if the continuum line is the last one.
    ASSERT_NE(found + 1, lines.end());
    EXPECT_EQ((found + 1)->compare(0, 16, "Total Intensity:"), 0) << *(found + 1);
}

TEST_F(ContinuumReportTest, AMaterialWithoutOneHasNoSuchLine) {
    EXPECT_FALSE(holdsLineStarting(report("Cs137 100 Age 10"), "Total Continuous Gamma"));
    EXPECT_EQ(m_source.getPhotonComputer().getGammaContinuumIntensity(), 0.0);
}

}  // namespace
}  // namespace ostrel

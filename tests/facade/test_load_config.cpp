// Tests of running configuration texts through the facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "nuclide/ostrel_exception.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

constexpr double kSecondsPerYear = 3.1536e7;

class LoadConfigTest : public ::testing::Test {
  protected:
    LoadConfigTest() : m_database(MakeSourceDatabase()) {
        m_source.getDecayComputer().initialize(m_database.get());
    }

    bool run(const std::string& text) {
        std::istringstream in(text);
        return m_source.loadConfig(in);
    }

    double inputAmount(const char* name) const {
        const CIsotopeMixture& input = m_source.getDecayComputer().getInputMixture();
        const auto it = input.find(Nuclide(name));
        return it == input.end() ? -1.0 : it->second;
    }

    // Declared first: the database outlives the facade bound to it.
    std::unique_ptr<CIsotopeDatabase> m_database;
    COstrel m_source;
};

struct TextCase {
    const char* text;
    bool accepted;
};

class LoadConfigTextTest : public LoadConfigTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LoadConfigTextTest, AcceptsOrRefuses) {
    EXPECT_EQ(run(GetParam().text), GetParam().accepted) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoadConfigTextTest,
    ::testing::Values(
        TextCase{"U238 100 age 10", true}, TextCase{"u238 100 AGE 1", true},
        TextCase{"Cs-137 100 aGe 1", true}, TextCase{"U238 100 ages 1", false},
        TextCase{"brem On U238 100 age 1", true}, TextCase{"brem OFF U238 100 age 1", true},
        TextCase{"brem oN U238 100 age 1", false}, TextCase{"brem yes U238 100 age 1", false},
        TextCase{"range 100 50 U238 100 age 1", false}, TextCase{"range 0 0 U238 100 age 1", false},
        TextCase{"range 50 50 U238 100 age 1", true},
        TextCase{"range -10 100 U238 100 age 1", true}, TextCase{"range 10 U238 100 age 1", false},
        TextCase{"# sources\nU238 100 age 1", true}, TextCase{"U238#x 100 age 1", true},
        TextCase{"U238 100 # age 1", false}, TextCase{"U238 100", false}, TextCase{"", false},
        TextCase{"238 100 age 1", false}, TextCase{"Xx12 100 age 1", false}, TextCase{"age", false},
        // Shares and ages that are not finite, and negative shares, are refused; negative
        // ages decay-correct back in time and are kept.
        TextCase{"U238 nan age 1", false}, TextCase{"U238 inf age 1", false},
        TextCase{"U238 -50 age 1", false}, TextCase{"U238 1e999 age 1", false},
        TextCase{"U238 100 age nan", false}, TextCase{"U238 100 age -inf", false},
        TextCase{"U238 100 age 1e400", false}, TextCase{"U238 100 age -5", true},
        TextCase{"U238 -0 age 1", true}, TextCase{"range nan 100 U238 100 age 1", false},
        TextCase{"range 0 inf U238 100 age 1", false}));

TEST_F(LoadConfigTest, SharesArePercentAndTheAgeIsYears) {
    ASSERT_TRUE(run("Cs137 95.0% Co60 5 Age 10"));
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 0.95);
    EXPECT_DOUBLE_EQ(inputAmount("Co60"), 0.05);
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), 10.0 * kSecondsPerYear);
    EXPECT_FALSE(m_source.getDecayComputer().getAgedMixture().empty());
}

// An upper-case M right after the mass number is the isomer mark in a problem, like m; any
// other text after the mass number stays ignored.
TEST_F(LoadConfigTest, AnUpperCaseMAfterTheMassNumberNamesTheIsomer) {
    for (const char* text : {"PA234M 100 age 0", "Pa-234M 100 age 0", "pa234m 100 age 0"}) {
        m_source.getDecayComputer().clear();
        ASSERT_TRUE(run(text)) << text;
        EXPECT_DOUBLE_EQ(inputAmount("Pa234m"), 1.0) << text;
    }
    m_source.getDecayComputer().clear();
    ASSERT_TRUE(run("CS137X 100 age 0"));
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 1.0);
}

TEST_F(LoadConfigTest, LaterShareOfTheSameNuclideReplacesTheEarlier) {
    ASSERT_TRUE(run("U238 50 U-238 50 age 0"));
    EXPECT_DOUBLE_EQ(inputAmount("U238"), 0.5);
}

TEST_F(LoadConfigTest, HashGluedToANuclideWordIsIgnoredByTheNameParser) {
    ASSERT_TRUE(run("U238#x 100 age 1"));
    EXPECT_DOUBLE_EQ(inputAmount("U238"), 1.0);
}

TEST_F(LoadConfigTest, AnAgeThatIsNotANumberIsZero) {
    ASSERT_TRUE(run("Co60 100 age ten"));
    EXPECT_EQ(m_source.getDecayComputer().getAge(), 0.0);
    EXPECT_FALSE(m_source.getDecayComputer().getAgedMixture().empty());
}

TEST_F(LoadConfigTest, NegativeAgeIsKept) {
    ASSERT_TRUE(run("Co60 100 age -2"));
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), -2.0 * kSecondsPerYear);
}

TEST_F(LoadConfigTest, PhotonSettingsDefaultToBremOnAndNoRange) {
    ASSERT_TRUE(run("Co60 100 age 1"));
    double low = -1.0;
    double high = -1.0;
    m_source.getPhotonComputer().getLinesRange(low, high);
    EXPECT_TRUE(m_source.getPhotonComputer().sampleBrem());
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
}

TEST_F(LoadConfigTest, PhotonItemsReachThePhotonEngine) {
    ASSERT_TRUE(run("brem Off\nrange 50 2000\nCo60 100\nage 1"));
    double low = 0.0;
    double high = 0.0;
    m_source.getPhotonComputer().getLinesRange(low, high);
    EXPECT_FALSE(m_source.getPhotonComputer().sampleBrem());
    EXPECT_EQ(low, 50.0);
    EXPECT_EQ(high, 2000.0);
}

TEST_F(LoadConfigTest, ItemsBeforeAnErrorStayInEffect) {
    EXPECT_FALSE(run("brem off range 10 20 U238 100 bogus 5 age 1"));
    double low = 0.0;
    double high = 0.0;
    m_source.getPhotonComputer().getLinesRange(low, high);
    EXPECT_FALSE(m_source.getPhotonComputer().sampleBrem());
    EXPECT_EQ(high, 20.0);
    EXPECT_DOUBLE_EQ(inputAmount("U238"), 1.0);
    EXPECT_TRUE(m_source.getDecayComputer().getAgedMixture().empty());
}

TEST_F(LoadConfigTest, NothingAfterTheAgeNumberIsRead) {
    std::istringstream in("Co60 100 age 1 Cs137 100\nmore");
    ASSERT_TRUE(m_source.loadConfig(in));
    EXPECT_EQ(inputAmount("Cs137"), -1.0);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "Cs137 100");
}

TEST_F(LoadConfigTest, ARefusedShareAddsNothing) {
    EXPECT_FALSE(run("Co60 nan age 1"));
    EXPECT_TRUE(m_source.getDecayComputer().getInputMixture().empty());
}

// A problem the aging cannot run is refused like a malformed text, with the aging's reason.
TEST_F(LoadConfigTest, ANuclideWithoutDataIsRefusedWithItsReason) {
    EXPECT_FALSE(run("Xe135 100 age 1"));
    EXPECT_EQ(m_source.getConfigError(), "no data for Xe-135 in the loaded library");
}

TEST_F(LoadConfigTest, AgingWithoutADatabaseIsRefusedWithItsReason) {
    m_source.getDecayComputer().initialize(nullptr);
    EXPECT_FALSE(run("Co60 100 age 1"));
    EXPECT_EQ(m_source.getConfigError(), kNoDatabase);
}

TEST_F(LoadConfigTest, ProcessConfigInfoRunsTheStoredText) {
    EXPECT_FALSE(m_source.processConfigInfo());
    m_source.setConfigInfo("Cs137 100 age 2");
    EXPECT_EQ(m_source.getConfigInfo(), "Cs137 100 age 2");
    EXPECT_TRUE(m_source.processConfigInfo());
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 1.0);
}

TEST_F(LoadConfigTest, ASecondRunAddsToTheInputAndAgesAnew) {
    ASSERT_TRUE(run("Cs137 50 age 1"));
    ASSERT_TRUE(run("Co60 50 age 2"));
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 0.5);
    EXPECT_DOUBLE_EQ(inputAmount("Co60"), 0.5);
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), 2.0 * kSecondsPerYear);
}

// A second run ages a new mixture; the lines computed after it are that mixture's, not the
// table of the first run.
TEST_F(LoadConfigTest, ASecondRunRebuildsTheLineTable) {
    CPhotonComputer& photons = m_source.getPhotonComputer();
    ASSERT_TRUE(run("Cs137 100 age 1"));
    photons.computeGammas(0);
    const int cesiumLines = photons.getNGammas();
    const double cesiumIntensity = photons.getLineIntensity();
    m_source.getDecayComputer().clear();
    ASSERT_TRUE(run("Co60 100 age 1"));
    photons.computeGammas(0);
    std::vector<double> energies;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        energies.push_back(line->getEnergy());
    }
    EXPECT_NE(std::find(energies.begin(), energies.end(), 1332.492), energies.end());
    EXPECT_EQ(std::find(energies.begin(), energies.end(), 661.657), energies.end());
    EXPECT_NE(photons.getLineIntensity(), cesiumIntensity);

    // Both together, as the mixture accumulates: every line of each, each counted once.
    ASSERT_TRUE(run("Cs137 100 age 1"));
    photons.computeGammas(0);
    EXPECT_EQ(photons.getNGammas(), cesiumLines + static_cast<int>(energies.size()));
}

// The rebuild starts from empty spectra: the same problem run twice gives the same totals.
TEST_F(LoadConfigTest, ARebuiltTableCountsTheSpectrumOnce) {
    CPhotonComputer& photons = m_source.getPhotonComputer();
    photons.setBinning(CPhotonComputer::BREM, std::vector<double>{50.0, 100.0, 200.0, 400.0});
    ASSERT_TRUE(run("Co60 100 age 1"));
    photons.computeGammas(0);
    const double lines = photons.getLineIntensity();
    const double brem = photons.getBremIntensity();
    ASSERT_GT(brem, 0.0);
    ASSERT_TRUE(run("Co60 100 age 1"));
    photons.computeGammas(1);
    EXPECT_DOUBLE_EQ(photons.getLineIntensity(), lines);
    EXPECT_DOUBLE_EQ(photons.getBremIntensity(), brem);
}

}  // namespace
}  // namespace ostrel

// Tests of running configuration texts through the facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "nuclide/emission_constants.h"
#include "nuclide/ostrel_exception.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// Runs problem texts through COstrel::loadConfig and checks what is accepted, what a refusal says
// and what reaches the engines. The fixture gives each test a database of its own and a facade
// bound to it; run() loads a text, and the tests then read the decay computer, the photon computer
// or getConfigError. Accepted runs on one facade accumulate in its input mixture, so tests that
// need a fresh start call clear() on the decay computer, while a refused text has to leave all of
// that state alone. Line tables and spectra are read only after computeGammas.
class LoadConfigTest : public ::testing::Test {
  protected:
    // The decay computer gets a plain pointer, and m_database keeps the ownership.
    LoadConfigTest() : m_database(MakeSourceDatabase()) {
        m_source.getDecayComputer().initialize(m_database.get());
    }

    bool run(const std::string& text) {
        std::istringstream in(text);
        return m_source.loadConfig(in);
    }

    // Gives the nuclide's share as a fraction, 0.95 for 95 %, or -1 if the mixture does not hold
    // it. Negative shares are refused on reading, so -1 cannot be mistaken for an amount.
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

// The case as its test's name shows it.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << (c.accepted ? " accepted" : " refused");
}

// The fixture already derives from ::testing::Test, so the parameter is added through
// WithParamInterface. Each case gets a new facade, and no text sees the mixture of another.
class LoadConfigTextTest : public LoadConfigTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LoadConfigTextTest, AcceptsOrRefuses) {
    EXPECT_EQ(run(GetParam().text), GetParam().accepted) << '"' << GetParam().text << '"';
}

// Some cases turn on small details. Keywords are taken in any letter case, but the value of brem
// is not: "On" and "OFF" pass and "oN" does not. A range may have equal ends, as 50 50, or a
// negative low end, but not 0 0 or a high end below the low one. In "range 10 U238" the nuclide is
// read as the high end, and in "U238 100 # age 1" the comment hides the age.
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
        TextCase{"U238 -0 Co60 100 age 1", true}, TextCase{"range nan 100 U238 100 age 1", false},
        TextCase{"range 0 inf U238 100 age 1", false},
        // The age's line ends the problem: a comment may follow, and the lines after it are
        // the caller's (a program's deck dialogue).
        TextCase{"Co60 100 age 1 # one year", true}, TextCase{"Co60 100 age 1\nCs137 5", true},
        TextCase{"Co60 100 age 1\r\nCs137 5", true}, TextCase{"Co60 99.5% age 1", true}));

TEST_F(LoadConfigTest, SharesArePercentAndTheAgeIsYears) {
    // The percent sign may stand right after the number or be left out; 95.0% and 5 are read
    // alike, as 0.95 and 0.05.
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
        // Without clear() the isomer stored by the text before would still be in the mixture, and
        // a misread name could pass the check below.
        m_source.getDecayComputer().clear();
        ASSERT_TRUE(run(text)) << text;
        EXPECT_DOUBLE_EQ(inputAmount("Pa234m"), 1.0) << text;
    }
    m_source.getDecayComputer().clear();
    ASSERT_TRUE(run("CS137X 100 age 0"));
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 1.0);
}

// The facade's engines give the bare material's emission only: a body or distance is refused
// with the way to it, never dropped.
TEST_F(LoadConfigTest, ASourceBodyIsRefusedWithTheWayToIt) {
    for (const char* text : {"Co60 100 density 8 sphere 1 age 1", "Co60 100 distance 100 age 1"}) {
        EXPECT_FALSE(run(text)) << text;
        // The message has to name Compute, the call that takes a body or a distance.
        EXPECT_NE(m_source.getConfigError().find("Compute"), std::string::npos) << text;
        EXPECT_TRUE(m_source.getDecayComputer().getInputMixture().empty()) << text;
    }
}

TEST_F(LoadConfigTest, HashGluedToANuclideWordIsIgnoredByTheNameParser) {
    // getWord hands over "U238#x" as one word, because a hash starts a comment only at the start
    // of a word; the name parser then drops what follows the mass number.
    ASSERT_TRUE(run("U238#x 100 age 1"));
    EXPECT_DOUBLE_EQ(inputAmount("U238"), 1.0);
}

TEST_F(LoadConfigTest, NegativeAgeIsKept) {
    ASSERT_TRUE(run("Co60 100 age -2"));
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), -2.0 * kSecondsPerYear);
}

TEST_F(LoadConfigTest, PhotonSettingsDefaultToBremOnAndNoRange) {
    ASSERT_TRUE(run("Co60 100 age 1"));
    // Both start at -1 so that the zeros below are known to have been written by getLinesRange.
    // Two zeros stand for no range.
    double low = -1.0;
    double high = -1.0;
    m_source.getPhotonComputer().getLinesRange(low, high);
    EXPECT_TRUE(m_source.getPhotonComputer().sampleBrem());
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 0.0);
}

TEST_F(LoadConfigTest, PhotonItemsReachThePhotonEngine) {
    // The items stand on separate lines, and a line end before the age counts as any other blank.
    ASSERT_TRUE(run("brem Off\nrange 50 2000\nCo60 100\nage 1"));
    double low = 0.0;
    double high = 0.0;
    m_source.getPhotonComputer().getLinesRange(low, high);
    EXPECT_FALSE(m_source.getPhotonComputer().sampleBrem());
    EXPECT_EQ(low, 50.0);
    EXPECT_EQ(high, 2000.0);
}

// The lines after the age's are left in the stream for the caller.
TEST_F(LoadConfigTest, TheLinesAfterTheAgesLineAreLeftUnread) {
    std::istringstream in("Co60 100 age 1 # one year\nCs137 100\nmore");
    ASSERT_TRUE(m_source.loadConfig(in));
    EXPECT_EQ(inputAmount("Cs137"), -1.0);
    std::string rest;
    std::getline(in, rest);
    // The comment after the age is read together with its line end, so the caller's next getline
    // gets the whole following line and not what is left of the age's.
    EXPECT_EQ(rest, "Cs137 100");
}

// A text held whole (processConfigInfo, as the Python module runs one) is the problem alone.
TEST_F(LoadConfigTest, AWholeTextRefusesWordsOnTheLinesAfterTheAge) {
    m_source.setConfigInfo("Co60 100 age 1\n# the end\nCs137 100\n");
    EXPECT_FALSE(m_source.processConfigInfo());
    EXPECT_EQ(m_source.getConfigError(),
              "'Cs137' on a line after the age '1': the age ends the problem");
    EXPECT_TRUE(m_source.getDecayComputer().getInputMixture().empty());
    // Comments and empty lines may still follow the age; only a word there is refused.
    m_source.setConfigInfo("Co60 100 age 36 h\n# the end\n\n");
    EXPECT_TRUE(m_source.processConfigInfo()) << m_source.getConfigError();
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), 36.0 * 3600.0);
}

struct SeparatedUnitCase {
    const char* text;
    // The age expected from the decay computer, which holds seconds whatever unit the text used.
    double seconds;
};

// The case as its test's name shows it.
void PrintTo(const SeparatedUnitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class AgeUnitAfterBlanks : public LoadConfigTest,
                           public ::testing::WithParamInterface<SeparatedUnitCase> {};

// A time unit separated from its number by blanks is that unit, as when written right after it.
TEST_P(AgeUnitAfterBlanks, IsReadAsTheUnit) {
    ASSERT_TRUE(run(GetParam().text)) << m_source.getConfigError();
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), GetParam().seconds) << GetParam().text;
    // The age is also kept as it was written, beside its value in seconds.
    ASSERT_TRUE(m_source.getAgeAsGiven().has_value());
}

// 36 h is 36 * 3600 = 129600 s, 8.02 d is 8.02 * 86400 = 692928 s and 90 min is 5400 s. The unit
// may be in upper case, and several blanks or a tab may precede it. As after a bare number, a
// comment or further lines may follow.
INSTANTIATE_TEST_SUITE_P(
    Texts, AgeUnitAfterBlanks,
    ::testing::Values(SeparatedUnitCase{"Co60 100 Age 36 h", 129600.0},
                      SeparatedUnitCase{"Co60 100 Age 8.02 d", 692928.0},
                      SeparatedUnitCase{"Co60 100 Age 8.02\tD # days", 692928.0},
                      SeparatedUnitCase{"Co60 100 Age 90  min\nCs137 5", 5400.0},
                      SeparatedUnitCase{"Co60 100 Age 2 y", 2.0 * kSecondsPerYear}));

struct RefusalCase {
    const char* text;
    const char* message;  // the start of getConfigError
};

// The case as its test's name shows it.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class ProblemTextRefusals : public LoadConfigTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProblemTextRefusals, NameTheWordAndAddNothing) {
    EXPECT_FALSE(run(GetParam().text)) << GetParam().text;
    const std::string expected = GetParam().message;
    // Only the start is compared, so a case can give as much of a long message as it needs, or
    // stop after the first digits of a computed number.
    EXPECT_EQ(m_source.getConfigError().substr(0, expected.size()), expected) << GetParam().text;
    EXPECT_TRUE(m_source.getDecayComputer().getInputMixture().empty()) << GetParam().text;
}

// An age takes one unit, either joined to the number or after it, so the "d" in "36h d" is one
// word too many. Shares are summed before they are judged: 60 + 60 = 120 %, and 1e-312 + 1.6e-311
// = 1.7e-311 %, which lies below the smallest normal double, 2.22507e-308. A mass of 1e308 g is
// itself a valid number, but Co-60 has about 4.18e13 Bq/g, which takes its activity past the
// largest double. The other way round, 1e-300 Bq of Co-60 fixes a mass of about 2.388e-314 g, too
// small again.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProblemTextRefusals,
    ::testing::Values(
        // Words after the age.
        RefusalCase{"Cs137 100 Age 10 Co60 5",
                    "'Co60' after the age '10': the age ends the problem, and only its time unit "
                    "(s, min, h, d or y) may follow its number"},
        RefusalCase{"Co60 100 Age 1 mass 5", "'mass' after the age '1': the age ends"},
        RefusalCase{"Co60 100 Age 36 hours", "'hours' after the age '36': the age ends"},
        RefusalCase{"Co60 100 Age 36 h h", "'h' after the age '36 h': the age ends"},
        RefusalCase{"Co60 100 Age 36h d", "'d' after the age '36h': the age ends"},
        // Repeats.
        RefusalCase{"units Bq Co60 1 Co60 2 age 1",
                    "Co-60 is named twice ('Co60' and 'Co60'): give each nuclide once"},
        RefusalCase{"U238 50 U-238 50 age 0",
                    "U-238 is named twice ('U238' and 'U-238'): give each nuclide once"},
        RefusalCase{"units Bq Co60 3.7e10 units Ci Cs137 1 age 1",
                    "a second 'units' item: each is given once in a problem"},
        RefusalCase{"units Bq Co60 1 units Bq Cs137 1 age 1", "a second 'units' item"},
        RefusalCase{"mass 5 Co60 100 mass 6 age 1", "a second 'mass' item"},
        RefusalCase{"brem off Co60 100 brem on age 1", "a second 'brem' item"},
        RefusalCase{"range 1 5 Co60 100 range 1 9 age 1", "a second 'range' item"},
        // Totals.
        RefusalCase{"Co60 60 Cs137 60 age 1", "the shares total 120 %, more than 100 %"},
        RefusalCase{"Co60 0 age 1", "the shares total 0 %: the problem holds no material"},
        RefusalCase{"Co60 1e-310 age 1", "the shares total 1e-310 %, too small to count with"},
        RefusalCase{"units weight Co60 1e-312 Cs137 1.6e-311 age 1",
                    "the shares total 1.7e-311 %, too small to count with"},
        // Numbers.
        RefusalCase{"Cs137 abc age 1", "the share 'abc' of Cs-137 is not a number"},
        RefusalCase{"Cs137 abc Co60 100 age 1", "the share 'abc' of Cs-137 is not a number"},
        RefusalCase{"Cs137 5abc Co60 95 age 1", "the share '5abc' of Cs-137 is not a number"},
        RefusalCase{"Cs137 0x10 age 1", "the share '0x10' of Cs-137 is not a number"},
        RefusalCase{"Co60 100 Age 0x10d",
                    "unknown time unit 'x10d' in the age '0x10d' (s, min, h, d or y)"},
        RefusalCase{"Co60 100 Age ten", "the age 'ten' is not a number"},
        RefusalCase{"Co60 100 Age inf", "the age 'inf' is not a finite number"},
        RefusalCase{"range abc 100 Co60 100 age 1",
                    "the low end of the line range 'abc' is not a number"},
        // Masses and the absolute quantities they give.
        RefusalCase{"Co60 100 mass 1e308 age 1", "the activity before aging of the mass, 4.18"},
        RefusalCase{"Co60 100 mass 1e-320 age 1",
                    "the mass '1e-320' is too small to count with (below 2.22507e-308 g)"},
        RefusalCase{"units Bq Co60 1e-300 age 1", "the mass the activities fix, 2.388"}));

// A refused text, and one whose aging fails, leave the engines as the run before left them:
// the next accepted problem holds nothing of it.
class ARefusedText : public LoadConfigTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ARefusedText, ChangesNothing) {
    CPhotonComputer& photons = m_source.getPhotonComputer();
    // None of these settings is a default, so a refused text that sets brem, the range or the age
    // would show in the checks below.
    ASSERT_TRUE(run("Cs137 40 brem off range 10 2000 age 2"));
    // Copies and not references, since they have to keep the state from before the refused text.
    const CIsotopeMixture input = m_source.getDecayComputer().getInputMixture();
    const CIsotopeMixture aged = m_source.getDecayComputer().getAgedMixture();
    try {
        EXPECT_FALSE(run(GetParam())) << GetParam();
    } catch (int) {
        // A nuclide without data ends the aging with the integer exception.
    }
    const CDecayComputer& decay = m_source.getDecayComputer();
    EXPECT_EQ(decay.getInputMixture(), input) << GetParam();
    EXPECT_EQ(decay.getAgedMixture(), aged) << GetParam();
    EXPECT_DOUBLE_EQ(decay.getAge(), 2.0 * kSecondsPerYear) << GetParam();
    // Two of the texts give a mass, and neither may leave it behind.
    EXPECT_FALSE(decay.hasInputMass());
    double low = 0.0;
    double high = 0.0;
    photons.getLinesRange(low, high);
    EXPECT_FALSE(photons.sampleBrem());
    EXPECT_EQ(low, 10.0);
    EXPECT_EQ(high, 2000.0);

    // The 40 % of Cs-137 from the first run are still there, and 60 % of Co-60 fill the mixture to
    // 100 %. Had a refused text left its Co-60, Xe-135 or U-238 behind, the shares or the size of
    // two would not fit.
    ASSERT_TRUE(run("Co60 60 age 1")) << m_source.getConfigError();
    EXPECT_DOUBLE_EQ(inputAmount("Cs137"), 0.4);
    EXPECT_DOUBLE_EQ(inputAmount("Co60"), 0.6);
    EXPECT_EQ(inputAmount("U238"), -1.0);
    EXPECT_EQ(decay.getInputMixture().size(), 2u);
}

// The texts fail at different points: at an unknown nuclide, at words after the age, at a repeated
// nuclide, at a total of 50 + 70 = 120 %, at an activity too large for a double, at a nuclide
// without data, at an age that is not finite, and at a text that ends before its age. Each names
// Co-60 with a good share before that, so there is something that could be left behind.
INSTANTIATE_TEST_SUITE_P(Texts, ARefusedText,
                         ::testing::Values("Co60 50 Xx12 50 Age 1", "Co60 50 U238 5 Age 1 mass 5",
                                           "brem on range 1 5 Co60 50 Co60 1 age 1",
                                           "Co60 50 Cs137 70 age 1", "Co60 50 mass 1e308 age 1",
                                           "Co60 50 Xe135 10 age 1", "Co60 50 U238 10 age 1e400",
                                           "Co60 50 U238 10"));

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
    // Takes away the database that the fixture bound. The text itself is well formed, so the
    // refusal comes from the aging.
    m_source.getDecayComputer().initialize(nullptr);
    EXPECT_FALSE(run("Co60 100 age 1"));
    EXPECT_EQ(m_source.getConfigError(), kNoDatabase);
}

TEST_F(LoadConfigTest, ProcessConfigInfoRunsTheStoredText) {
    // No text has been stored yet, so there is no problem to run.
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
    // Shares add up from run to run, but the age does not: the second run's 2 years replace the
    // first run's 1, and the whole mixture is aged by them.
    EXPECT_DOUBLE_EQ(m_source.getDecayComputer().getAge(), 2.0 * kSecondsPerYear);
}

// A second run ages a new mixture; the lines computed after it are that mixture's, not the
// table of the first run.
TEST_F(LoadConfigTest, ASecondRunRebuildsTheLineTable) {
    CPhotonComputer& photons = m_source.getPhotonComputer();
    ASSERT_TRUE(run("Cs137 100 age 1"));
    photons.computeGammas(0);
    // Count and intensity are kept as plain values, because the runs below rebuild the table they
    // come from.
    const int cesiumLines = photons.getNGammas();
    const double cesiumIntensity = photons.getLineIntensity();
    // Drops the caesium, so that a caesium line found further down could only come from the old
    // table.
    m_source.getDecayComputer().clear();
    ASSERT_TRUE(run("Co60 50 age 1"));
    photons.computeGammas(0);
    std::vector<double> energies;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        energies.push_back(line->getEnergy());
    }
    // 1332.492 keV belongs to Co-60 and 661.657 keV to the decay of Cs-137. The energies are
    // looked up as exact doubles, so they must be written as the data give them.
    EXPECT_NE(std::find(energies.begin(), energies.end(), 1332.492), energies.end());
    EXPECT_EQ(std::find(energies.begin(), energies.end(), 661.657), energies.end());
    EXPECT_NE(photons.getLineIntensity(), cesiumIntensity);

    // Both together, as the mixture accumulates: every line of each, each counted once.
    ASSERT_TRUE(run("Cs137 50 age 1"));
    photons.computeGammas(0);
    // A share scales the intensity of a nuclide's lines and not their number, so the count taken
    // with 100 % of Cs-137 still holds for 50 %.
    EXPECT_EQ(photons.getNGammas(), cesiumLines + static_cast<int>(energies.size()));
}

// The rebuild starts from empty spectra: the same problem run twice gives the same totals.
TEST_F(LoadConfigTest, ARebuiltTableCountsTheSpectrumOnce) {
    CPhotonComputer& photons = m_source.getPhotonComputer();
    // The binning is set before the first run; four edges make three bins from 50 to 400 keV for
    // the bremsstrahlung.
    photons.setBinning(CPhotonComputer::BREM, std::vector<double>{50.0, 100.0, 200.0, 400.0});
    ASSERT_TRUE(run("Co60 100 age 1"));
    photons.computeGammas(0);
    const double lines = photons.getLineIntensity();
    const double brem = photons.getBremIntensity();
    // With no bremsstrahlung at all, the last comparison would hold as 0 = 0 and show nothing.
    ASSERT_GT(brem, 0.0);
    // The mixture is not cleared in between: naming Co-60 again with 100 % leaves the problem the
    // same, so totals that grew would mean the old spectrum was still in them.
    ASSERT_TRUE(run("Co60 100 age 1"));
    photons.computeGammas(1);
    EXPECT_DOUBLE_EQ(photons.getLineIntensity(), lines);
    EXPECT_DOUBLE_EQ(photons.getBremIntensity(), brem);
}

}  // namespace
}  // namespace ostrel

// Tests of the user's own quantities on the bundled data: weight percent, activities, a mass,
// time units on the age, the activities of the aged mixture and the refusals that name a word.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "legacy/database_manager.h"
#include "nuclide/emission_constants.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

CIsotope Named(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// The expected numbers below were worked out by hand from the bundled data's AME2020 masses
// (U-235 235.043928117 u, U-238 238.050786936 u, Co-60 59.933815536 u, Cs-137 136.907089296 u)
// and ENDF/B-VIII.1 half-lives (Co-60 1.663442e8 s, Cs-137 9.492526e8 s), with Avogadro's
// number as the photon source uses it (kAvogadro).
class Quantities : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_database = CDatabaseManager::getIsotopeDatabase(0, OSTREL_SOURCE_DIR "/data");
    }
    void SetUp() override {
        if (s_database == nullptr) {
            GTEST_SKIP() << "no bundled data directory at " << OSTREL_SOURCE_DIR "/data";
        }
        m_source.getDecayComputer().initialize(s_database);
    }

    bool run(const std::string& text) {
        std::istringstream in(text);
        return m_source.loadConfig(in);
    }
    double input(const char* name) const {
        const CIsotopeMixture& mixture = m_source.getDecayComputer().getInputMixture();
        const auto found = mixture.find(Named(name));
        return found == mixture.end() ? -1.0 : found->second;
    }
    const CDecayComputer& decay() const { return m_source.getDecayComputer(); }
    std::string report() const { return m_source.getReport(""); }

    static const CIsotopeDatabase* s_database;
    COstrel m_source;
};

const CIsotopeDatabase* Quantities::s_database = nullptr;

struct WeightCase {
    const char* text;
    double u235;  // atom fractions
    double u238;
};

// The case as its test's name shows it.
void PrintTo(const WeightCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class WeightPercent : public Quantities, public ::testing::WithParamInterface<WeightCase> {};

// x = W (w/M) / sum(w/M): the atom fractions keep the total of the weight percent, so an
// incomplete mixture still meets the 99.9 % check as given.
TEST_P(WeightPercent, BecomesAtomFractionsFromTheAtomicMasses) {
    ASSERT_TRUE(run(GetParam().text)) << m_source.getConfigError();
    EXPECT_NEAR(input("U235"), GetParam().u235, 1e-12);
    EXPECT_NEAR(input("U238"), GetParam().u238, 1e-12);
    EXPECT_EQ(decay().getInputUnits(), CDecayComputer::ATOM_FRACTIONS);
    EXPECT_FALSE(decay().hasInputMass());
}

INSTANTIATE_TEST_SUITE_P(Uranium, WeightPercent,
                         ::testing::Values(WeightCase{"units weight U235 5 U238 95 age 0",
                                                      0.050607267316759214, 0.9493927326832408},
                                           WeightCase{"U235 0.72 U238 99.28 UNITS Weight age 0",
                                                      0.007291436220326974, 0.992708563779673},
                                           WeightCase{"units weight U235 50 U238 50 age 0",
                                                      0.5031778613492471, 0.49682213865075286},
                                           WeightCase{"units weight U235 20 U238 60 age 0",
                                                      0.20191279540814483, 0.5980872045918553}));

struct ActivityCase {
    const char* text;
};

// The case as its test's name shows it.
void PrintTo(const ActivityCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class Activities : public Quantities, public ::testing::WithParamInterface<ActivityCase> {};

// N = A / lambda; x = N / sum N; mass = sum N M / N_A. 3.7e10 Bq of Co-60 with 2e6 Bq of Cs-137,
// in becquerels and in curies.
TEST_P(Activities, BecomeAtomFractionsAndAMass) {
    ASSERT_TRUE(run(GetParam().text)) << m_source.getConfigError();
    EXPECT_NEAR(input("Co60"), 0.9996916325983918, 1e-12);
    EXPECT_NEAR(input("Cs137"), 0.00030836740160828627, 1e-15);
    ASSERT_TRUE(decay().hasInputMass());
    EXPECT_NEAR(decay().getInputMass(), 0.0008841967113153458, 1e-15);
    // At age 0 the activities come back as given.
    EXPECT_NEAR(decay().getAbsoluteActivity(Named("Co60")), 3.7e10, 1.0);
    EXPECT_NEAR(decay().getAbsoluteActivity(Named("Cs137")), 2e6, 1e-3);
    EXPECT_NEAR(decay().getTotalAbsoluteActivity(), 3.7002e10, 1.0);
}

INSTANTIATE_TEST_SUITE_P(CobaltAndCaesium, Activities,
                         ::testing::Values(ActivityCase{"units Bq Co60 3.7e10 Cs137 2e6 age 0"},
                                           ActivityCase{"Co60 3.7e10 Cs137 2e6 units bq age 0"},
                                           ActivityCase{"units Ci Co60 1 Cs137 5.4054054054054e-5 "
                                                        "age 0"}));

// The input activities are those of the shares as given, whatever the age; the aged ones have
// decayed (Co-60, 5.2710 years of 365 days: half of it is left after one half-life).
TEST_F(Quantities, InputActivitiesAreTheGivenOnesAndTheFacadeKeepsWhatTheTextSaid) {
    ASSERT_TRUE(run("units Bq Co60 3.7e10 Cs137 2e6 age 1.663442e8s"));
    const double grams = decay().getInputMass();
    const std::map<CIsotope, double> input = decay().getInputActivities();
    ASSERT_EQ(input.size(), decay().getInputMixture().size());
    EXPECT_NEAR(input.at(Named("Co60")) * grams, 3.7e10, 1.0);
    EXPECT_NEAR(input.at(Named("Cs137")) * grams, 2e6, 1e-3);
    EXPECT_NEAR(decay().getAbsoluteActivity(Named("Co60")), 1.85e10, 2e4);  // 7-digit half-life
    EXPECT_EQ(m_source.getGivenUnits(), CDecayComputer::BECQUERELS);
    EXPECT_EQ(decay().getInputUnits(), CDecayComputer::ATOM_FRACTIONS);
    ASSERT_TRUE(m_source.getAgeAsGiven().has_value());
    EXPECT_EQ(m_source.getAgeAsGiven()->m_value, 1.663442e8);
    EXPECT_EQ(m_source.getAgeAsGiven()->m_unit, "s");

    // A text without these words, and a refused text, leave none of them behind.
    m_source.getDecayComputer().clear();
    ASSERT_TRUE(run("Co60 100 age 1"));
    EXPECT_EQ(m_source.getGivenUnits(), CDecayComputer::ATOM_FRACTIONS);
    EXPECT_FALSE(m_source.getAgeAsGiven().has_value());
    ASSERT_TRUE(run("units Ci Co60 1 age 3d"));
    EXPECT_FALSE(run("units Bq Co60 1 mass 5 age 3h"));  // refused once the age is read
    EXPECT_EQ(m_source.getGivenUnits(), CDecayComputer::ATOM_FRACTIONS);
    EXPECT_FALSE(m_source.getAgeAsGiven().has_value());
}

TEST_F(Quantities, ActivityPerGramIsLambdaTimesAvogadroOverTheMass) {
    ASSERT_TRUE(run("Co60 100 age 0"));
    EXPECT_NEAR(decay().getActivity(Named("Co60")) / 41875377450655.51, 1.0, 1e-12);
    EXPECT_EQ(decay().getActivity(Named("Ni60")), 0.0);  // stable
    EXPECT_EQ(decay().getTotalActivity(), decay().getActivity(Named("Co60")));
    EXPECT_EQ(decay().getActivities().size(), decay().getAgedMixture().size());
    EXPECT_THROW(decay().getTotalAbsoluteActivity(), COstrelException);  // no mass
}

// A mass multiplies every per-gram total, and the report lists it after the per-gram totals.
TEST_F(Quantities, AMassScalesEveryAbsoluteTotal) {
    ASSERT_TRUE(run("Co60 100 mass 250 age 1"));
    CPhotonComputer& photons = m_source.getPhotonComputer();
    photons.computeGammas(0);
    EXPECT_EQ(decay().getInputMass(), 250.0);
    EXPECT_DOUBLE_EQ(decay().getTotalAbsoluteActivity(), 250.0 * decay().getTotalActivity());
    std::ostringstream expected;
    expected << "Total Intensity: " << photons.getTotalIntensity() << " ph/s/gm\n"
             << "Mass: 250 g\n"
             << "Gamma Line Emission of the Mass: " << photons.getLineIntensity() * 250.0
             << " ph/s\n"
             << "Bremsstrahlung Emission of the Mass: " << photons.getBremIntensity() * 250.0
             << " ph/s\n"
             << "Total Emission of the Mass: " << photons.getTotalIntensity() * 250.0 << " ph/s\n"
             << "Total Activity: " << decay().getTotalActivity() << " Bq/gm\n"
             << "Total Activity of the Mass: " << decay().getTotalAbsoluteActivity() << " Bq\n";
    const CDecayPower power = decay().getDecayPower();
    expected << "Decay Power (from the " << kDecayPowerNote << ")\n"
             << "Alpha and Heavy Particle Power: " << power.m_heavyParticles << " W/gm\n"
             << "Electron and Light Particle Power: " << power.m_lightParticles << " W/gm\n"
             << "Photon Power: " << power.m_electromagnetic << " W/gm\n"
             << "Total Decay Power: " << power.total() << " W/gm\n"
             << "Total Decay Power of the Mass: " << power.total() * 250.0 << " W\n";
    EXPECT_DOUBLE_EQ(decay().getAbsoluteDecayPower().total(), 250.0 * power.total());
    const std::string text = report();
    ASSERT_GE(text.size(), expected.str().size());
    EXPECT_EQ(text.substr(text.size() - expected.str().size()), expected.str());
}

TEST_F(Quantities, WithoutAMassTheReportEndsWithThePerGramTotal) {
    ASSERT_TRUE(run("Co60 100 age 1"));
    EXPECT_EQ(report().find("Mass"), std::string::npos);
    EXPECT_EQ(report().find("Age as given"), std::string::npos);
    EXPECT_FALSE(m_source.quantitiesGiven());
}

struct AgeCase {
    const char* word;
    double seconds;
    const char* asGiven;  // the report's "Age as given" value; empty for none
};

// The case as its test's name shows it.
void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.word);
}

class AgeUnits : public Quantities, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AgeUnits, AreSecondsMinutesHoursDaysOrYears) {
    ASSERT_TRUE(run(std::string("Co60 100 age ") + GetParam().word)) << m_source.getConfigError();
    EXPECT_NEAR(decay().getAge(), GetParam().seconds, GetParam().seconds * 1e-14);
    const std::string asGiven = GetParam().asGiven;
    if (asGiven.empty()) {
        EXPECT_EQ(report().find("Age as given"), std::string::npos);
        EXPECT_FALSE(m_source.quantitiesGiven());
    } else {
        EXPECT_NE(report().find("\nAge as given: " + asGiven + "\n"), std::string::npos);
        EXPECT_TRUE(m_source.quantitiesGiven());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, AgeUnits,
    ::testing::Values(AgeCase{"8.02d", 692928.0, "8.02 d"}, AgeCase{"8.02D", 692928.0, "8.02 d"},
                      AgeCase{"36h", 129600.0, "36 h"}, AgeCase{"90min", 5400.0, "90 min"},
                      AgeCase{"90MIN", 5400.0, "90 min"}, AgeCase{"1e-6s", 1e-6, "1e-06 s"},
                      AgeCase{"2.5y", 2.5 * kSecondsPerYear, "2.5 y"},
                      AgeCase{"2.5", 2.5 * kSecondsPerYear, ""},
                      AgeCase{"36 h", 129600.0, "36 h"}));

struct RefusalCase {
    const char* text;
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class Refusals : public Quantities, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NameTheWordAndTheReason) {
    EXPECT_FALSE(run(GetParam().text));
    EXPECT_EQ(m_source.getConfigError(), GetParam().message) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Refusals,
    ::testing::Values(
        RefusalCase{"Xx12 100 age 1", "unknown nuclide 'Xx12'"},
        RefusalCase{"Co60 nan age 1", "the share 'nan' of Co-60 is not a finite number"},
        RefusalCase{"Co60 1e999 age 1", "the share '1e999' of Co-60 is not a finite number"},
        RefusalCase{"Co60 -5 age 1", "the share '-5' of Co-60 is negative"},
        RefusalCase{"units grams Co60 100 age 1",
                    "unknown unit 'grams' after 'units' (atom, weight, Bq or Ci)"},
        RefusalCase{"Co60 100 age 36hours",
                    "unknown time unit 'hours' in the age '36hours' (s, min, h, d or y)"},
        RefusalCase{"units weight Fe99 100 age 1", "no data for Fe-99 in the loaded library"},
        RefusalCase{"units Bq Co59 100 age 1", "Co-59 is stable: it has no activity to give in Bq"},
        RefusalCase{"units Ci Co60 1 Ni60 1 age 1",
                    "Ni-60 is stable: it has no activity to give in Ci"},
        RefusalCase{"units Bq mass 5 Co60 1 age 1",
                    "a mass cannot be given with activities (units Bq): the activities fix the "
                    "mass"},
        RefusalCase{"mass 0 Co60 100 age 1", "the mass '0' is not a positive number of grams"},
        RefusalCase{"mass 5kg Co60 100 age 1", "the mass '5kg' is not a positive number of grams"},
        RefusalCase{"mass inf Co60 100 age 1", "the mass 'inf' is not a positive number of grams"},
        RefusalCase{"Co60 100 age 9.9e300", "the age '9.9e300' is not a finite number of seconds"},
        RefusalCase{"brem maybe Co60 100 age 1", "unknown switch 'maybe' after 'brem' (on or off)"},
        RefusalCase{"range 500 100 Co60 100 age 1",
                    "the line range 500 to 100 keV is refused: its bounds must be finite, the "
                    "upper above 0 and not below the lower"},
        RefusalCase{"Fe99 100 age 1", "no data for Fe-99 in the loaded library"}));

TEST_F(Quantities, AMassInGramsMayCarryItsUnit) {
    ASSERT_TRUE(run("mass 5g Co60 100 age 1"));
    EXPECT_EQ(decay().getInputMass(), 5.0);
}

// With atom percent the aging itself meets the missing record, as before; the reason is kept.
TEST_F(Quantities, ANuclideWithoutDataIsNamed) {
    EXPECT_FALSE(run("Fe99 100 age 1"));
    EXPECT_EQ(m_source.getConfigError(), "no data for Fe-99 in the loaded library");
}

// A unit applies to the whole input mixture, which a second text adds to: a text in other
// units than atoms cannot add to an earlier text's atom fractions.
TEST_F(Quantities, UnitsCannotReinterpretAnEarlierText) {
    ASSERT_TRUE(run("Co60 50 age 1"));
    EXPECT_FALSE(run("units weight Cs137 50 age 1"));
    EXPECT_EQ(m_source.getConfigError(),
              "units weight apply to a whole mixture, but Co-60 comes from an earlier "
              "configuration");
}

TEST_F(Quantities, AnUnknownUnitsCodeIsRefusedAndTheInputKept) {
    CDecayComputer engine;
    engine.initialize(s_database);
    engine.addInputItem(Named("Co60"), 1.0);
    engine.setInputUnits(7);
    EXPECT_THROW(engine.normalizeInputUnits(), COstrelException);
    engine.setInputUnits(CDecayComputer::BECQUERELS);
    engine.addInputItem(Named("Co59"), 1.0);
    EXPECT_THROW(engine.normalizeInputUnits(), COstrelException);  // stable as an activity
    EXPECT_EQ(engine.getInputMixture().at(Named("Co60")), 1.0);
    EXPECT_FALSE(engine.hasInputMass());
    EXPECT_EQ(engine.getInputUnits(), CDecayComputer::BECQUERELS);
}

}  // namespace
}  // namespace ostrel

// Decay power in the bundled data: each plutonium isotope and Am-241 against a hand computation
// from its own data file and against the specific powers of calorimetric assay, and an aged
// mixture against the sum over its nuclides.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "legacy/database_manager.h"
#include "legacy/record_cache.h"
#include "nuclide/database_builder.h"
#include "nuclide/emission_constants.h"

namespace ostrel {
namespace {

const std::string kBundledData = OSTREL_SOURCE_DIR "/data";

constexpr double kMilliwatt = 1e-3;

CIsotope Nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// Half-life, atomic mass and the sum of the mean decay energies, read back from the text of
// ID.GAM (lines 2 to 4) without the library's reader.
struct SFileValues {
    double halflife = 0.0;
    double mass = 0.0;
    double energy = 0.0;  // eV per decay
};

SFileValues ReadFileValues(const std::string& id) {
    std::ifstream in(kBundledData + "/" + id + ".GAM");
    std::string title, nameLine, halflifeLine, energyLine;
    std::getline(in, title);
    std::getline(in, nameLine);
    std::getline(in, halflifeLine);
    std::getline(in, energyLine);
    SFileValues values;
    values.mass = std::stod(nameLine.substr(nameLine.find("(u):") + 4));
    values.halflife = std::stod(halflifeLine.substr(halflifeLine.find(':') + 1));
    std::istringstream energies(energyLine.substr(energyLine.find(':') + 1));
    double energy = 0.0;
    while (energies >> energy) {
        values.energy += energy;
    }
    return values;
}

struct SSpecificPower {
    const char* nuclide;
    const char* id;
    double milliwattsPerGram;  // ANSI N15.22
    double tolerance;          // relative
};

// The case as its test's name shows it.
void PrintTo(const SSpecificPower& c, std::ostream* os) {
    *os << c.nuclide;
}

// ANSI N15.22, "Plutonium-Bearing Solids: Calibration Techniques for Calorimetric Assay",
// specific powers (mW/g). The evaluation (ENDF/B-VIII.1) reproduces each within 1 % but
// Pu-241: its mean energy per decay, 5.232 keV of electrons plus 0.122 keV of the 2.45e-5 alpha
// branch, is 3.4 % below the 5.55 keV that 3.412 mW/g takes at the evaluation's half-life of
// 14.29 years.
const SSpecificPower kSpecificPowers[] = {
    {"Pu238", "PU238", 567.57, 0.01}, {"Pu239", "PU239", 1.9288, 0.01},
    {"Pu240", "PU240", 7.0824, 0.01}, {"Pu241", "PU241", 3.412, 0.036},
    {"Pu242", "PU242", 0.1159, 0.01}, {"Am241", "AM241", 114.20, 0.01},
};

class BundledDecayPower : public ::testing::TestWithParam<SSpecificPower> {
  protected:
    void SetUp() override {
        const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, kBundledData);
        ASSERT_NE(database, nullptr) << "no database from " << kBundledData;
        m_decay.initialize(database);
    }

    CDecayComputer m_decay;
};

TEST_P(BundledDecayPower, PureNuclideAtAgeZeroMatchesItsFileAndTheCalorimetricValue) {
    const SSpecificPower& row = GetParam();
    m_decay.addInputItem(Nuclide(row.nuclide), 1.0);
    m_decay.ageMixture(0.0);
    const SFileValues file = ReadFileValues(row.id);
    ASSERT_GT(file.energy, 0.0) << row.id << ".GAM has no mean energy line";
    const double byHand = std::log(2.0) / file.halflife * kAvogadro / file.mass * file.energy *
                          kJoulesPerElectronvolt;
    const CDecayPower power = m_decay.getDecayPower();
    EXPECT_NEAR(power.total() / byHand, 1.0, 1e-9);
    const double ratio = power.total() / kMilliwatt / row.milliwattsPerGram;
    RecordProperty("ratio_to_ANSI_N15_22", std::to_string(ratio));
    EXPECT_NEAR(ratio, 1.0, row.tolerance)
        << row.nuclide << ": " << power.total() / kMilliwatt << " mW/g";
    EXPECT_TRUE(m_decay.getNuclidesWithoutDecayEnergies().empty());
    EXPECT_TRUE(DecayPowerUnavailableReason(m_decay).empty());
}

INSTANTIATE_TEST_SUITE_P(Ansi, BundledDecayPower, ::testing::ValuesIn(kSpecificPowers),
                         [](const ::testing::TestParamInfo<SSpecificPower>& info) {
                             return std::string(info.param.id);
                         });

TEST_F(BundledDecayPower, AgedMixtureIsTheSumOverItsAgedNuclides) {
    // Reactor-grade plutonium with americium, 20 years: Am-241 and U-237 grow in.
    const std::pair<const char*, double> shares[] = {{"Pu238", 0.02}, {"Pu239", 0.55},
                                                     {"Pu240", 0.25}, {"Pu241", 0.1},
                                                     {"Pu242", 0.06}, {"Am241", 0.02}};
    for (const auto& [name, share] : shares) {
        m_decay.addInputItem(Nuclide(name), share);
    }
    m_decay.ageMixture(20.0);
    CDecayPower sum;
    int counted = 0;
    for (const auto& [nuclide, activity] : m_decay.getActivities()) {
        const CIsotopeData* data = m_decay.getIsotopeData(nuclide);
        ASSERT_NE(data, nullptr);
        if (!(activity > 0.0)) {
            continue;
        }
        ASSERT_TRUE(data->hasMeanDecayEnergies()) << nuclide.toString();
        const SMeanDecayEnergies& e = data->getMeanDecayEnergies();
        sum.m_heavyParticles += activity * e.heavyParticles * kJoulesPerElectronvolt;
        sum.m_lightParticles += activity * e.lightParticles * kJoulesPerElectronvolt;
        sum.m_electromagnetic += activity * e.electromagnetic * kJoulesPerElectronvolt;
        ++counted;
    }
    EXPECT_GT(counted, 6);  // daughters too
    const CDecayPower power = m_decay.getDecayPower();
    EXPECT_NEAR(power.m_heavyParticles / sum.m_heavyParticles, 1.0, 1e-12);
    EXPECT_NEAR(power.m_lightParticles / sum.m_lightParticles, 1.0, 1e-12);
    EXPECT_NEAR(power.m_electromagnetic / sum.m_electromagnetic, 1.0, 1e-12);
    EXPECT_NEAR(power.total() / (sum.total()), 1.0, 1e-12);
    EXPECT_EQ(static_cast<int>(m_decay.getDecayPowers().size()), counted);
}

// A directory written before the mean energies were kept (the e2e fixtures) loads as it always
// did; the power is not given, and the nuclides without energies are named.
TEST(DecayPowerWithoutMeanEnergies, IsNotAvailableAndNamesTheNuclides) {
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, OSTREL_SOURCE_DIR "/tests/e2e/fixtures/data");
    ASSERT_NE(database, nullptr);
    CDecayComputer decay;
    decay.initialize(database);
    decay.addInputItem(Nuclide("Pu238"), 1.0);
    decay.ageMixture(0.0);
    EXPECT_GT(decay.getTotalActivity(), 0.0);
    EXPECT_FALSE(decay.getIsotopeData(Nuclide("Pu238"))->hasMeanDecayEnergies());
    EXPECT_TRUE(decay.getDecayPowers().empty());
    EXPECT_EQ(decay.getNuclidesWithoutDecayEnergies(), std::vector<CIsotope>{Nuclide("Pu238")});
    EXPECT_EQ(DecayPowerUnavailableReason(decay),
              "the data directory gives no mean decay energies for Pu-238");
}

std::string OneRecord(const SMeanDecayEnergies& energies) {
    CIsotopeDatabase database;
    CIsotopeData& record = *database.accessIsotopeData(Nuclide("Pu238"));
    CDatabaseBuilder::setIsotope(record, Nuclide("Pu238"));
    CDatabaseBuilder::setHalflife(record, 2.767602e9);
    CDatabaseBuilder::setAtomicMass(record, 238.049558175);
    CDatabaseBuilder::setMeanDecayEnergies(record, energies);
    return EncodeRecords(database);
}

bool Decodes(const std::string& records, CIsotopeDatabase& read) {
    const std::string text = RecordCacheText(7, records);
    return DecodeRecordCache(text, 7, read, [](const CIsotope&) { return true; });
}

TEST(DecayPowerRecordCache, KeepsTheMeanEnergiesAndRefusesNegativeOrNonFiniteOnes) {
    CIsotopeDatabase read;
    ASSERT_TRUE(Decodes(OneRecord({9434.047, 1860.19, 5578593.0}), read));
    const CIsotopeData* record = read.getIsotopeData(Nuclide("Pu238"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->hasMeanDecayEnergies());
    EXPECT_EQ(record->getMeanDecayEnergies().lightParticles, 9434.047);
    EXPECT_EQ(record->getMeanDecayEnergies().electromagnetic, 1860.19);
    EXPECT_EQ(record->getMeanDecayEnergies().heavyParticles, 5578593.0);
    for (const SMeanDecayEnergies& bad :
         {SMeanDecayEnergies{-1.0, 0.0, 0.0}, SMeanDecayEnergies{0.0, NAN, 0.0},
          SMeanDecayEnergies{0.0, 0.0, INFINITY}}) {
        CIsotopeDatabase refused;
        EXPECT_FALSE(Decodes(OneRecord(bad), refused));
    }
    CIsotopeDatabase without;
    CIsotopeDatabase plain;
    CIsotopeData& bare = *plain.accessIsotopeData(Nuclide("Cs137"));
    CDatabaseBuilder::setIsotope(bare, Nuclide("Cs137"));
    ASSERT_TRUE(Decodes(EncodeRecords(plain), without));
    EXPECT_FALSE(without.getIsotopeData(Nuclide("Cs137"))->hasMeanDecayEnergies());
}

}  // namespace
}  // namespace ostrel

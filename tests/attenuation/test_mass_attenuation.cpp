// mu/rho of elements and materials from the bundled attenuation tables: the NIST check values,
// the mixture rule, absorption edges, a problem's own nuclide masses, and refused input.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "attenuation/attenuation_data.h"
#include "attenuation_test_support.h"
#include "legacy/database_manager.h"

namespace ostrel {
namespace {

// NIST XCOM check values (J.H. Hubbell and S.M. Seltzer, NISTIR 5632), total with coherent
// scattering, cm2/g.
struct SCheckValue {
    // A name NamedMaterial accepts, either a common name such as "lead" or a symbol such as "Fe".
    // It also becomes part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* material;
    double energyKeV;
    double muRho;
};

// The case as its test's name shows it.
void PrintTo(const SCheckValue& c, std::ostream* os) {
    *os << c.material << " at " << c.energyKeV << " keV";
}

class NistCheckValue : public ::testing::TestWithParam<SCheckValue> {};

TEST_P(NistCheckValue, WithinOnePercent) {
    const SCheckValue& check = GetParam();
    const CAttenuationData& data = BundledAttenuation();
    // Fatal on purpose: without tables the lookup below would throw, and the message about the
    // directory explains more than that exception.
    ASSERT_TRUE(data.hasTables()) << "no attenuation tables in " << kBundledDataDir;
    const double muRho = data.massAttenuation(NamedMaterial(data, check.material), check.energyKeV);
    // Dividing by the check value makes the tolerance relative, so 0.01 means one percent for
    // lead's 5.549 at 100 keV as well as for its 0.04606 at 2000 keV.
    EXPECT_NEAR(muRho / check.muRho, 1.0, 0.01) << check.material << " at " << check.energyKeV;
}

INSTANTIATE_TEST_SUITE_P(
    Nist, NistCheckValue,
    ::testing::Values(SCheckValue{"lead", 100.0, 5.549}, SCheckValue{"lead", 500.0, 0.1614},
                      SCheckValue{"lead", 1000.0, 0.07102}, SCheckValue{"lead", 2000.0, 0.04606},
                      SCheckValue{"Fe", 100.0, 0.3717}, SCheckValue{"Fe", 1000.0, 0.05995},
                      SCheckValue{"water", 100.0, 0.1707}, SCheckValue{"water", 1000.0, 0.07072},
                      SCheckValue{"air", 1000.0, 0.06358}),
    [](const ::testing::TestParamInfo<SCheckValue>& info) {
        // Gives names such as lead_100keV. The cast drops the fraction of the energy, so two cases
        // of one material need different whole keV: 100.0 and 100.5 would both be lead_100keV, and
        // GoogleTest rejects duplicate names.
        return std::string(info.param.material) + "_" +
               std::to_string(static_cast<int>(info.param.energyKeV)) + "keV";
    });

TEST(MixtureRule, ACompoundIsTheMassFractionSumOfItsElements) {
    const CAttenuationData& data = BundledAttenuation();
    const SMaterialComposition water = NamedMaterial(data, "water");
    for (const double energy : {15.0, 59.5, 661.657, 1332.492, 5000.0}) {
        // The weights are the mass fractions of hydrogen and oxygen, 0.111894 + 0.888106 = 1. With
        // a tolerance of 1e-12 the named material must hold these same six-digit fractions;
        // refining them in the material table means changing them here too.
        const double sum = 0.111894 * data.elementMassAttenuation(1, energy) +
                           0.888106 * data.elementMassAttenuation(8, energy);
        EXPECT_NEAR(data.massAttenuation(water, energy) / sum, 1.0, 1e-12) << energy << " keV";
    }
}

TEST(AbsorptionEdge, LeadStepsAtItsKEdge) {
    const CAttenuationData& data = BundledAttenuation();
    // The two energies bracket lead's K edge near 88.0 keV. Above it the K-shell electrons can be
    // ejected as well, so the attenuation jumps although the energy rises by only 0.2 keV.
    const double below = data.elementMassAttenuation(82, 87.9);
    const double above = data.elementMassAttenuation(82, 88.1);
    EXPECT_GT(above / below, 4.0);
    // Interpolated within a segment, never across the edge: just below stays near the value
    // further below.
    EXPECT_NEAR(data.elementMassAttenuation(82, 87.0) / below, 1.0, 0.05);
}

// A problem's plutonium-239 metal takes its atoms per gram from Pu-239's own mass, not the
// element's mean mass in the evaluation (244.06): 2 % more attenuation.
TEST(ProblemMaterial, TakesTheNuclidesOwnMasses) {
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, kBundledDataDir.c_str());
    ASSERT_NE(database, nullptr) << "no bundled data at " << kBundledDataDir;
    CIsotopeMixture mixture;
    mixture.setDatabase(database);
    CIsotope pu239;
    pu239.fromString("Pu239");
    // Amounts in the mixture count atoms, so 1.0 is pure Pu-239.
    mixture[pu239] = 1.0;
    const CAttenuationData& data = BundledAttenuation();
    const SMaterialComposition metal = MaterialOfMixture(mixture, "Pu-239 metal");
    const double own = data.massAttenuation(metal, 413.7);
    const double element = data.elementMassAttenuation(94, 413.7);
    const double mass = database->getIsotopeData(pu239)->getAtomicMass();
    // Both values use the same cross section per atom and differ only in the mass it is divided
    // by. That cross section cancels in the ratio, leaving the element's mean mass over the
    // nuclide's own.
    EXPECT_NEAR(own / element, data.atomicWeight(94) / mass, 1e-12);
    EXPECT_NEAR(data.atomicWeight(94), 244.06, 0.01);
    // With a mass near 239.05 for Pu-239 the ratio is 244.06 / 239.05, about 1.021, so it just
    // clears this bound; equal masses would give 1.
    EXPECT_GT(own / element, 1.02);
}

// Unlike the pure metal above, this mixture shows whether atom shares are turned into mass
// correctly when the atoms differ greatly in weight.
TEST(ProblemMaterial, WeighsEachElementByItsMass) {
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, kBundledDataDir.c_str());
    ASSERT_NE(database, nullptr);
    CIsotopeMixture mixture;  // UO2 of U-238 by atoms: one uranium, two oxygen
    mixture.setDatabase(database);
    CIsotope u238;
    CIsotope o16;
    u238.fromString("U238");
    o16.fromString("O16");
    mixture[u238] = 1.0 / 3.0;
    mixture[o16] = 2.0 / 3.0;
    const double mu = database->getIsotopeData(u238)->getAtomicMass();
    const double mo = database->getIsotopeData(o16)->getAtomicMass();
    const CAttenuationData& data = BundledAttenuation();
    // Worked for one formula unit: barns of one uranium and two oxygen atoms, converted to cm2,
    // times Avogadro's number over the mass of that unit in g/mol. The mixture holds thirds of
    // these counts, and the common factor 1/3 cancels between the cross sections and the mass.
    const double expected = (data.crossSection(92, 185.7) + 2.0 * data.crossSection(8, 185.7)) *
                            kCm2PerBarn * kAvogadroExact / (mu + 2.0 * mo);
    EXPECT_NEAR(data.massAttenuation(MaterialOfMixture(mixture, "UO2"), 185.7) / expected, 1.0,
                1e-12);
}

TEST(NamedMaterials, EveryTableEntryLoadsAndHasADensity) {
    const CAttenuationData& data = BundledAttenuation();
    for (const std::string& name : NamedMaterialNames()) {
        EXPECT_GT(data.massAttenuation(NamedMaterial(data, name), 1000.0), 0.0) << name;
        EXPECT_GT(NamedMaterialDensity(name), 0.0) << name;
    }
    // The symbol and the common name must lead to the same density.
    EXPECT_DOUBLE_EQ(NamedMaterialDensity("Pb"), NamedMaterialDensity("lead"));
}

// Refused input names the value.
void ExpectRefusal(const std::function<void()>& call, const std::string& words) {
    // Only CAttenuationError is caught. An exception of another type leaves the helper and fails
    // the test through GoogleTest, so the type of the refusal is checked too.
    try {
        call();
        ADD_FAILURE() << "no exception; expected one naming " << words;
    } catch (const CAttenuationError& error) {
        // A substring search, so the message may say more around the expected words.
        EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
    }
}

TEST(AttenuationRefusal, NamesTheBadValue) {
    const CAttenuationData& data = BundledAttenuation();
    ExpectRefusal([&] { NamedMaterial(data, "unobtainium"); }, "unknown material 'unobtainium'");
    ExpectRefusal([&] { NamedMaterialDensity("kryptonite"); }, "unknown material 'kryptonite'");
    // Xenon is refused with other words than an unknown name: the name is recognized, and only the
    // density is lacking.
    ExpectRefusal([&] { NamedMaterialDensity("Xe"); }, "'Xe' has no nominal density");
    ExpectRefusal(
        [&] {
            // The fractions add up to 0.5, a positive total, so a check of the sum for being
            // positive would let them pass; the negative one has to be found by itself.
            MaterialByMassFractions(data, "mix", {{26, -0.5}, {6, 1.0}});
        },
        "mass fraction -0.5 of Fe");
    ExpectRefusal([&] { data.crossSection(82, -1.0); }, "photon energy -1 keV");
    // A default-constructed object holds no tables. The element is asked for by atomic number, and
    // the refusal names it by symbol.
    ExpectRefusal([&] { CAttenuationData().crossSection(82, 100.0); },
                  "no attenuation table of element Pb");
}

TEST(AttenuationData, ADirectoryWithoutTablesLoadsEmpty) {
    // The process number keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() /
                                        ("ostrel-atten-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    const CAttenuationData data = CAttenuationData::Load(empty.string());
    // Removed before the expectation, which needs only the loaded object.
    std::filesystem::remove_all(empty);
    EXPECT_FALSE(data.hasTables());
}

}  // namespace
}  // namespace ostrel

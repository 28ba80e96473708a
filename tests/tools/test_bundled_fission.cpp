// Spontaneous fission in the bundled data: fissions, neutrons, prompt photons and products of
// Cf-252 and Cm-244 against values worked out by hand from the data files and the yields.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "decay/decay_computer.h"
#include "endf_yield_reader.h"
#include "legacy/database_manager.h"
#include "nuclide/emission_constants.h"
#include "photon/photon_computer.h"

namespace ostrel {
namespace {

const std::string kBundledData = OSTREL_SOURCE_DIR "/data";
const std::string kSpontaneousYields =
    OSTREL_SHARED_DIR "/nuclear-data/endfb-viii.1-sfy/sfy-098_Cf_252.endf";

constexpr double kMicrogram = 1e-6;

// From data/CF252.GAM and data/CF252.SFY: half-life, atomic mass, fission branch, nu-bar.
constexpr double kCf252Halflife = 8.346807e7;  // s
constexpr double kCf252Mass = 252.081626507;
constexpr double kCf252Branch = 0.03092;
constexpr double kCf252Nubar = 3.7676;
// From data/CM244.GAM and data/CM244.SFY.
constexpr double kCm244Halflife = 5.715081e8;
constexpr double kCm244Mass = 244.062750622;
constexpr double kCm244Branch = 1.38e-6;
constexpr double kCm244Nubar = 2.6875;

CIsotope Nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

class BundledFission : public ::testing::Test {
  protected:
    void SetUp() override {
        const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, kBundledData);
        ASSERT_NE(database, nullptr) << "no database from " << kBundledData;
        m_decay.initialize(database);
    }

    // One nuclide alone, aged, with its lines and the default bremsstrahlung binning (50 keV
    // steps to 6.55 MeV) that the library's default source uses.
    void run(const char* nuclide, double years) {
        m_decay.addInputItem(Nuclide(nuclide), 1.0);
        m_decay.ageMixture(years);
        std::vector<double> edges;
        for (int i = 0; i < 131; ++i) {
            edges.push_back(50.0 + 50.0 * i);
        }
        m_photons.setBinning(CPhotonComputer::BREM, edges);
        m_photons.computeGammas(0);
    }

    double aged(const char* nuclide) const {
        const auto found = m_decay.getAgedMixture().find(Nuclide(nuclide));
        return found == m_decay.getAgedMixture().end() ? 0.0 : found->second;
    }

    CDecayComputer m_decay;
    CPhotonComputer m_photons{m_decay};
};

TEST_F(BundledFission, Cf252AtAgeZeroGivesTheKnownFissionsNeutronsAndPromptPhotons) {
    run("Cf252", 0.0);
    // ln 2 / T x branch x Avogadro / M: 6.135e11 fissions per second per gram.
    const double fissions = std::log(2.0) / kCf252Halflife * kCf252Branch * kAvogadro / kCf252Mass;
    EXPECT_NEAR(m_photons.getFissionRate() * kMicrogram, 6.14e5, 0.01e5);
    EXPECT_NEAR(m_photons.getFissionRate() / fissions, 1.0, 1e-12);
    EXPECT_NEAR(m_photons.getFissionNeutrons() * kMicrogram, 2.31e6, 0.01e6);
    EXPECT_NEAR(m_photons.getFissionNeutrons() / (kCf252Nubar * fissions), 1.0, 1e-12);
    // Billnert et al. (2013): 8.30 photons per fission above 0.1 MeV.
    EXPECT_NEAR(m_photons.getPromptFissionIntensity() / (8.30 * fissions), 1.0, 1e-9);
    // The binned continuum holds what the model puts below 6.55 MeV: nearly all of it.
    const double binned = m_photons.getPromptFission().m_total;
    EXPECT_GT(binned, 0.995 * m_photons.getPromptFissionIntensity());
    EXPECT_LE(binned, m_photons.getPromptFissionIntensity() * (1.0 + 1e-12));
    EXPECT_NEAR(m_photons.getTotalIntensity(),
                m_photons.getLineIntensity() + m_photons.getBremIntensity() +
                    m_photons.getPromptFissionIntensity(),
                1e-6 * m_photons.getTotalIntensity());
}

TEST_F(BundledFission, Cm244PromptPhotonsFollowValentinesMultiplicity) {
    run("Cm244", 0.0);
    // Valentine (2001) with Z 96, A 244 and nu-bar 2.6875: total energy
    // (2.51 - 1.13e-5 x 96^2 x sqrt(244)) x 2.6875 + 4.0 = 6.3738 MeV, mean energy
    // -1.33 + 119.6 x 96^(1/3) / 244 = 0.91440 MeV: 6.9705 photons per fission.
    const double total = (2.51 - 1.13e-5 * 96.0 * 96.0 * std::sqrt(244.0)) * kCm244Nubar + 4.0;
    const double mean = -1.33 + 119.6 * std::cbrt(96.0) / 244.0;
    EXPECT_NEAR(total / mean, 6.9705, 1e-4);
    const double fissions = std::log(2.0) / kCm244Halflife * kCm244Branch * kAvogadro / kCm244Mass;
    EXPECT_NEAR(m_photons.getFissionRate() / 4.13e6, 1.0, 0.01);  // per gram
    EXPECT_NEAR(m_photons.getFissionRate() / fissions, 1.0, 1e-12);
    EXPECT_NEAR(m_photons.getPromptFissionIntensity() / (total / mean * fissions), 1.0, 1e-9);
}

// Atoms of a product per input atom after t, fed by the fissions of a parent at rate
// lambda_c x branch x CY and decaying at lambda_p (its short-lived precursors, which the
// cumulative yield counts, lived seconds to minutes): the two-member Bateman solution.
double FedAmount(double cumulative, double parentRate, double branch, double productRate,
                 double t) {
    return cumulative * branch * parentRate *
           (std::exp(-parentRate * t) - std::exp(-productRate * t)) / (productRate - parentRate);
}

TEST_F(BundledFission, Cf252AgedOneYearHoldsTheProductsItsCumulativeYieldsPredict) {
    ASSERT_TRUE(std::filesystem::exists(kSpontaneousYields))
        << "the fission yields are not at " << kSpontaneousYields
        << " (configure with -DOSTREL_SHARED_DIR=<the shared data directory>)";
    const convert::SEndfYieldFile yields = convert::ReadEndfYieldFile(kSpontaneousYields);
    ASSERT_FALSE(yields.cumulative.empty());
    auto cumulative = [&](int za) {
        double sum = 0.0;
        for (const convert::SEndfYield& y : yields.cumulative.front().products) {
            sum += y.za == za && y.state == 0 ? y.yield : 0.0;
        }
        return sum;
    };
    run("Cf252", 1.0);
    const double t = kSecondsPerYear;
    const double parentRate = std::log(2.0) / kCf252Halflife;
    struct SCase {
        const char* name;
        int za;
    };
    for (const SCase& c : {SCase{"Cs137", 55137}, SCase{"Zr95", 40095}, SCase{"Ba140", 56140}}) {
        const CIsotopeData* record = m_decay.getIsotopeData(Nuclide(c.name));
        ASSERT_NE(record, nullptr) << c.name;
        const double expected =
            FedAmount(cumulative(c.za), parentRate, kCf252Branch, record->getDecayRate(), t);
        EXPECT_GT(expected, 0.0) << c.name;
        EXPECT_NEAR(aged(c.name) / expected, 1.0, 0.02) << c.name;
    }
}

// Ba-137m of Cf-252 aged 3 days, per input atom: made directly (its independent yield, MT 454)
// and by Cs-137 (its cumulative yield, MT 459, the precursors lasting minutes), which decays to
// it with branch 0.9469945 (dec-055_Cs_137.endf); T 153.12 s (dec-056_Ba_137m1.endf). Each
// source c e^(-mu t) adds c (e^(-mu t) - e^(-lambda t)) / (lambda - mu) atoms: the Bateman
// solution of the chain Cf-252 -> Cs-137 -> Ba-137m with the direct feed.
TEST_F(BundledFission, Ba137mOfCf252AgedThreeDaysIsFedByItsOwnAndItsParentsYields) {
    ASSERT_TRUE(std::filesystem::exists(kSpontaneousYields))
        << "the fission yields are needed: " << kSpontaneousYields;
    const convert::SEndfYieldFile yields = convert::ReadEndfYieldFile(kSpontaneousYields);
    ASSERT_FALSE(yields.cumulative.empty());
    const auto yieldOf = [](const convert::SEndfYieldSet& set, int za, int state) {
        double sum = 0.0;
        for (const convert::SEndfYield& y : set.products) {
            sum += y.za == za && y.state == state ? y.yield : 0.0;
        }
        return sum;
    };
    const double direct = yieldOf(yields.independent.front(), 56137, 1);
    const double viaCaesium = yieldOf(yields.cumulative.front(), 55137, 0);
    ASSERT_GT(direct, 0.0);
    const double t = 3.0 * 86400.0;
    const double fission = std::log(2.0) / kCf252Halflife;  // per atom, times the branch below
    const double caesium = std::log(2.0) / 949252600.0;
    const double isomer = std::log(2.0) / 153.12;
    const double toIsomer = 0.9469945;
    const double feed = fission * kCf252Branch;
    // Cs-137 feeds Ba-137m at toIsomer x lambda_Cs x N_Cs, N_Cs = CY feed (e^(-f t) -
    // e^(-c t)) / (c - f): two exponentials.
    const double perCaesium = toIsomer * caesium * viaCaesium * feed / (caesium - fission);
    const auto fed = [&](double c, double mu) {
        return c * (std::exp(-mu * t) - std::exp(-isomer * t)) / (isomer - mu);
    };
    const double atoms = fed(direct * feed + perCaesium, fission) + fed(-perCaesium, caesium);
    run("Cf252", 3.0 / 365.0);
    EXPECT_NEAR(aged("Ba137m") / atoms, 1.0, 0.01);
    // At this age the direct production makes about half of it: leaving out the products below
    // 1e-5 per fission (Ba-137m's is 9.1e-6) would halve the 661.7 keV line.
    const double caesiumAtoms =
        viaCaesium * feed * (std::exp(-fission * t) - std::exp(-caesium * t)) / (caesium - fission);
    const double directShare =
        direct * feed * std::exp(-fission * t) /
        (direct * feed * std::exp(-fission * t) + toIsomer * caesium * caesiumAtoms);
    EXPECT_GT(directShare, 0.4);
    EXPECT_LT(directShare, 0.6);
}

TEST_F(BundledFission, ProductLinesNameTheirFissioningOrigin) {
    run("Cf252", 1.0);
    struct SLine {
        double energy;
        const char* origin;
    };
    const SLine lines[] = {{661.657, "[ Cf-252 ] Ba-137m -> Ba-137"},
                           {756.725, "[ Cf-252 ] Zr-95 -> Nb-95"},
                           {724.192, "[ Cf-252 ] Zr-95 -> Nb-95"},
                           {537.261, "[ Cf-252 ] Ba-140 -> La-140"},
                           {1596.21, "[ Cf-252 ] La-140 -> Ce-140"}};
    for (const SLine& expected : lines) {
        bool found = false;
        for (auto line = m_photons.beginGammas(); line != m_photons.endGammas(); ++line) {
            if (std::fabs(line->getEnergy() - expected.energy) < 0.05 &&
                line->getParentDescription().find(expected.origin) == 0) {
                found = line->getIntensity() > 0.0;
            }
        }
        EXPECT_TRUE(found) << expected.energy << " keV from " << expected.origin;
    }
}

TEST_F(BundledFission, YieldsArePerFissionAndNeverRescaled) {
    const CIsotopeData* cf252 = m_decay.getIsotopeData(Nuclide("Cf252"));
    ASSERT_NE(cf252, nullptr);
    ASSERT_TRUE(cf252->fissions());
    EXPECT_DOUBLE_EQ(cf252->getFissionBranch(), kCf252Branch);
    EXPECT_DOUBLE_EQ(cf252->getNeutronsPerFission(), kCf252Nubar);
    double sum = 0.0;
    for (auto p = cf252->fissionProductsBegin(); p != cf252->fissionProductsEnd(); ++p) {
        sum += p->getBranchFraction();
        EXPECT_NEAR(PathBranchFraction(*cf252, *p), kCf252Branch * p->getBranchFraction(), 1e-18);
    }
    EXPECT_NEAR(sum, 2.0, 0.002);
    // The alpha decay keeps the evaluation's 0.96908 beside the fission branch.
    ASSERT_EQ(cf252->getNDecayModes(), 1);
    EXPECT_DOUBLE_EQ(PathBranchFraction(*cf252, *cf252->decaysBegin()), 0.96908);
}

}  // namespace
}  // namespace ostrel

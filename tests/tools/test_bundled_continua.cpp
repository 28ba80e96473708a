// Continuous gamma spectra in the bundled data: Tc-108 and Cf-252 aged 1 year against the
// evaluation's own tables, read from the ENDF-6 files and integrated here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "endf_decay_reader.h"
#include "legacy/database_manager.h"
#include "nuclide/elements.h"
#include "nuclide/emission_constants.h"
#include "photon/photon_computer.h"

namespace ostrel {
namespace {

const std::string kBundledData = OSTREL_SOURCE_DIR "/data";
const std::string kEvaluation = OSTREL_SHARED_DIR "/nuclear-data/endfb-viii.1-decay";

constexpr double kKeVPerEV = 1e-3;

CIsotope Nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// dec-043_Tc_108.endf, dec-056_Ba_137m1.endf: the evaluation's name of a nuclide's file.
std::string EvaluationFile(const CIsotope& isotope) {
    char name[64];
    const std::string state =
        isotope.getState() > 0 ? "m" + std::to_string(isotope.getState()) : std::string();
    std::snprintf(name, sizeof name, "dec-%03d_%s_%03d%s.endf", isotope.getAtomicNumber(),
                  ElementSymbol(isotope.getAtomicNumber()), isotope.getMassNumber(), state.c_str());
    return kEvaluation + "/" + name;
}

// What one nuclide's continuous gamma spectrum gives per decay, from the evaluation's table
// (ENDF-6 Formats Manual, 8.4: FC times a density per eV normalised to 1; every such table of
// the library is a histogram, INT 1): photons, the evaluation's mean energy ERAV (keV), and
// the photons between two energies (keV) when those of each tabulated energy lie around it,
// from halfway to the point below to halfway to the point above.
struct SContinuumReference {
    bool present = false;
    double halflife = 0.0;  // s, of the file
    double photons = 0.0;
    double energy = 0.0;
    double photonsWithin = 0.0;
};

SContinuumReference ReferenceOf(const CIsotope& isotope, double low, double high) {
    SContinuumReference reference;
    const std::string path = EvaluationFile(isotope);
    if (!std::filesystem::exists(path)) {
        return reference;  // a daughter without a file of its own: stable, no spectra
    }
    const convert::SEndfDecayFile file = convert::ReadEndfDecayFile(path);
    reference.halflife = file.halflife;
    for (const convert::SEndfSpectrum& spectrum : file.spectra) {
        if (spectrum.styp != 0 || !spectrum.continuum) {
            continue;
        }
        const convert::SEndfContinuum& table = *spectrum.continuum;
        EXPECT_EQ(table.interpolation, std::vector<int>{1}) << path;
        reference.present = true;
        reference.energy += spectrum.erav * kKeVPerEV;
        const std::vector<double>& e = table.energy;
        for (std::size_t i = 0; i + 1 < e.size(); ++i) {
            const double photons = spectrum.fc * table.density[i] * (e[i + 1] - e[i]);
            reference.photons += photons;
            const double a = (i == 0 ? e[0] - 0.5 * (e[1] - e[0]) : 0.5 * (e[i - 1] + e[i]));
            const double b = 0.5 * (e[i] + e[i + 1]);
            const double overlap =
                std::min(b * kKeVPerEV, high) - std::max(std::max(a, 0.0) * kKeVPerEV, low);
            if (overlap > 0.0) {
                reference.photonsWithin += photons * overlap / ((b - std::max(a, 0.0)) * kKeVPerEV);
            }
        }
    }
    return reference;
}

class BundledContinua : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(kEvaluation))
            << "the evaluation is needed: " << kEvaluation;
        const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, kBundledData);
        ASSERT_NE(database, nullptr) << "no database from " << kBundledData;
        m_decay.initialize(database);
    }

    // One nuclide alone, aged, on the default bremsstrahlung binning (50 keV steps from 50 keV
    // to 6.55 MeV).
    void run(const char* nuclide, double years) {
        m_decay.addInputItem(Nuclide(nuclide), 1.0);
        m_decay.ageMixture(years);
        for (int i = 0; i < 131; ++i) {
            m_edges.push_back(50.0 + 50.0 * i);
        }
        m_photons.setBinning(CPhotonComputer::BREM, m_edges);
        m_photons.computeGammas(0);
    }

    double perGram() const { return kAvogadro / m_decay.getInputMixture().computeAverageMass(); }

    CDecayComputer m_decay;
    CPhotonComputer m_photons{m_decay};
    std::vector<double> m_edges;
};

// dec-043_Tc_108.endf: no discrete gamma line, a continuum of FC = 3.061282 photons and
// ERAV = 2.814835 MeV per decay.
TEST_F(BundledContinua, Tc108EmitsItsThreePhotonsAndTwoPointEightMeVPerDecayAsAContinuum) {
    run("Tc108", 0.0);
    const SContinuumReference reference =
        ReferenceOf(Nuclide("Tc108"), m_edges.front(), m_edges.back());
    ASSERT_TRUE(reference.present);
    const double decays = std::log(2.0) / reference.halflife * perGram();
    EXPECT_NEAR(m_photons.getGammaContinuumIntensity() / decays, 3.061282, 1e-6);
    EXPECT_NEAR(reference.energy, 2814.835, 1e-9);
    EXPECT_NEAR(m_photons.getGammaContinuumEnergy() / decays / reference.energy, 1.0, 1e-4);
    EXPECT_EQ(m_photons.getLineIntensity(), 0.0);
    EXPECT_EQ(m_photons.getTotalIntensity(),
              m_photons.getBremIntensity() + m_photons.getGammaContinuumIntensity());
}

TEST_F(BundledContinua, Cf252AgedOneYearCarriesEveryEmittersActivityTimesItsSpectrum) {
    run("Cf252", 1.0);
    double photons = 0.0;
    double energy = 0.0;
    double binned = 0.0;
    int emitters = 0;
    for (const auto& [isotope, amount] : m_decay.getAgedMixture()) {
        const SContinuumReference reference = ReferenceOf(isotope, m_edges.front(), m_edges.back());
        if (!reference.present || !(amount > 0.0)) {
            continue;
        }
        ++emitters;
        const double activity = amount * std::log(2.0) / reference.halflife * perGram();
        photons += activity * reference.photons;
        energy += activity * reference.energy;
        binned += activity * reference.photonsWithin;
    }
    EXPECT_GT(emitters, 100);
    EXPECT_NEAR(m_photons.getGammaContinuumIntensity() / photons, 1.0, 1e-9);
    EXPECT_NEAR(m_photons.getGammaContinuumEnergy() / energy, 1.0, 1e-3);
    // Within 1e-5: Ag-123, the one table kept as a histogram, is placed here around its points.
    EXPECT_NEAR(m_photons.getGammaContinuum().m_total / binned, 1.0, 1e-5);
    // About a sixth of the decay photons (lines and continua) are continuum.
    const double share = photons / (photons + m_photons.getLineIntensity());
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.25);
    EXPECT_EQ(m_photons.getTotalIntensity(),
              m_photons.getLineIntensity() + m_photons.getBremIntensity() +
                  m_photons.getPromptFissionIntensity() + m_photons.getGammaContinuumIntensity());
}

}  // namespace
}  // namespace ostrel

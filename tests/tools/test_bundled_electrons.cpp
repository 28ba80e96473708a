// The electrons behind the bundled bremsstrahlung: beta shapes against the evaluation's mean
// energies, and the conversion electrons' share of the continuum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "electron_sources.h"
#include "endf_decay_reader.h"
#include "legacy/database_manager.h"
#include "nuclide/database_builder.h"
#include "nuclide/isotope.h"

namespace ostrel::convert {
namespace {

const std::string kEvaluation = OSTREL_SHARED_DIR "/nuclear-data/endfb-viii.1-decay";
const std::string kBundledData = OSTREL_SOURCE_DIR "/data";

constexpr double kHour = 3600.0;

SEndfDecayFile evaluationFile(const std::string& name) {
    const std::string path = kEvaluation + "/" + name;
    if (!std::filesystem::exists(path)) {
        throw std::runtime_error(path + ": the evaluation is missing");
    }
    return ReadEndfDecayFile(path);
}

double relativeMiss(double mean, double evaluated) {
    return mean / evaluated - 1.0;
}

// Sr-90 (0+ -> 2-) and Y-90 (2- -> 0+) are unique first-forbidden: their shapes alone, with
// no fitted factor, give the evaluation's mean beta energies (195.8 and 932.8 keV).
class UniqueForbiddenMeanTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UniqueForbiddenMeanTest, ShapeAloneGivesTheEvaluatedMean) {
    const SNuclideElectrons electrons = CollectElectrons(evaluationFile(GetParam()));
    ASSERT_EQ(electrons.fits.size(), 1u);
    const SBetaSpectrumFit& fit = electrons.fits.front();
    EXPECT_GE(fit.uniqueBranches[0], 1);
    EXPECT_EQ(fit.slope, 0.0);
    EXPECT_NEAR(relativeMiss(fit.fittedMean, fit.evaluatedMean), 0.0, 0.01)
        << fit.fittedMean << " keV against ERAV " << fit.evaluatedMean << " keV";
}

INSTANTIATE_TEST_SUITE_P(Emitters, UniqueForbiddenMeanTest,
                         ::testing::Values("dec-038_Sr_090.endf", "dec-039_Y_090.endf"));

struct SMeanMiss {
    double miss = 0.0;
    std::string what;
};

void printDistribution(const char* title, std::vector<SMeanMiss> misses) {
    std::sort(misses.begin(), misses.end(), [](const SMeanMiss& a, const SMeanMiss& b) {
        return std::fabs(a.miss) > std::fabs(b.miss);
    });
    std::printf("%s: %zu beta spectra\n", title, misses.size());
    for (const double limit : {0.005, 0.01, 0.02, 0.05, 0.1}) {
        const auto within =
            std::count_if(misses.begin(), misses.end(),
                          [limit](const SMeanMiss& m) { return std::fabs(m.miss) <= limit; });
        std::printf("  within %4.1f %%: %ld\n", 100.0 * limit, static_cast<long>(within));
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(8, misses.size()); ++i) {
        std::printf("  %+8.2f %%  %s\n", 100.0 * misses[i].miss, misses[i].what.c_str());
    }
}

// Every beta spectrum (STYP 1 and 2) of the emitters with a half-life over an hour: the mean
// energy per decay of the spectrum the converter folds, within 2 % of ERAV for at least 95 %.
TEST(BetaShapes, MeanEnergiesOfTheLibraryFollowTheEvaluation) {
    if (!std::filesystem::exists(kEvaluation)) {
        FAIL() << kEvaluation << ": the evaluation is missing";
    }
    std::vector<SMeanMiss> shapes;
    std::vector<SMeanMiss> written;
    for (const std::string& path : ListEndfDecayFiles(kEvaluation)) {
        const SEndfDecayFile file = ReadEndfDecayFile(path);
        if (file.nst == 1 || !(file.halflife > kHour)) {
            continue;
        }
        for (const SBetaSpectrumFit& fit : CollectElectrons(file).fits) {
            if (!(fit.evaluatedMean > 0.0)) {
                continue;
            }
            char text[200];
            std::snprintf(text, sizeof text, "%s STYP %d: %.4g keV, ERAV %.4g (shapes %.4g, b %g)",
                          std::filesystem::path(path).filename().c_str(), fit.styp, fit.fittedMean,
                          fit.evaluatedMean, fit.shapeMean, fit.slope);
            shapes.push_back({relativeMiss(fit.shapeMean, fit.evaluatedMean), text});
            written.push_back({relativeMiss(fit.fittedMean, fit.evaluatedMean), text});
        }
    }
    printDistribution("Shapes alone", shapes);
    printDistribution("As written", written);
    const auto within = std::count_if(written.begin(), written.end(),
                                      [](const SMeanMiss& m) { return std::fabs(m.miss) <= 0.02; });
    EXPECT_GT(written.size(), 400u);
    EXPECT_GE(static_cast<double>(within), 0.95 * static_cast<double>(written.size()));
}

double photonsAbove(const CDecayMode::CBrem& brem, double energy) {
    double photons = 0.0;
    for (int i = 0; i < brem.m_nBins; ++i) {
        photons += brem.m_binEdges[i] >= energy ? brem.m_binValues[i] : 0.0;
    }
    return photons;
}

const CDecayMode::CBrem& bremOf(const CIsotopeDatabase& database, const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    const CIsotopeData* data = database.getIsotopeData(isotope);
    if (data == nullptr) {
        throw std::runtime_error(std::string(name) + ": not in the bundled data");
    }
    for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
        if (const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(*mode)) {
            return *brem;
        }
    }
    throw std::runtime_error(std::string(name) + ": no bremsstrahlung spectrum");
}

// Cs-137 in equilibrium: the 624-656 keV conversion electrons of Ba-137m (fed by 94.7 % of
// the decays) roughly double the continuum of the betas above 100 keV. Both spectra are per
// gram of their nuclide, whose masses differ by 1e-5.
TEST(BundledElectrons, CesiumContinuumCarriesTheConversionElectrons) {
    const auto database = CDatabaseManager::getIsotopeDatabase(0, kBundledData);
    ASSERT_NE(database, nullptr);
    const double cesium = photonsAbove(bremOf(*database, "Cs-137"), 100.0);
    const double barium = 0.9469945 * photonsAbove(bremOf(*database, "Ba-137m"), 100.0);
    EXPECT_GT(cesium, 0.0);
    EXPECT_NEAR((cesium + barium) / cesium, 1.85, 0.3);
}

}  // namespace
}  // namespace ostrel::convert

// Tests of the converter's continuous gamma spectra: bins from ENDF-6 tables, their placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamma_continuum.h"

namespace ostrel::convert {
namespace {

// FC 2 photons per decay over 0-10-20-40 keV (eV in the table), one range of law INT.
SEndfSpectrum Spectrum(int law, std::vector<double> density, double erav = 0.0) {
    SEndfSpectrum spectrum;
    spectrum.styp = 0;
    spectrum.lcon = 1;
    spectrum.fc = 2.0;
    spectrum.erav = erav;
    SEndfContinuum table;
    table.rangeEnds = {4};
    table.interpolation = {law};
    table.energy = {0.0, 1e4, 2e4, 4e4};
    table.density = std::move(density);
    spectrum.continuum = table;
    return spectrum;
}

TEST(GammaContinuum, AHistogramGivesFcTimesDensityTimesWidthPerStep) {
    std::string whyNot;
    // 0.5e-4 per eV over 10 keV, 0.25e-4 over 20 keV: halves of the normalised density.
    const SPlannedGammaContinuum binned =
        BinGammaContinuum(Spectrum(1, {0.5e-4, 0.0, 0.25e-4, 0.0}), whyNot);
    EXPECT_EQ(whyNot, "");
    EXPECT_EQ(binned.bins.m_binEdges, (std::vector<double>{0.0, 10.0, 20.0, 40.0}));
    ASSERT_EQ(binned.bins.m_photons.size(), 3u);
    EXPECT_DOUBLE_EQ(binned.bins.m_photons[0], 1.0);
    EXPECT_EQ(binned.bins.m_photons[1], 0.0);
    EXPECT_DOUBLE_EQ(binned.bins.m_photons[2], 1.0);
    EXPECT_DOUBLE_EQ(binned.bins.totalPhotons(), 2.0);
    EXPECT_DOUBLE_EQ(binned.bins.totalEnergy(), 5.0 + 30.0);
    EXPECT_FALSE(binned.centredOnPoints);
}

TEST(GammaContinuum, ALinearTableGivesTheTrapezoidOfEachStep) {
    std::string whyNot;
    const SPlannedGammaContinuum binned =
        BinGammaContinuum(Spectrum(2, {0.0, 0.5e-4, 0.25e-4, 0.0}), whyNot);
    ASSERT_EQ(binned.bins.m_photons.size(), 3u);
    EXPECT_DOUBLE_EQ(binned.bins.m_photons[0], 0.5);
    EXPECT_DOUBLE_EQ(binned.bins.m_photons[1], 0.75);
    EXPECT_DOUBLE_EQ(binned.bins.m_photons[2], 0.5);
}

// Photons at their points: 1 at 0 keV and 1 at 20 keV, 20 keV per decay; as a histogram
// 35 keV. The bins then lie around the points: [0, 5], [5, 15], [15, 30].
TEST(GammaContinuum, AHistogramWhoseMeanEnergyIsThatOfItsPointsIsCentredOnThem) {
    std::string whyNot;
    const SPlannedGammaContinuum binned =
        BinGammaContinuum(Spectrum(1, {0.5e-4, 0.0, 0.25e-4, 0.0}, 20e3), whyNot);
    EXPECT_TRUE(binned.centredOnPoints);
    EXPECT_EQ(binned.bins.m_binEdges, (std::vector<double>{0.0, 5.0, 15.0, 30.0}));
    EXPECT_DOUBLE_EQ(binned.bins.totalPhotons(), 2.0);
    EXPECT_DOUBLE_EQ(binned.bins.totalEnergy(), 2.5 + 22.5);
    const SPlannedGammaContinuum histogram =
        BinGammaContinuum(Spectrum(1, {0.5e-4, 0.0, 0.25e-4, 0.0}, 35e3), whyNot);
    EXPECT_FALSE(histogram.centredOnPoints);
}

TEST(GammaContinuum, TablesThatCannotBeIntegratedAreLeftOutWithTheirReason) {
    std::string whyNot;
    EXPECT_TRUE(BinGammaContinuum(Spectrum(5, {1e-5, 1e-5, 1e-5, 1e-5}), whyNot).empty());
    EXPECT_NE(whyNot.find("INT 5"), std::string::npos) << whyNot;
    EXPECT_TRUE(BinGammaContinuum(Spectrum(1, {1e-5, -1e-5, 1e-5, 0.0}), whyNot).empty());
    EXPECT_NE(whyNot.find("density"), std::string::npos) << whyNot;
    SEndfSpectrum descending = Spectrum(1, {1e-5, 1e-5, 1e-5, 0.0});
    descending.continuum->energy = {0.0, 2e4, 1e4, 4e4};
    EXPECT_TRUE(BinGammaContinuum(descending, whyNot).empty());
    EXPECT_NE(whyNot.find("do not ascend"), std::string::npos) << whyNot;
}

}  // namespace
}  // namespace ostrel::convert

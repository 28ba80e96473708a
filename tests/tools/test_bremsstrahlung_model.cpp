// Tests of the thick-target bremsstrahlung model: beta shapes, yield, Kramers fold, bins.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "bremsstrahlung_model.h"

namespace ostrel::convert {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kElectronMass = 510.99895;

SBetaBranch electrons(double endpoint, int daughterZ, double intensity = 1.0) {
    SBetaBranch branch;
    branch.endpoint = endpoint;
    branch.intensity = intensity;
    branch.daughterZ = daughterZ;
    return branch;
}

double meanEnergy(const SBremSpectrum& spectrum) {
    return spectrum.betaEnergy / spectrum.betas;
}

TEST(FermiFunction, FollowsItsNonRelativisticForm) {
    EXPECT_DOUBLE_EQ(CBremsstrahlungModel::FermiFunction(0, 2.0, false), 1.0);
    const double w = 2.0;
    const double eta = 40.0 / 137.036 * w / std::sqrt(w * w - 1.0);
    EXPECT_NEAR(CBremsstrahlungModel::FermiFunction(40, w, false),
                2.0 * kPi * eta / (1.0 - std::exp(-2.0 * kPi * eta)), 1e-12);
    EXPECT_NEAR(CBremsstrahlungModel::FermiFunction(40, w, true),
                -2.0 * kPi * eta / (1.0 - std::exp(2.0 * kPi * eta)), 1e-12);
    // Electrons are pulled back by the nucleus, positrons pushed away.
    EXPECT_GT(CBremsstrahlungModel::FermiFunction(80, 1.01, false), 1.0);
    EXPECT_LT(CBremsstrahlungModel::FermiFunction(80, 1.01, true), 1e-6);
}

TEST(RadiativeYield, IsKochAndMotzForm) {
    const CBremsstrahlungModel lead(82.0);
    const double y = 6e-4 * 82.0 * 2.0;
    EXPECT_DOUBLE_EQ(lead.radiativeYield(2000.0), y / (1.0 + y));
    EXPECT_DOUBLE_EQ(lead.radiativeYield(0.0), 0.0);
}

// Mean energies of allowed spectra (National Nuclear Data Center, NuDat 3: P-32 695.03 keV,
// C-14 49.16 keV), to the accuracy of the non-relativistic Fermi function.
struct SMeanCase {
    double endpoint;
    int daughterZ;
    double mean;
};

// The case as its test's name shows it.
void PrintTo(const SMeanCase& c, std::ostream* os) {
    *os << c.endpoint << " keV to Z " << c.daughterZ;
}

class AllowedShapeTest : public ::testing::TestWithParam<SMeanCase> {};

TEST_P(AllowedShapeTest, GivesTheMeanBetaEnergy) {
    const SMeanCase& c = GetParam();
    const SBremSpectrum spectrum =
        CBremsstrahlungModel(c.daughterZ).compute({electrons(c.endpoint, c.daughterZ, 0.7)}, {});
    EXPECT_NEAR(spectrum.betas, 0.7, 1e-12);
    EXPECT_NEAR(meanEnergy(spectrum), c.mean, 0.02 * c.mean);
}

INSTANTIATE_TEST_SUITE_P(Branches, AllowedShapeTest,
                         ::testing::Values(SMeanCase{1710.66, 16, 695.03},
                                           SMeanCase{156.476, 7, 49.16}));

TEST(AllowedShape, PositronsComeOutFasterThanElectrons) {
    SBetaBranch positrons = electrons(1000.0, 50);
    positrons.positron = true;
    const CBremsstrahlungModel model(50.0);
    EXPECT_GT(meanEnergy(model.compute({positrons}, {})),
              meanEnergy(model.compute({electrons(1000.0, 50)}, {})));
}

// Evans' rule of thumb: a fraction 3.5e-4 Z E0 (MeV) of the beta energy is radiated (R.D.
// Evans, The Atomic Nucleus, 1955, chapter 21). The Koch-Motz yield with Kramers' spectrum
// must come out near it.
struct SEvansCase {
    double endpoint;
    int daughterZ;
    double matrixZ;
};

// The case as its test's name shows it.
void PrintTo(const SEvansCase& c, std::ostream* os) {
    *os << c.endpoint << " keV to Z " << c.daughterZ;
}

class EvansRuleTest : public ::testing::TestWithParam<SEvansCase> {};

TEST_P(EvansRuleTest, RadiatesNearEvansFraction) {
    const SEvansCase& c = GetParam();
    const SBremSpectrum spectrum =
        CBremsstrahlungModel(c.matrixZ).compute({electrons(c.endpoint, c.daughterZ)}, {});
    const double radiated = spectrum.radiatedEnergy / spectrum.betaEnergy;
    const double evans = 3.5e-4 * c.matrixZ * c.endpoint / 1000.0;
    // The rule is a rough one: the Koch-Motz yield, 6e-4 Z T per electron, gives 6e-4 Z
    // <T^2> / <T>, which for allowed spectra comes out 15 to 25 % below it.
    EXPECT_NEAR(radiated / evans, 0.8, 0.1) << radiated << " vs " << evans;
}

INSTANTIATE_TEST_SUITE_P(Emitters, EvansRuleTest,
                         ::testing::Values(SEvansCase{1710.66, 16, 15.0},  // P-32
                                           SEvansCase{545.9, 39, 38.0},    // Sr-90
                                           SEvansCase{2278.7, 40, 39.0},   // Y-90
                                           SEvansCase{513.97, 56, 82.0},   // Cs-137 in lead
                                           SEvansCase{18.59, 2, 1.0}));    // H-3

TEST(Bremsstrahlung, BinnedPhotonsCarryTheRadiatedEnergy) {
    // On fine bins the photons times the bin middles add up to the energy radiated; only the
    // photons below the first edge are missing.
    const SBetaBranch branch = electrons(1710.66, 16);
    std::vector<double> edges;
    for (int i = 0; i <= 4000; ++i) {
        edges.push_back(0.01 + 1710.66 * i / 4000.0);
    }
    const SBremSpectrum spectrum = CBremsstrahlungModel(15.0).compute({branch}, {}, edges);
    double binned = 0.0;
    for (std::size_t j = 0; j < spectrum.photons.size(); ++j) {
        binned += spectrum.photons[j] * 0.5 * (edges[j] + edges[j + 1]);
        EXPECT_GE(spectrum.photons[j], 0.0);
    }
    EXPECT_NEAR(binned / spectrum.radiatedEnergy, 1.0, 2e-3);
}

TEST(Bremsstrahlung, FallsAsKramersLowAndVanishesAtTheEndpoint) {
    const SBremSpectrum spectrum = CBremsstrahlungModel(27.0).compute({electrons(317.88, 28)}, {});
    ASSERT_GE(spectrum.photons.size(), 3u);
    const std::vector<double>& e = spectrum.edges;
    // Photons per keV fall with energy everywhere.
    for (std::size_t j = 1; j < spectrum.photons.size(); ++j) {
        EXPECT_LT(spectrum.photons[j] / (e[j + 1] - e[j]),
                  spectrum.photons[j - 1] / (e[j] - e[j - 1]));
    }
    EXPECT_LT(spectrum.photons.back(), 1e-4 * spectrum.photons.front());
}

TEST(Bremsstrahlung, UsesATabulatedSpectrumAsGiven) {
    // A flat histogram of 0.5 betas per decay from 0 to 1000 keV.
    STabulatedBeta table;
    table.energy = {0.0, 1000.0};
    table.density = {0.5 / 1000.0, 0.0};
    table.rangeEnds = {2};
    table.interpolation = {1};
    const SBremSpectrum spectrum = CBremsstrahlungModel(20.0).compute({}, {table});
    EXPECT_NEAR(spectrum.betas, 0.5, 1e-12);
    EXPECT_NEAR(meanEnergy(spectrum), 500.0, 1e-9);
    EXPECT_DOUBLE_EQ(spectrum.edges.back(), 1000.0);
}

TEST(Bremsstrahlung, IsEmptyWithoutBetas) {
    EXPECT_TRUE(CBremsstrahlungModel(20.0).compute({electrons(0.0, 20)}, {}).empty());
    EXPECT_TRUE(CBremsstrahlungModel(20.0).compute({}, {}).empty());
}

TEST(SourceBinEdges, GrowGeometricallyFromOneKeVToTheTop) {
    const std::vector<double> edges = CBremsstrahlungModel::SourceBinEdges(513.97);
    EXPECT_DOUBLE_EQ(edges.front(), 1.0);
    EXPECT_DOUBLE_EQ(edges.back(), 513.97);
    for (std::size_t i = 1; i + 1 < edges.size(); ++i) {
        EXPECT_NEAR(edges[i] / edges[i - 1], CBremsstrahlungModel::kBinRatio, 2e-3);
    }
    // A spectrum that ends low still gets bins of its own.
    const std::vector<double> low = CBremsstrahlungModel::SourceBinEdges(2.47);
    EXPECT_DOUBLE_EQ(low.front(), 2.47 / 8.0);
    EXPECT_GE(low.size(), 4u);
}

}  // namespace
}  // namespace ostrel::convert

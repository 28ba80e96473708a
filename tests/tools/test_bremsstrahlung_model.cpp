// Tests of the thick-target bremsstrahlung model: beta shapes, yield, Kramers fold, bins.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "bremsstrahlung_model.h"
#include "internal_bremsstrahlung.h"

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

double nonRelativisticFermi(int z, double w, bool positron) {
    const double eta = (positron ? -1.0 : 1.0) * z / 137.036 * w / std::sqrt(w * w - 1.0);
    return 2.0 * kPi * eta / (1.0 - std::exp(-2.0 * kPi * eta));
}

TEST(FermiFunction, TendsToItsNonRelativisticFormForLightNuclei) {
    EXPECT_DOUBLE_EQ(RelativisticFermiFunction(0, 1, 2.0, false), 1.0);
    // gamma -> 1: F0 -> 2 pi y / (1 - exp(-2 pi y)); screening and size are small at Z = 2.
    for (const double w : {1.2, 2.0, 4.0}) {
        EXPECT_NEAR(RelativisticFermiFunction(2, 3, w, false) / nonRelativisticFermi(2, w, false),
                    1.0, 0.01)
            << w;
        EXPECT_NEAR(RelativisticFermiFunction(2, 3, w, true) / nonRelativisticFermi(2, w, true),
                    1.0, 0.01)
            << w;
    }
    // Electrons are pulled back by the nucleus, positrons pushed away.
    EXPECT_GT(RelativisticFermiFunction(80, 200, 1.01, false), 1.0);
    EXPECT_LT(RelativisticFermiFunction(80, 200, 1.01, true), 1e-3);
    // Heavy nuclei: the relativistic function lies well above the non-relativistic one
    // (Behrens and Buehring 1982, tables of F0: about 1.5 times at Z = 82, W = 2).
    EXPECT_GT(RelativisticFermiFunction(82, 208, 2.0, false) / nonRelativisticFermi(82, 2.0, false),
              1.2);
}

TEST(UniqueShapeFactor, IsQSquaredPlusPSquaredWithoutCharge) {
    // Z = 0: lambda_k = 1, C = q^2 + p^2 and q^4 + 10/3 q^2 p^2 + p^4.
    const double w = 2.0;
    const double w0 = 3.5;
    const double p2 = w * w - 1.0;
    const double q = w0 - w;
    EXPECT_NEAR(UniqueShapeFactor(1, 0, 1, w, w0, false), q * q + p2, 1e-9);
    EXPECT_NEAR(UniqueShapeFactor(2, 0, 1, w, w0, false),
                q * q * q * q + 10.0 / 3.0 * q * q * p2 + p2 * p2, 1e-9);
    EXPECT_DOUBLE_EQ(UniqueShapeFactor(0, 40, 90, w, w0, false), 1.0);
}

TEST(RadiativeYield, IsKochAndMotzForm) {
    const CBremsstrahlungModel lead(82.0);
    const double y = 6e-4 * 82.0 * 2.0;
    EXPECT_DOUBLE_EQ(lead.radiativeYield(2000.0), y / (1.0 + y));
    EXPECT_DOUBLE_EQ(lead.radiativeYield(0.0), 0.0);
}

// Mean energies of allowed spectra (National Nuclear Data Center, NuDat 3: P-32 695.03 keV,
// C-14 49.16 keV).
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

// Unique first-forbidden branches (q^2 + lambda_2 p^2): Sr-90 546.0 keV to Y-90 and Y-90
// 2279.8 keV to Zr-90; evaluated means 195.8 and 932.8 keV (ENDF/B-VIII.1, ERAV). The
// allowed shape gives less.
struct SUniqueCase {
    double endpoint;
    int daughterZ;
    int massNumber;
    double mean;
};

// The case as its test's name shows it.
void PrintTo(const SUniqueCase& c, std::ostream* os) {
    *os << c.endpoint << " keV to Z " << c.daughterZ << " A " << c.massNumber;
}

class UniqueShapeTest : public ::testing::TestWithParam<SUniqueCase> {};

TEST_P(UniqueShapeTest, GivesTheEvaluatedMean) {
    const SUniqueCase& c = GetParam();
    SBetaBranch branch = electrons(c.endpoint, c.daughterZ);
    branch.massNumber = c.massNumber;
    branch.shape.uniqueOrder = 1;
    EXPECT_NEAR(CBremsstrahlungModel::MeanBetaEnergy({branch}), c.mean, 0.01 * c.mean);
    branch.shape.uniqueOrder = 0;
    EXPECT_LT(CBremsstrahlungModel::MeanBetaEnergy({branch}), 0.995 * c.mean);
}

INSTANTIATE_TEST_SUITE_P(Branches, UniqueShapeTest,
                         ::testing::Values(SUniqueCase{546.0, 39, 90, 195.8},
                                           SUniqueCase{2279.8, 40, 90, 932.8}));

TEST(BetaShape, FittedSlopeMovesTheMean) {
    SBetaBranch branch = electrons(1000.0, 30);
    const double allowed = CBremsstrahlungModel::MeanBetaEnergy({branch});
    branch.shape.slope = 1.0;
    EXPECT_GT(CBremsstrahlungModel::MeanBetaEnergy({branch}), 1.05 * allowed);
    branch.shape.slope = -1.0;
    EXPECT_LT(CBremsstrahlungModel::MeanBetaEnergy({branch}), 0.95 * allowed);
}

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
    // On fine bins the photons times the bin middles add up to the energy radiated, in the
    // matrix and by the decay itself; only the photons below the first edge are missing.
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
    EXPECT_NEAR(binned / (spectrum.radiatedEnergy + spectrum.internalEnergy), 1.0, 2e-3);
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

// Conversion electrons of one energy stop like betas of that energy: Y(T) T radiated, with
// Kramers' spectrum up to T.
TEST(Bremsstrahlung, DiscreteElectronsRadiateTheirYield) {
    SElectronSources sources;
    sources.electrons.push_back({624.2, 0.08});
    const CBremsstrahlungModel barium(56.0);
    const SBremSpectrum spectrum = barium.compute(sources);
    ASSERT_FALSE(spectrum.empty());
    EXPECT_DOUBLE_EQ(spectrum.betas, 0.0);
    EXPECT_DOUBLE_EQ(spectrum.electrons, 0.08);
    EXPECT_NEAR(spectrum.radiatedEnergy, 0.08 * barium.radiativeYield(624.2) * 624.2, 1e-12);
    EXPECT_GE(spectrum.edges.back(), 624.2);
    EXPECT_TRUE(spectrum.internalPhotons.empty());
}

// Morrison-Schiff: alpha k0^2 / (12 pi m^2) photons per 1s capture, alpha k0^3 / (30 pi m^2)
// keV of them.
TEST(InternalBremsstrahlung, CaptureGivesTheMorrisonSchiffTotals) {
    const double k0 = 800.0;
    const std::vector<double> edges = {1e-9, 200.0, 400.0, 800.0, 1000.0};
    const SInternalPhotons ib = CaptureInternalBremsstrahlung({{k0, 0.5}}, edges);
    const double alphaOverPiM2 = 1.0 / 137.036 / kPi / (kElectronMass * kElectronMass);
    double photons = 0.0;
    for (const double p : ib.photons) {
        photons += p;
    }
    EXPECT_NEAR(photons, 0.5 * alphaOverPiM2 * k0 * k0 / 12.0, 1e-12);
    EXPECT_NEAR(ib.energy, 0.5 * alphaOverPiM2 * k0 * k0 * k0 / 30.0, 1e-12);
    EXPECT_DOUBLE_EQ(ib.photons.back(), 0.0);
}

// Knipp-Uhlenbeck-Bloch for a beta of W = 3 and a photon of k = 1 (m_e c^2 units), by hand:
// W' = 2, p' = sqrt 3, p = sqrt 8.
TEST(InternalBremsstrahlung, BetaFollowsKnippUhlenbeckBloch) {
    const double bracket =
        (9.0 + 4.0) / (3.0 * std::sqrt(3.0)) * std::log(2.0 + std::sqrt(3.0)) - 2.0;
    EXPECT_NEAR(KnippUhlenbeckBloch(3.0, 1.0),
                std::sqrt(3.0) / (137.036 * kPi * std::sqrt(8.0)) * bracket, 1e-15);
    EXPECT_DOUBLE_EQ(KnippUhlenbeckBloch(3.0, 2.5), 0.0);
    // A beta branch adds its internal photons to the spectrum, none above the endpoint.
    const SBremSpectrum spectrum = CBremsstrahlungModel(38.0).compute({electrons(546.0, 39)}, {});
    ASSERT_EQ(spectrum.internalPhotons.size(), spectrum.photons.size());
    EXPECT_GT(spectrum.internalEnergy, 0.0);
    // Internal bremsstrahlung carries some 1e-3 of the beta energy at these energies.
    EXPECT_NEAR(spectrum.internalEnergy / spectrum.betaEnergy, 1e-3, 7e-4);
}

}  // namespace
}  // namespace ostrel::convert

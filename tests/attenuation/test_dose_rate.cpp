// Dose rates: the ICRP 74 coefficients, the bare dose-rate constants of Co-60 and Cs-137 from
// the library's own lines against a hand computation, and a plutonium sphere's escape.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "attenuation/source_body.h"
#include "attenuation_test_support.h"
#include "facade/ostrel.h"
#include "legacy/database_manager.h"

namespace ostrel {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Icrp74, TabulatedEnergiesAndLogLogBetween) {
    EXPECT_DOUBLE_EQ(AmbientDoseEquivalentPerFluence(1000.0), 5.20);
    EXPECT_DOUBLE_EQ(AirKermaPerFluence(10.0), 7.43);
    EXPECT_NEAR(AirKermaPerFluence(10000.0), 24.0, 1e-12);
    // Halfway in log between 1 and 1.5 MeV: the geometric mean of the two values.
    EXPECT_NEAR(AmbientDoseEquivalentPerFluence(std::sqrt(1000.0 * 1500.0)), std::sqrt(5.20 * 6.90),
                1e-12);
    EXPECT_EQ(AmbientDoseEquivalentPerFluence(9.99), 0.0);
    EXPECT_FALSE(IcrpCoefficientsCover(5.0));
    EXPECT_FALSE(IcrpCoefficientsCover(10001.0));
}

TEST(PointSource, CountsNothingBelowTenKeV) {
    const SDoseRate dose = PointSourceDoseRate({{8.0, 1e6}, {1000.0, 1e6}}, 100.0);
    ASSERT_EQ(dose.m_lines.size(), 2u);
    EXPECT_FALSE(dose.m_lines[0].m_counted);
    EXPECT_EQ(dose.m_lines[0].m_ambientDoseRate, 0.0);
    EXPECT_NEAR(dose.m_uncountedFluenceRate, 1e6 / (4.0 * kPi * 1e4), 1e-9);
    EXPECT_NEAR(dose.m_ambientDoseRate, 1e6 / (4.0 * kPi * 1e4) * 5.20 * 3.6e-3, 1e-12);
}

// A body worked out once for many energies (interpolated in mu without shells) against each
// energy's own quadrature: plutonium metal from 10 keV to 3 MeV, with and without a shell.
TEST(BodyAttenuation, EveryEnergyAsItsOwnQuadrature) {
    const CAttenuationData& data = BundledAttenuation();
    SSourceBody body;
    body.m_geometry.m_shape = EBodyShape::Cylinder;
    body.m_geometry.m_radius = 2.0;
    body.m_geometry.m_height = 4.0;
    body.m_material = MaterialByMassFractions(data, "plutonium", {{94, 1.0}});
    body.m_density = 19.84;
    std::vector<double> energies;
    for (int i = 0; i <= 60; ++i) {
        energies.push_back(10.0 * std::pow(300.0, i / 60.0));
    }
    const double distance = 100.0;
    for (const bool shell : {false, true}) {
        SSourceBody source = body;
        if (shell) {
            source.m_shells.push_back(
                {NamedMaterial(data, "steel"), 0.3, NamedMaterialDensity("steel")});
        }
        const CBodyAttenuation once(data, source, energies, distance);
        for (const double energy : energies) {
            const double p = BodyEscapeProbability(data, source, energy);
            const double phi = BodyFluencePerPhoton(data, source, energy, distance);
            EXPECT_NEAR(once.escapeProbability(energy) / p, 1.0, 2e-5) << energy << " keV";
            EXPECT_NEAR(once.fluencePerPhoton(energy) / phi, 1.0, 2e-5) << energy << " keV";
        }
    }
}

// The lines of 1 MBq of a nuclide, as the library computes them for a problem (photons/s).
std::vector<SPhotonLine> LinesPerMegabecquerel(const std::string& problem, const char* parent) {
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, kBundledDataDir.c_str());
    EXPECT_NE(database, nullptr) << "no bundled data at " << kBundledDataDir;
    COstrel source;
    source.getDecayComputer().initialize(database);
    std::istringstream text(problem);
    EXPECT_TRUE(source.loadConfig(text)) << source.getConfigError();
    CPhotonComputer& photons = source.getPhotonComputer();
    photons.computeGammas(0);
    CIsotope nuclide;
    nuclide.fromString(parent);
    const double becquerels = source.getDecayComputer().getActivity(nuclide);  // per gram
    std::vector<SPhotonLine> lines;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        lines.push_back({line->getEnergy(), line->getIntensity() / becquerels * 1e6});
    }
    return lines;
}

// By hand: the lines of the bundled files (CO60.GAM; BA137M.GAM with the branch of Cs-137 to
// Ba-137m, 0.9469945, in CS137.GAM), each with the two ICRP 74 values (Table A.21) around it,
// interpolated log-log, over 4 pi (100 cm)^2, pSv/s to uSv/h.
struct SHandLine {
    double energyKeV;
    double perDecay;
    double lowMeV, lowValue, highMeV, highValue;
};

double HandDoseRate(const std::vector<SHandLine>& lines) {
    double sum = 0.0;
    for (const SHandLine& line : lines) {
        const double t =
            std::log(line.energyKeV / 1e3 / line.lowMeV) / std::log(line.highMeV / line.lowMeV);
        sum += line.perDecay * line.lowValue * std::pow(line.highValue / line.lowValue, t);
    }
    return 1e6 * sum / (4.0 * kPi * 1e4) * 3.6e-3;
}

TEST(DoseRateConstant, CobaltSixty) {
    const SDoseRate dose =
        PointSourceDoseRate(LinesPerMegabecquerel("Co60 100 age 0", "Co60"), 100.0);
    const double hand = HandDoseRate(
        {{1173.228, 0.9985, 1.0, 5.20, 1.5, 6.90}, {1332.492, 0.999826, 1.0, 5.20, 1.5, 6.90}});
    EXPECT_NEAR(dose.m_ambientDoseRate / hand, 1.0, 0.02);
    RecordProperty("ratio_to_hand", std::to_string(dose.m_ambientDoseRate / hand));
    EXPECT_NEAR(dose.m_ambientDoseRate, 0.35, 0.01);  // the handbooks' 0.35-0.36
}

TEST(DoseRateConstant, CaesiumWithBariumInEquilibrium) {
    // An hour: Ba-137m (2.55 min) in equilibrium with its parent.
    const SDoseRate dose =
        PointSourceDoseRate(LinesPerMegabecquerel("Cs137 100 age 1h", "Cs137"), 100.0);
    const double branch = 0.9469945;
    const double hand = HandDoseRate({{661.657, 0.899 * branch, 0.6, 3.44, 0.8, 4.38},
                                      {31.817, 0.0210432 * branch, 0.03, 0.81, 0.04, 0.64},
                                      {32.194, 0.0383874 * branch, 0.03, 0.81, 0.04, 0.64},
                                      {36.304, 0.00367434 * branch, 0.03, 0.81, 0.04, 0.64},
                                      {36.378, 0.00709386 * branch, 0.03, 0.81, 0.04, 0.64},
                                      {37.255, 0.00224406 * branch, 0.03, 0.81, 0.04, 0.64}});
    EXPECT_NEAR(dose.m_ambientDoseRate / hand, 1.0, 0.02);
    RecordProperty("ratio_to_hand", std::to_string(dose.m_ambientDoseRate / hand));
    EXPECT_NEAR(dose.m_ambientDoseRate, 0.092, 0.005);  // the handbooks' 0.09-0.10
}

// A kilogram sphere of the metal of one nuclide (its atoms per gram from the nuclide's mass).
SSourceBody KilogramSphere(const char* nuclide, double density) {
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, kBundledDataDir.c_str());
    EXPECT_NE(database, nullptr) << "no bundled data at " << kBundledDataDir;
    CIsotopeMixture metal;
    metal.setDatabase(database);
    CIsotope isotope;
    isotope.fromString(nuclide);
    metal[isotope] = 1.0;
    SSourceBody body;
    body.m_material = MaterialOfMixture(metal, std::string(nuclide) + " metal");
    body.m_density = density;
    body.m_geometry.m_shape = EBodyShape::Sphere;
    body.m_geometry.m_radius = std::cbrt(1000.0 / density * 3.0 / (4.0 * kPi));
    return body;
}

// A 1 kg sphere of plutonium metal (alpha phase, 19.84 g/cm3) lets 0.2 % of the 59.5 keV and
// 5.6 % of the 413.7 keV photons out; one of uranium (19.05 g/cm3), 1.1 % of the 185.7 keV ones.
TEST(KilogramSphere, EscapeOfPlutoniumAndUraniumLines) {
    const CAttenuationData& data = BundledAttenuation();
    const SSourceBody plutonium = KilogramSphere("Pu239", 19.84);
    EXPECT_NEAR(BodyMass(plutonium), 1000.0, 1e-9);
    const double low = BodyEscapeProbability(data, plutonium, 59.5409);
    const double high = BodyEscapeProbability(data, plutonium, 413.713);
    EXPECT_NEAR(low, 0.002, 0.0005);
    EXPECT_NEAR(high, 0.056, 0.0005);
    EXPECT_NEAR(BodyEscapeProbability(data, KilogramSphere("U235", 19.05), 185.72), 0.011, 0.0005);
    // The dose far away is the escaping emission over 4 pi r^2.
    const SDoseRate dose = BodyDoseRate(data, plutonium, {{413.713, 1e6}}, 1e4);
    EXPECT_NEAR(dose.m_lines[0].m_escaping, high * 1e6, 1e-6);
    EXPECT_NEAR(dose.m_fluenceRate * 4.0 * kPi * 1e8 / (high * 1e6), 1.0, 1e-6);
}

TEST(SourceBodyRefusal, NamesTheBadValue) {
    const CAttenuationData& data = BundledAttenuation();
    SSourceBody body;
    body.m_material = NamedMaterial(data, "water");
    body.m_geometry.m_shape = EBodyShape::Cylinder;
    body.m_geometry.m_radius = 1.0;
    body.m_density = -1.0;
    try {
        BodyMass(body);
        ADD_FAILURE() << "a negative density was taken";
    } catch (const CAttenuationError& error) {
        EXPECT_NE(std::string(error.what()).find("density -1 g/cm3"), std::string::npos)
            << error.what();
    }
    body.m_density = 1.0;
    try {
        BodyEscapeProbability(data, body, 100.0);  // a cylinder without its height
        ADD_FAILURE() << "a cylinder without height was taken";
    } catch (const CAttenuationError& error) {
        EXPECT_NE(std::string(error.what()).find("cylinder height (cm) 0"), std::string::npos)
            << error.what();
    }
    try {
        PointSourceDoseRate({{661.657, 1.0}}, 0.0);
        ADD_FAILURE() << "a distance of 0 was taken";
    } catch (const CAttenuationError& error) {
        EXPECT_NE(std::string(error.what()).find("distance 0 cm"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace ostrel

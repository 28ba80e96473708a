// Tests of the thick-target bremsstrahlung of electron spectra (ID.ELE) in a given material.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuclide/emission_constants.h"
#include "nuclide/ostrel_exception.h"
#include "photon/thick_target.h"

namespace ostrel {
namespace {

const std::string kBundled = OSTREL_SOURCE_DIR "/data";

// Atomic masses (AME2020) and the standard atomic weight of lead (IUPAC 2021), g/mol.
constexpr double kStrontium90 = 89.9077279;
constexpr double kLead = 207.2;

double sum(const std::vector<double>& values) {
    double total = 0.0;
    for (const double value : values) {
        total += value;
    }
    return total;
}

// Bin edges and values of a bremsstrahlung file (ID.BRM): the count on line 4, the edges
// after "Bin boundaries (keV)", the values after "Bin values".
void readBrem(const std::string& path, std::vector<double>& edges, std::vector<double>& values) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    std::vector<double>* target = nullptr;
    while (std::getline(in, line)) {
        if (line == "Bin boundaries (keV)") {
            target = &edges;
        } else if (line == "Bin values") {
            target = &values;
        } else if (target != nullptr) {
            std::istringstream numbers(line);
            double value = 0.0;
            while (numbers >> value) {
                target->push_back(value);
            }
        }
    }
    ASSERT_EQ(edges.size(), values.size() + 1) << path;
}

TEST(ThickTargetEffectiveZ, WeighsTheStoppingPowersOfTheElements) {
    EXPECT_DOUBLE_EQ(ThickTargetEffectiveZ({{82, kLead, 1.0}}), 82.0);
    // sum w Z^2 / A over sum w Z / A for 10 % strontium-90 in lead: 77.3.
    const double z = ThickTargetEffectiveZ({{38, kStrontium90, 0.1}, {82, kLead, 0.9}});
    const double expected = (0.1 * 38 * 38 / kStrontium90 + 0.9 * 82 * 82 / kLead) /
                            (0.1 * 38 / kStrontium90 + 0.9 * 82 / kLead);
    EXPECT_NEAR(z, expected, 1e-12);
    EXPECT_NEAR(z, 77.3, 0.1);
    EXPECT_DOUBLE_EQ(ThickTargetEffectiveZ({}), 0.0);
}

// The electron file of an emitter gives back its bundled spectrum in its own element: the
// thick-target part plus the internal bremsstrahlung: in total within 0.5 %, in every bin
// within 5 % (the interpolation of the grid, near the endpoints).
struct SOwnCase {
    const char* id;
    int z;
    double mass;  // atomic mass, u (AME2020; an isomer has its ground state's)
};

// The case as its test's name shows it.
void PrintTo(const SOwnCase& c, std::ostream* os) {
    *os << c.id;
}

class OwnElementTest : public ::testing::TestWithParam<SOwnCase> {};

TEST_P(OwnElementTest, ElectronFileGivesTheBundledSpectrum) {
    const auto& [id, z, mass] = GetParam();
    const SElectronSpectrum electrons = ReadElectronSpectrumFile(kBundled + "/" + id + ".ELE");
    std::vector<double> edges;
    std::vector<double> values;
    readBrem(kBundled + "/" + id + ".BRM", edges, values);
    const SThickTargetPhotons thick = ThickTargetOfElectrons(electrons, z, edges);
    ASSERT_EQ(thick.photons.size(), values.size());
    double photons = sum(thick.photons);
    if (!electrons.internalPhotons.empty()) {
        ASSERT_EQ(electrons.internalEdges, edges);
        photons += sum(electrons.internalPhotons);
    }
    // The file's values are per decay times ln 2 N_A / (1.4e17 M); only the ratio matters.
    const double scale = sum(values) / photons;
    double worst = 0.0;
    for (std::size_t j = 0; j < values.size(); ++j) {
        const double internal =
            electrons.internalPhotons.empty() ? 0.0 : electrons.internalPhotons[j];
        if (values[j] > 1e-3 * sum(values) / values.size()) {
            worst =
                std::max(worst, std::fabs((thick.photons[j] + internal) * scale / values[j] - 1.0));
        }
    }
    EXPECT_LT(worst, 0.05);
    // The scale is the per-gram factor of the file: ln 2 N_A / (1.4e17 M), M in g/mol.
    const double perGram = 0.693147180559945309 * kAvogadro / (1.4e17 * mass);
    EXPECT_NEAR(scale / perGram, 1.0, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Emitters, OwnElementTest,
                         ::testing::Values(SOwnCase{"SR90", 38, 89.90772787},
                                           SOwnCase{"Y90", 39, 89.907141749},
                                           SOwnCase{"CS137", 55, 136.907089296},
                                           SOwnCase{"BA137M", 56, 136.905827207}));

// Electrons stopping in lead radiate about twice as much as in strontium: 10 weight percent
// Sr-90 in lead, by the effective Z of the mixture, gives 1.6 to 2.2 times the
// bremsstrahlung per gram of Sr-90 of pure Sr-90, in photons and in energy, the internal
// bremsstrahlung (the same in both) included.
TEST(ThickTarget, StrontiumInLeadRadiatesAboutTwiceAsMuch) {
    const SElectronSpectrum electrons = ReadElectronSpectrumFile(kBundled + "/SR90.ELE");
    const std::vector<double>& edges = electrons.internalEdges;
    ASSERT_GE(edges.size(), 3u);
    const double internal = sum(electrons.internalPhotons);
    const double lead = ThickTargetEffectiveZ({{38, kStrontium90, 0.1}, {82, kLead, 0.9}});
    const SThickTargetPhotons pure = ThickTargetOfElectrons(electrons, 38.0, edges);
    const SThickTargetPhotons inLead = ThickTargetOfElectrons(electrons, lead, edges);
    const double photons = (sum(inLead.photons) + internal) / (sum(pure.photons) + internal);
    EXPECT_GT(photons, 1.6);
    EXPECT_LT(photons, 2.2);
    const double energy = inLead.radiatedEnergy / pure.radiatedEnergy;
    EXPECT_GT(energy, 1.6);
    EXPECT_LT(energy, 2.2);
}

struct SBadFile {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const SBadFile& bad, std::ostream* os) {
    *os << bad.name;
}

class BadElectronFileTest : public ::testing::TestWithParam<SBadFile> {};

TEST_P(BadElectronFileTest, IsRefusedNamingTheLine) {
    const SBadFile& bad = GetParam();
    const std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string("ostrel-ele-") + bad.name + "-" + std::to_string(::getpid()) + ".ELE"))
            .string();
    {
        std::ofstream out(path);
        out << bad.text;
    }
    try {
        ReadElectronSpectrumFile(path);
        ADD_FAILURE() << "read " << bad.name;
    } catch (const CDataFileError& error) {
        EXPECT_EQ(std::string(error.what()), path + bad.message);
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadElectronFileTest,
    ::testing::Values(
        SBadFile{"CutShort", "Electrons\nBetas\n2           Beta spectrum points\n",
                 ":3: the file ends where discrete electron energies should follow"},
        SBadFile{"BadCount", "Electrons\nBetas\nmany        Beta spectrum points\n0\n0\n0\n",
                 ":3: the count of beta spectrum points is not a number of 0 or more: \"many   "
                 "    \""},
        SBadFile{"BadNumber", "Electrons\nBetas\n2\n0\n0\n0\nBeta energies (keV)\n0          x\n",
                 ":8: beta energies: field 2 is not a number: \"x\""},
        SBadFile{"WrongTitle", "Electrons\nBetas\n0\n0\n0\n0\nBeta energies\n",
                 ":7: expected the line \"Beta energies (keV)\", found \"Beta energies\""}),
    [](const ::testing::TestParamInfo<SBadFile>& info) { return std::string(info.param.name); });

TEST(ReadElectronSpectrumFile, NamesAFileThatCannotBeOpened) {
    EXPECT_THROW(ReadElectronSpectrumFile(kBundled + "/NOSUCH.ELE"), CDataFileError);
}

}  // namespace
}  // namespace ostrel

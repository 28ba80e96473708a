// Conversion of the ENDF-6 fixtures, checked rule by rule through the library's loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bremsstrahlung_model.h"
#include "conversion_report.h"
#include "convert_error.h"
#include "converter.h"
#include "converter_test_support.h"
#include "decay/decay_computer.h"
#include "electron_sources.h"
#include "legacy/legacy_convert.h"
#include "nuclide/database_builder.h"
#include "nuclide/emission_constants.h"
#include "photon/photon_computer.h"

namespace ostrel::convert {
namespace {

using testing::CopyDirectory;
using testing::CScratchDirectory;
using testing::kEvaluationDir;
using testing::kMalformedDir;
using testing::kMassTable;
using testing::ReadText;
using testing::WriteText;

// Dividing this by a half-life gives the decay constant. photonsPerDecay and the rebinning test
// use it to pass between values per decay and values per gram.
constexpr double kLn2 = 0.693147180559945309;
// EXPECT_NEAR takes an absolute tolerance, so the tests multiply this by the expected value where
// that is far from 1.
constexpr double kTight = 1e-9;  // relative: what the fixed columns keep of exact inputs

// Runs the converter in process with the fixture mass table. A matrixZ of 0 leaves the
// bremsstrahlung at the emitter's own atomic number: the default run of Cs-137 is compared with a
// model built for 55.
SConversionResult convert(const std::string& evaluation, const std::string& output,
                          double matrixZ = 0.0, bool skipUnreadable = false) {
    SConverterOptions options;
    options.evaluationDirectory = evaluation;
    options.massTable = kMassTable;
    options.outputDirectory = output;
    options.matrixZ = matrixZ;
    options.skipUnreadable = skipUnreadable;
    // A fixed text, not the real paths. The README repeats it, so a real output path here would
    // make two runs into different directories differ, and SecondRunWritesTheSameBytes would fail.
    options.command = "ostrel-convert evaluation mass_table.txt out";
    return RunConversion(options);
}

// The trailing m of a name is part of the key: Ba-137 and Ba-137m are two nuclides with records of
// their own.
CIsotope nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// The fixtures converted once, into a directory of the suite, and loaded by the library.
class ConversionTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The order matters: the directory must exist
    // before the conversion fills it, and the loader reads what the conversion wrote. The tests
    // only read the results, so they can share them and run in any order.
    static void SetUpTestSuite() {
        s_scratch = std::make_unique<CScratchDirectory>();
        s_result = std::make_unique<SConversionResult>(
            convert(kEvaluationDir, s_scratch->path().string()));
        s_database = ConvertLegacy({0, s_scratch->path().string()});
    }
    // Releases in the reverse order of creation, the directory last, instead of leaving the
    // statics to the end of the program.
    static void TearDownTestSuite() {
        s_database.reset();
        s_result.reset();
        s_scratch.reset();
    }

    // Throws instead of returning null, so a missing record fails the one test that asked for it
    // and callers can use the reference directly. Do not keep the reference beyond
    // TearDownTestSuite, which resets the database.
    static const CIsotopeData& record(const char* name) {
        const CIsotopeData* data = s_database->getIsotopeData(nuclide(name));
        if (data == nullptr) {
            throw std::runtime_error(std::string("no record of ") + name);
        }
        return *data;
    }
    // Returns the first mode with this daughter. That is enough because the converter merges modes
    // that lead to the same daughter; a second one would stay unseen here.
    static const CDecayMode& modeTo(const CIsotopeData& data, const char* daughter) {
        for (auto mode = data.decaysBegin(); mode != data.decaysEnd(); ++mode) {
            if (mode->getDaughter() == nuclide(daughter)) {
                return *mode;
            }
        }
        throw std::runtime_error(std::string("no mode to ") + daughter);
    }
    // Copies the range into a vector so that tests can check the number of lines and index them.
    // The order is the loader's, and tests rely on it, for example on gammas coming before X-rays.
    static std::vector<CPhoton> photons(const CDecayMode& mode) {
        return std::vector<CPhoton>(mode.beginPhotons(), mode.endPhotons());
    }
    static const SConversionSummary& summary() { return s_result->summary; }
    // The raw text of a written file, for what cannot be seen through the loader, such as lines it
    // drops or the names of linked files.
    static std::string file(const std::string& name) {
        return ReadText((s_scratch->path() / name).string());
    }

    // GoogleTest builds a new fixture object for each test, so results that are to outlive one
    // test have to be static.
    static std::unique_ptr<CScratchDirectory> s_scratch;
    static std::unique_ptr<SConversionResult> s_result;
    static std::unique_ptr<CIsotopeDatabase> s_database;
};

std::unique_ptr<CScratchDirectory> ConversionTest::s_scratch;
std::unique_ptr<SConversionResult> ConversionTest::s_result;
std::unique_ptr<CIsotopeDatabase> ConversionTest::s_database;

TEST_F(ConversionTest, EveryNuclideOfTheEvaluationHasARecord) {
    // ASSERT, not EXPECT, because the loop below dereferences the database.
    ASSERT_NE(s_database, nullptr);
    std::vector<std::string> names;
    for (auto it = s_database->isotopesBegin(); it != s_database->isotopesEnd(); ++it) {
        names.push_back(it->first.toString());
    }
    // The files' nuclides (the neutron has no name) and the six daughters without a file.
    const std::vector<std::string> expected = {
        "Be-8",   "Li-9",   "Be-9",   "N-17",   "O-16",    "O-17",  "Ne-22",  "Na-22",
        "Co-60",  "Ni-60",  "Cs-137", "Ba-137", "Ba-137m", "W-182", "Tl-180", "Tl-208",
        "Bi-184", "Bi-212", "Po-212", "Cm-248", "Cf-252",  "Fm-258"};
    std::vector<std::string> sorted = expected;
    // Both lists are sorted as text, so the comparison does not depend on the order in which the
    // database iterates.
    std::sort(sorted.begin(), sorted.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, sorted);
    // 17 files less the neutron's give 16 nuclides, and the 6 daughters without a file make 22.
    EXPECT_EQ(summary().nuclides, 22);
    EXPECT_EQ(summary().evaluationFiles, 17);
    ASSERT_FALSE(summary().leftOutNuclides.empty());
    EXPECT_EQ(summary().leftOutNuclides.front().what, "dec-000_Nn_001.endf (ZA 1, state 0)");
}

TEST_F(ConversionTest, GroundStateAndIsomer) {
    const CIsotopeData& ground = record("Ba-137");
    // No modes and a half-life of 0 together mark a stable nuclide. Fm-258 below also has no
    // modes, but keeps a half-life.
    EXPECT_EQ(ground.getNDecayModes(), 0);
    EXPECT_EQ(ground.getHalflife(), 0.0);
    EXPECT_DOUBLE_EQ(ground.getAtomicMass(), 136.905827207);  // AME2020

    const CIsotopeData& isomer = record("Ba-137m");
    EXPECT_STREQ(isomer.getName(), "Ba-137m");
    EXPECT_DOUBLE_EQ(isomer.getHalflife(), 153.12);
    EXPECT_DOUBLE_EQ(isomer.getAtomicMass(), 136.905827207);  // the ground state's mass
    ASSERT_EQ(isomer.getNDecayModes(), 1);
    const CDecayMode& it = modeTo(isomer, "Ba-137");
    EXPECT_DOUBLE_EQ(it.getBranchFraction(), 1.0);
    const std::vector<CPhoton> lines = photons(it);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].getEnergy(), 661.657);
    EXPECT_NEAR(lines[0].getFraction(), 0.899, 0.899 * kTight);
    // relError is the uncertainty over the intensity, here 0.003 / 0.899 = 0.00334. The tolerance
    // of 1e-7 is absolute.
    EXPECT_NEAR(CDatabaseBuilder::relError(lines[0]), 0.003 / 0.899, 1e-7);
    EXPECT_DOUBLE_EQ(lines[1].getEnergy(), 31.817);  // X-rays (STYP 9) follow the gammas
    EXPECT_NEAR(lines[2].getFraction(), 0.0384, 0.0384 * kTight);
}

TEST_F(ConversionTest, BranchingNuclideCarriesEachBranchAndItsLinesOnTheLargestMode) {
    const CIsotopeData& cs = record("Cs-137");
    EXPECT_DOUBLE_EQ(cs.getHalflife(), 9.492526e8);
    ASSERT_EQ(cs.getNDecayModes(), 2);
    const CDecayMode& toGround = modeTo(cs, "Ba-137");
    const CDecayMode& toIsomer = modeTo(cs, "Ba-137m");
    // The two fractions add up to 1: 0.0530055 + 0.9469945.
    EXPECT_DOUBLE_EQ(toGround.getBranchFraction(), 0.0530055);
    EXPECT_DOUBLE_EQ(toIsomer.getBranchFraction(), 0.9469945);
    // The smaller branch gets no lines at all; the one line of Cs-137 sits on the mode to the
    // isomer.
    EXPECT_TRUE(photons(toGround).empty());
    const std::vector<CPhoton> lines = photons(toIsomer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].getEnergy(), 283.5);
    // Per decay of the mode, so that the partial rate times it is the evaluation's rate.
    EXPECT_NEAR(lines[0].getFraction() * toIsomer.getBranchFraction(), 5.8e-6, 5.8e-6 * 1e-6);
    // Dividing by the branch fraction scales intensity and uncertainty alike, so the relative
    // error stays 8e-7 / 5.8e-6 = 0.138.
    EXPECT_NEAR(CDatabaseBuilder::relError(lines[0]), 8e-7 / 5.8e-6, 1e-6);
    // Through the isomer: 0.9469945 x 0.899 photons of 661.657 keV per decay of Cs-137.
    EXPECT_NEAR(toIsomer.getBranchFraction() *
                    photons(modeTo(record("Ba-137m"), "Ba-137"))[0].getFraction(),
                0.851348, 1e-6);
}

TEST_F(ConversionTest, MultiParticleModeReachesItsDaughter) {
    const CIsotopeData& n17 = record("N-17");
    ASSERT_EQ(n17.getNDecayModes(), 2);
    const CDecayMode& betaNeutron = modeTo(n17, "O-16");  // beta- then a neutron: Z+1, A-1
    EXPECT_DOUBLE_EQ(betaNeutron.getBranchFraction(), 0.95);
    const std::vector<CPhoton> lines = photons(betaNeutron);
    ASSERT_EQ(lines.size(), 1u);
    // Stored per decay of the mode: 0.03 / 0.95 = 0.03158.
    EXPECT_NEAR(lines[0].getFraction() * 0.95, 0.03, 0.03 * 1e-6);
    // The summary counts over the whole evaluation, not for this nuclide alone.
    EXPECT_EQ(summary().continuousGammaSpectra, 1);
}

TEST_F(ConversionTest, DaughterWithoutAFileBecomesAStableRecord) {
    EXPECT_DOUBLE_EQ(modeTo(record("N-17"), "O-17").getBranchFraction(), 0.05);
    const CIsotopeData& o17 = record("O-17");
    EXPECT_EQ(o17.getNDecayModes(), 0);
    EXPECT_EQ(o17.getHalflife(), 0.0);
    EXPECT_DOUBLE_EQ(o17.getAtomicMass(), 16.99913175595);
    EXPECT_EQ(summary().missingDaughters, 6);
    // Not in the mass table: the mass of a parent with the same mass number (Po-212 from
    // Bi-212), else its mass number (Be-8 from Li-9).
    EXPECT_DOUBLE_EQ(record("Po-212").getAtomicMass(), 211.99128503);
    EXPECT_DOUBLE_EQ(record("Be-8").getAtomicMass(), 8.0);
}

TEST_F(ConversionTest, FissionIsLeftOutButTheHalflifeStays) {
    const CIsotopeData& cf = record("Cf-252");
    ASSERT_EQ(cf.getNDecayModes(), 1);
    // The remaining branch is not scaled up to 1. The missing 0.03092 is the fission share, so the
    // half-life times this fraction still gives the true rate of the alpha branch.
    EXPECT_DOUBLE_EQ(modeTo(cf, "Cm-248").getBranchFraction(), 0.96908);
    EXPECT_DOUBLE_EQ(cf.getHalflife(), 8.346805e7);
    const CIsotopeData& fm = record("Fm-258");  // fission only
    // No modes but a half-life above 0: the nuclide decays, only its products are not followed. A
    // half-life of 0 would make it read as stable.
    EXPECT_EQ(fm.getNDecayModes(), 0);
    EXPECT_DOUBLE_EQ(fm.getHalflife(), 3.7e-4);
    EXPECT_EQ(summary().fissionModes, 2);
    // Counts by reason, because the list of modes left out also holds modes dropped for other
    // reasons.
    const auto fission = std::count_if(
        summary().leftOutModes.begin(), summary().leftOutModes.end(),
        [](const SLeftOut& m) { return m.reason == "fission has no single daughter"; });
    EXPECT_EQ(fission, 2);
}

TEST_F(ConversionTest, MassFromAwrWhereTheTableHasNone) {
    // AWR is the mass in units of the neutron's mass, so it is multiplied by that mass in atomic
    // mass units: 255.84 x 1.00866491595 = 258.0568.
    EXPECT_DOUBLE_EQ(record("Fm-258").getAtomicMass(), 255.84 * 1.00866491595);
    EXPECT_EQ(summary().massesFromAwr, 1);
}

TEST_F(ConversionTest, PositronEmitterKeepsItsAnnihilationPhotons) {
    const CIsotopeData& na = record("Na-22");
    ASSERT_EQ(na.getNDecayModes(), 1);
    const CDecayMode& ec = modeTo(na, "Ne-22");
    const std::vector<CPhoton> lines = photons(ec);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[2].getEnergy(), 510.9989);
    // FD x RI = 0.9 x 1.998778 annihilation photons per decay, with the uncertainties of
    // both factors.
    EXPECT_NEAR(lines[2].getFraction(), 0.9 * 1.998778, 1.8 * kTight);
    // Relative uncertainties of a product add in quadrature: 0.01 and 0.0010006 give 0.01005.
    EXPECT_NEAR(CDatabaseBuilder::relError(lines[2]), std::hypot(0.009 / 0.9, 0.002 / 1.998778),
                1e-7);
    // The gamma line is scaled by the same factor 0.9, which gives 5.5665e-4 per decay.
    EXPECT_NEAR(lines[1].getFraction(), 0.9 * 6.185e-4, 1e-9);
    EXPECT_GT(ec.getNBremBins(), 0);  // positrons radiate too
}

TEST_F(ConversionTest, LinesTheLoaderLeavesOutAreWrittenAllTheSame) {
    // Co-60 has a line of intensity 0 and one whose uncertainty equals its intensity: the
    // data file keeps them, the loader drops them.
    const std::vector<CPhoton> lines = photons(modeTo(record("Co-60"), "Ni-60"));
    // Guards the indexing below, and shows that two of the four lines in the file did not come
    // through.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].getEnergy(), 1173.228);
    EXPECT_DOUBLE_EQ(lines[1].getEnergy(), 1332.492);
    EXPECT_NEAR(lines[1].getFraction(), 0.999826, 1e-9);
    EXPECT_NE(file("CO60.GAM").find("Number of lines:     4"), std::string::npos);
    // The converter works this number out itself, before the loader has run. It has to follow the
    // loader's rule for dropping lines: 4 written less 2 dropped are the 2 loaded above.
    EXPECT_EQ(summary().linesLoaderDrops, 2);
}

TEST_F(ConversionTest, EachModeWithLinesHasAGammaFileOfItsOwn) {
    const CIsotopeData& bi = record("Bi-212");
    const std::vector<CPhoton> beta = photons(modeTo(bi, "Po-212"));
    const std::vector<CPhoton> alpha = photons(modeTo(bi, "Tl-208"));
    ASSERT_EQ(beta.size(), 1u);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_DOUBLE_EQ(beta[0].getEnergy(), 727.33);
    // Each line is divided by the fraction of its own mode: 0.0667 / 0.6406 = 0.1041 here and
    // 0.0106 / 0.3594 = 0.0295 for the alpha mode.
    EXPECT_NEAR(beta[0].getFraction() * 0.6406, 0.0667, 1e-9);
    EXPECT_DOUBLE_EQ(alpha[0].getEnergy(), 39.857);
    EXPECT_NEAR(alpha[0].getFraction() * 0.3594, 0.0106, 1e-9);
    // The first gamma file names the file of the second mode, which has the same stem with a B
    // added.
    EXPECT_NE(file("BI212.GAM").find("BI212B.GAM"), std::string::npos);
    EXPECT_NE(file("BI212B.GAM").find("39.857"), std::string::npos);
    // Modes without lines share one file without lines.
    EXPECT_NE(file("CS137.GAM").find("NOLINES.GAM"), std::string::npos);
}

TEST_F(ConversionTest, ModesToTheSameDaughterAreMerged) {
    const CIsotopeData& bi = record("Bi-184");
    ASSERT_EQ(bi.getNDecayModes(), 1);
    // The fraction of the merged mode has to cover the whole decay, since no other mode is left to
    // carry a part of it.
    EXPECT_DOUBLE_EQ(modeTo(bi, "Tl-180").getBranchFraction(), 1.0);
    EXPECT_EQ(summary().mergedModes, 1);
}

TEST_F(ConversionTest, NuclideWithoutAHalflifeIsStable) {
    const CIsotopeData& w = record("W-182");
    EXPECT_EQ(w.getNDecayModes(), 0);
    EXPECT_EQ(w.getHalflife(), 0.0);
    // Hf-178 is what an alpha decay of W-182 would leave. A record of it would mean that a mode
    // had been followed although the nuclide is taken as stable.
    EXPECT_EQ(s_database->getIsotopeData(nuclide("Hf-178")), nullptr);
}

TEST_F(ConversionTest, FileWithShiftedColumnsIsReadLeniently) {
    const CIsotopeData& li = record("Li-9");
    EXPECT_DOUBLE_EQ(li.getHalflife(), 0.1783);
    EXPECT_DOUBLE_EQ(modeTo(li, "Be-8").getBranchFraction(), 0.505);
    EXPECT_DOUBLE_EQ(modeTo(li, "Be-9").getBranchFraction(), 0.495);
    // Exactly one warning in the whole run: the other files must read without one. ASSERT also
    // guards the index below.
    ASSERT_EQ(s_result->warnings.size(), 1u);
    EXPECT_NE(s_result->warnings[0].find("dec-003_Li_009.endf"), std::string::npos);
}

TEST_F(ConversionTest, ABetaEmitterHasItsSpectrumOnOneModeOnly) {
    // Counts modes with spectrum bins in two ways: per nuclide, where at most one is allowed, and
    // over the whole database. The spectrum holds the photons of all the nuclide's electrons, so a
    // second copy on another mode would count them twice.
    int carriers = 0;
    for (auto it = s_database->isotopesBegin(); it != s_database->isotopesEnd(); ++it) {
        int modes = 0;
        for (auto mode = it->second->decaysBegin(); mode != it->second->decaysEnd(); ++mode) {
            modes += mode->getNBremBins() > 0 ? 1 : 0;
        }
        EXPECT_LE(modes, 1) << it->first.toString();
        carriers += modes;
    }
    EXPECT_EQ(carriers, 5);  // Co-60, Na-22, N-17, Cs-137, Bi-212
    // The converter's own count must agree with what the loader finds.
    EXPECT_EQ(summary().spectra, 5);
    EXPECT_GT(modeTo(record("Cs-137"), "Ba-137m").getNBremBins(), 0);
    EXPECT_EQ(modeTo(record("Cs-137"), "Ba-137").getNBremBins(), 0);
}

// Bin values summed and scaled back: photons per decay, as the model gives them.
double photonsPerDecay(const CDecayMode& mode, double atomicMass) {
    // The mode has to carry a spectrum, because the pointer is used directly. The callers pass the
    // Cs-137 mode to Ba-137m, which has one.
    const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(mode);
    double sum = 0.0;
    for (const double value : brem->m_binValues) {
        sum += value;
    }
    // Undoes the scaling of the written bin values. ln 2 x Avogadro / mass is the activity of one
    // gram times the half-life; the half-life itself does not appear. A change to the converter's
    // scaling must be matched here.
    return sum * 1.4e17 * atomicMass / (kLn2 * kAvogadro);
}

TEST_F(ConversionTest, SpectrumValuesAreScaledForThePhotonEngine) {
    const CIsotopeData& cs = record("Cs-137");
    // The electrons of the evaluation, as the converter collects them (shapes, fitted
    // factor, internal bremsstrahlung): only the scaling is under test here.
    const SElectronSources sources =
        CollectElectrons(ReadEndfDecayFile(kEvaluationDir + "/dec-055_Cs_137.endf")).sources;
    // 55 is the atomic number of caesium, as in a run without a matrix option. No edges are
    // passed, so the model picks its own, and the exact comparison of edges below holds only while
    // the converter does the same.
    const SBremSpectrum model = CBremsstrahlungModel(55.0).compute(sources);
    double expected = 0.0;
    for (const double photons : model.photons) {
        expected += photons;
    }
    // The mode to the isomer carries the photons of the whole nuclide per decay of Cs-137, so the
    // sum is not divided by the branch fraction.
    EXPECT_NEAR(photonsPerDecay(modeTo(cs, "Ba-137m"), cs.getAtomicMass()), expected,
                1e-4 * expected);
    const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(modeTo(cs, "Ba-137m"));
    EXPECT_EQ(brem->m_binEdges, model.edges);
}

TEST(Conversion, MatrixOptionSetsTheAtomicNumberOfTheBremsstrahlung) {
    const CScratchDirectory own;
    const CScratchDirectory lead;
    convert(kEvaluationDir, own.path().string());
    convert(kEvaluationDir, lead.path().string(), 82.0);
    const auto ownDb = ConvertLegacy({0, own.path().string()});
    const auto leadDb = ConvertLegacy({0, lead.path().string()});
    const CIsotope cs = nuclide("Cs-137");
    const CIsotope isomer = nuclide("Ba-137m");
    auto brem = [&](const CIsotopeDatabase& db) {
        const CIsotopeData* data = db.getIsotopeData(cs);
        for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
            if (mode->getDaughter() == isomer) {
                return photonsPerDecay(*mode, data->getAtomicMass());
            }
        }
        // Reached only when the mode is missing. A zero on either side makes the ratio 0, infinite
        // or not a number, and each of these fails at least one of the bounds below.
        return 0.0;
    };
    // The yield grows nearly in proportion to Z for these energies.
    const double ratio = brem(*leadDb) / brem(*ownDb);
    // 82 / 55 = 1.491, so the ratio has to lie between 1.416 and 1.491: close to proportional, but
    // a little below it.
    EXPECT_GT(ratio, 0.95 * 82.0 / 55.0);
    EXPECT_LT(ratio, 82.0 / 55.0);
    EXPECT_NE(ReadText(lead / "CS137.BRM").find("matrix Z = 82"), std::string::npos);
    EXPECT_NE(ReadText(lead / "README").find("Z = 82 for every emitter"), std::string::npos);
}

// The photon engine rebins a spectrum through a spline at its bin middles: on the engine's
// own bins the result must follow the model's exact bin contents. Its shape (each bin against
// the mean over the range) stays within a few percent whether the target bins are finer or
// coarser than the source bins; the scale moves a little with coarse bins, because the engine
// takes each bin's content at its middle, and the steep first bin sets the normalisation.
struct SRebinCase {
    const char* name;
    double width;  // equal target bins of this width, keV, from 0
};

// The case as its test's name shows it.
void PrintTo(const SRebinCase& c, std::ostream* os) {
    *os << c.name;
}

class RebinningTest : public ::testing::TestWithParam<SRebinCase> {};

// Takes Co-60 the whole way from the written files through the loader and the decay computer to
// the photon engine, and compares the result with the model computed directly on the same bins.
TEST_P(RebinningTest, PhotonEngineKeepsTheShape) {
    const SRebinCase& c = GetParam();
    const CScratchDirectory scratch;
    convert(kEvaluationDir, scratch.path().string());
    const auto database = ConvertLegacy({0, scratch.path().string()});
    const CIsotope co60 = nuclide("Co-60");
    const CIsotopeData* data = database->getIsotopeData(co60);

    CDecayComputer decay;
    // Keep this order: the database first, then the input, then the ageing, and only then the
    // photon computer, which is built on the finished mixture. An age of 0 leaves pure Co-60,
    // which the comparison assumes.
    decay.initialize(database.get());
    decay.addInputItem(co60, 1.0);
    decay.ageMixture(0.0);
    CPhotonComputer photons(decay);
    std::vector<double> edges;
    // The upper edge of 1600 is included: 2 keV bins give 801 edges, 50 keV bins 33. The sum is
    // exact for whole-number widths; a width such as 0.1 could miss the last edge by rounding.
    for (double e = 0.0; e <= 1600.0; e += c.width) {
        edges.push_back(e);
    }
    photons.setBinning(CPhotonComputer::BREM, edges);
    photons.computeGammas(0);
    const std::vector<double>& values = photons.getBrem().m_values;

    // Leaves out the edge at 0, so the model's first bin is the engine's second. This is the
    // reason for the offset in the loop below.
    const std::vector<double> modelEdges(edges.begin() + 1, edges.end());
    // The electrons of Co-60 given by hand as two branches, 0.9988 + 0.0012 = 1 per decay. 27 is
    // the atomic number of cobalt, which a run without a matrix option uses.
    const SBremSpectrum model = CBremsstrahlungModel(27.0).compute(
        {{317.88, 0.9988, 28, false, 0, {}}, {1491.38, 0.0012, 28, false, 0, {}}}, {}, modelEdges);
    // Atoms per gram times the decay constant: decays per second of one gram. It turns the model's
    // photons per decay into the engine's scale for the input amount of 1.0.
    const double perDecay = kLn2 / data->getHalflife() * kAvogadro / data->getAtomicMass();
    // Target bin [edges[k-1], edges[k]] is value k; the model's bin k - 2 starts at edges[1].
    std::vector<double> ratios;
    // Starts at 2, the first value that has a model bin. With 50 keV bins, value 2 is 50 to 100
    // keV and pairs with model bin 0.
    for (std::size_t k = 2; k < values.size(); ++k) {
        const double middle = 0.5 * (edges[k - 1] + edges[k]);
        if (middle >= 20.0 && middle <= 250.0) {
            ratios.push_back(values[k] / (model.photons[k - 2] * perDecay));
        }
    }
    // The coarse case passes only just: the middles 75, 125, 175 and 225 lie in the range, which
    // makes 4 ratios. A wider bin or a narrower range would fail here.
    ASSERT_GT(ratios.size(), 3u);
    double mean = 0.0;
    for (const double ratio : ratios) {
        mean += ratio / static_cast<double>(ratios.size());
    }
    EXPECT_NEAR(mean, 1.0, 0.1);
    for (const double ratio : ratios) {
        // Dividing by the mean takes out the common scale, so this checks the shape alone, more
        // tightly than the scale above.
        EXPECT_NEAR(ratio / mean, 1.0, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Binnings, RebinningTest,
                         ::testing::Values(SRebinCase{"Fine", 2.0}, SRebinCase{"Medium", 10.0},
                                           SRebinCase{"Coarse", 50.0}),
                         [](const ::testing::TestParamInfo<SRebinCase>& info) {
                             // The name becomes the end of the test's name, so it must be unique
                             // in the list and made of letters and digits.
                             return info.param.name;
                         });

TEST(Conversion, SecondRunWritesTheSameBytes) {
    const CScratchDirectory first;
    const CScratchDirectory second;
    convert(kEvaluationDir, first.path().string());
    convert(kEvaluationDir, second.path().string());
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(first.path())) {
        files[entry.path().filename().string()] = ReadText(entry.path().string());
    }
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(second.path())) {
        const std::string name = entry.path().filename().string();
        // ASSERT comes before files[name], because the map would add an empty entry for an unknown
        // name and so change the size compared below.
        ASSERT_EQ(files.count(name), 1u) << name;
        EXPECT_EQ(files[name], ReadText(entry.path().string())) << name;
        ++compared;
    }
    // The loop finds names that only the second run wrote; equal counts rule out names that only
    // the first run wrote.
    EXPECT_EQ(compared, static_cast<int>(files.size()));
    // Into the same directory again: the same files, and a stale data file is gone.
    WriteText(first / "XX1.GAM", "stale");
    // The directory bears the converter's mark and XX1.GAM is named like a data file, so the run
    // replaces the directory. A foreign name such as notes.txt would make it refuse.
    convert(kEvaluationDir, first.path().string());
    EXPECT_FALSE(std::filesystem::exists(first.path() / "XX1.GAM"));
    EXPECT_EQ(ReadText(first / "CS137.GAM"), files["CS137.GAM"]);
}

TEST(Conversion, RefusesADirectoryItDidNotWrite) {
    const CScratchDirectory scratch;
    WriteText(scratch / "notes.txt", "mine");
    EXPECT_THROW(convert(kEvaluationDir, scratch.path().string()), CConvertError);
    EXPECT_EQ(ReadText(scratch / "notes.txt"), "mine");
    // No index means that the refusal came before anything was written into the directory.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Index"));
}

TEST(Conversion, MalformedRecordStopsTheRunAndNamesFileAndLine) {
    const CScratchDirectory scratch;
    try {
        convert(kMalformedDir, (scratch.path() / "out").string());
        // Reached only if convert returns normally. FAIL ends the test at once; try and catch are
        // used because the fields of the error are checked as well.
        FAIL() << "no error";
    } catch (const CConvertError& error) {
        EXPECT_EQ(error.file(), kMalformedDir + "/dec-027_Co_060.endf");
        EXPECT_EQ(error.line(), 8);
    }
    // The output directory is not even created, so a failed run leaves nothing that could be taken
    // for a data directory.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "out"));
}

TEST(Conversion, MalformedRecordCanBeLeftOut) {
    const CScratchDirectory scratch;
    const std::filesystem::path evaluation = scratch.path() / "evaluation";
    CopyDirectory(kEvaluationDir, evaluation);
    // Replaces the good Co-60 file under the same name, so the evaluation keeps its number of
    // files and differs in this one only.
    std::filesystem::copy_file(kMalformedDir + "/dec-027_Co_060.endf",
                               evaluation / "dec-027_Co_060.endf",
                               std::filesystem::copy_options::overwrite_existing);
    const SConversionResult result =
        convert(evaluation.string(), (scratch.path() / "out").string(), 0.0, true);
    const auto database = ConvertLegacy({0, (scratch.path() / "out").string()});
    EXPECT_EQ(database->getIsotopeData(nuclide("Co-60")), nullptr);
    // Ni-60 is the daughter of Co-60, but its record does not depend on the Co-60 file being
    // readable.
    EXPECT_NE(database->getIsotopeData(nuclide("Ni-60")), nullptr);
    ASSERT_FALSE(result.summary.leftOutNuclides.empty());
    // In the full run the neutron heads this list; here the unreadable file does.
    EXPECT_EQ(result.summary.leftOutNuclides.front().what, "dec-027_Co_060.endf");
    // The reason keeps the line number, the same 8 that the strict run reports through
    // error.line().
    EXPECT_NE(result.summary.leftOutNuclides.front().reason.find(":8: field 5"), std::string::npos);
    EXPECT_NE(SummaryDetails(result.summary).find("dec-027_Co_060.endf"), std::string::npos);
}

TEST_F(ConversionTest, ReadmeGivesTheRunAndTheCounts) {
    const std::string readme = file("README");
    // rfind with position 0 can match only at the start, so this tests that the README begins with
    // the sentence.
    EXPECT_EQ(readme.rfind("Ostrel nuclear data directory, written by ostrel-convert.", 0), 0u);
    EXPECT_NE(readme.find("Command:      ostrel-convert evaluation mass_table.txt out"),
              std::string::npos);
    EXPECT_NE(readme.find(std::string("ostrel-convert ") + ConverterVersion()), std::string::npos);
    // The block of counts must appear word for word, so the README cannot drift from the summary.
    EXPECT_NE(readme.find(SummaryCounts(summary())), std::string::npos);
    EXPECT_NE(readme.find("Koch"), std::string::npos);
    EXPECT_NE(readme.find("Ostrel converter test fixture"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::convert

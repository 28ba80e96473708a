// Tests of the bremsstrahlung matrix: the "matrix" word, and the thick-target spectrum of the
// emitters' electrons computed in it (or in the material as given) when a problem is run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "facade/problem.h"
#include "facade/result.h"
#include "legacy/record_cache.h"
#include "nuclide/database_builder.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// The program's default bremsstrahlung bins, as a run without decks counts on.
SProblem ProblemWithBins(const std::string& text) {
    SProblem problem = ParseProblemText(text);
    problem.m_bremEdges = DefaultBremBinning();
    return problem;
}

double BremOf(const std::string& text, const CIsotopeDatabase& database) {
    return Compute(ProblemWithBins(text), database).bremIntensity();
}

struct MatrixCase {
    const char* name;
    const char* text;
    std::optional<int> matrix;
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixWords : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixWords, NameTheElementBySymbolOrAtomicNumber) {
    EXPECT_EQ(ParseProblemText(GetParam().text).m_matrix, GetParam().matrix);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MatrixWords,
    ::testing::Values(MatrixCase{"Symbol", "Sr90 100 matrix Pb age 1", 82},
                      MatrixCase{"SymbolInAnyCase", "MATRIX pB Sr90 100 age 1", 82},
                      MatrixCase{"AtomicNumber", "Sr90 100 matrix 74 age 1", 74},
                      MatrixCase{"Hydrogen", "Sr90 100 matrix h age 1", 1},
                      MatrixCase{"NoneGiven", "Sr90 100 age 1", std::nullopt}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

struct MatrixRefusal {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const MatrixRefusal& c, std::ostream* os) {
    *os << c.name;
}

class MatrixRefusals : public ::testing::TestWithParam<MatrixRefusal> {};

TEST_P(MatrixRefusals, NameTheWord) {
    try {
        ParseProblemText(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const CProblemRefusal& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MatrixRefusals,
    ::testing::Values(
        MatrixRefusal{"UnknownSymbol", "Sr90 100 matrix Xx age 1",
                      "unknown matrix 'Xx' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"MaterialName", "Sr90 100 matrix lead age 1",
                      "unknown matrix 'lead' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"AtomicNumberZero", "Sr90 100 matrix 0 age 1",
                      "unknown matrix '0' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"AtomicNumberTooLarge", "Sr90 100 matrix 112 age 1",
                      "unknown matrix '112' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"NotAWholeNumber", "Sr90 100 matrix 82.0 age 1",
                      "unknown matrix '82.0' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"Nuclide", "Sr90 100 matrix Pb208 age 1",
                      "unknown matrix 'Pb208' after 'matrix': an element symbol (Pb) or atomic "
                      "number (1 to 111)"},
        MatrixRefusal{"GivenTwice", "matrix Pb Sr90 100 matrix W age 1",
                      "a second 'matrix' item: each is given once in a problem"}),
    [](const ::testing::TestParamInfo<MatrixRefusal>& info) {
        return std::string(info.param.name);
    });

TEST(MatrixWord, ATextEndingAfterItSaysSo) {
    try {
        ParseProblemText("Sr90 100 matrix");
        FAIL() << "accepted";
    } catch (const CProblemRefusal& error) {
        EXPECT_TRUE(error.textEndsEarly());
    }
}

// The bundled data carry electron spectra (ID.ELE): the bremsstrahlung is computed from them
// in the matrix.
class BundledMatrix : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
    }
    const CIsotopeDatabase& database() const { return *BundledDatabase(); }
};

// Electrons stopping in lead radiate about twice as much as in strontium: 10 weight percent
// Sr-90 in lead gives 1.6 to 2.2 times the bremsstrahlung per gram of Sr-90 of pure Sr-90, by
// the mixture's own effective Z (77.3) and with the matrix named.
TEST_F(BundledMatrix, StrontiumInLeadRadiatesAboutTwiceAsMuch) {
    const double pure = BremOf("Sr90 100 age 0", database());
    ASSERT_GT(pure, 0.0);
    const double mixture = BremOf("units weight Sr90 10 Pb208 90 age 0", database()) / 0.1;
    EXPECT_GT(mixture / pure, 1.6);
    EXPECT_LT(mixture / pure, 2.2);
    const double named = BremOf("Sr90 100 matrix Pb age 0", database());
    EXPECT_GT(named / pure, 1.6);
    EXPECT_LT(named / pure, 2.2);
    // The mixture's effective Z is below lead's: a little less than in lead itself.
    EXPECT_LT(mixture, named);
    // Naming the emitter's own element gives the default of a pure emitter.
    EXPECT_DOUBLE_EQ(BremOf("Sr90 100 matrix Sr age 0", database()), pure);
}

// Sr-90 as a data directory without ID.ELE gives it: the bundled record's half-life, mass and
// converted spectrum (ID.BRM), without the electrons; Y-90 stable.
std::unique_ptr<CIsotopeDatabase> ConvertedStrontium(const CIsotopeDatabase& bundled) {
    auto database = std::make_unique<CIsotopeDatabase>();
    const CIsotopeData& source = *bundled.getIsotopeData(Nuclide("Sr90"));
    CIsotopeData& sr90 = *database->accessIsotopeData(Nuclide("Sr90"));
    CDatabaseBuilder::setIsotope(sr90, Nuclide("Sr90"));
    CDatabaseBuilder::setHalflife(sr90, source.getHalflife());
    CDatabaseBuilder::setAtomicMass(sr90, source.getAtomicMass());
    for (auto mode = source.decaysBegin(); mode != source.decaysEnd(); ++mode) {
        CDecayMode& copy =
            CDatabaseBuilder::addDecayMode(sr90, mode->getDaughter(), mode->getBranchFraction());
        if (const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(*mode)) {
            CDatabaseBuilder::setBrem(copy, brem->m_binEdges, brem->m_binValues);
        }
    }
    CIsotopeData& y90 = *database->accessIsotopeData(Nuclide("Y90"));
    CDatabaseBuilder::setIsotope(y90, Nuclide("Y90"));
    CDatabaseBuilder::setAtomicMass(y90, bundled.getIsotopeData(Nuclide("Y90"))->getAtomicMass());
    return database;
}

// A pure emitter stops its electrons in its own element, as the converter's spectrum does:
// within 1 % of the spectrum as converted (the spline rebinning of ID.BRM against the fold on
// the bins themselves), so existing problems keep their bremsstrahlung.
TEST_F(BundledMatrix, APureEmitterKeepsItsConvertedSpectrum) {
    const CResult result = Compute(ProblemWithBins("Sr90 100 age 0"), database());
    EXPECT_EQ(result.photons().getBremEffectiveZ(), 38.0);
    EXPECT_EQ(result.photons().getElectronEmitters(), 1);
    const auto converted = ConvertedStrontium(database());
    const CResult old = Compute(ProblemWithBins("Sr90 100 age 0"), *converted);
    EXPECT_EQ(old.photons().getElectronEmitters(), 0);
    ASSERT_GT(old.bremIntensity(), 0.0);
    EXPECT_NEAR(result.bremIntensity() / old.bremIntensity(), 1.0, 0.01);
    // Without electrons the matrix changes nothing: the converted spectrum, as today.
    EXPECT_EQ(BremOf("Sr90 100 matrix Pb age 0", *converted), old.bremIntensity());
}

// The report names the matrix on the line after the bremsstrahlung's range.
TEST_F(BundledMatrix, TheReportNamesTheMatrixAndItsEffectiveZ) {
    const auto line = [&](const std::string& text) {
        const CResult result = Compute(ProblemWithBins(text), database());
        return BremMatrixText(result.photons()).value_or("");
    };
    EXPECT_EQ(line("Sr90 100 matrix Pb age 0"),
              "Bremsstrahlung of electrons stopping in Pb (Z = 82); emitters computed from their "
              "electrons: 1");
    EXPECT_EQ(line("units weight Sr90 10 Pb208 90 age 0"),
              "Bremsstrahlung of electrons stopping in the material as given (effective Z = "
              "77.317); emitters computed from their electrons: 1");
}

// The record cache keeps the electrons: a database read back from it folds the same spectrum.
TEST_F(BundledMatrix, TheRecordCacheKeepsTheElectrons) {
    // The bundled records are read on demand: the chain is read before it is encoded.
    const double inLead = BremOf("Sr90 100 matrix Pb age 0", database());
    const std::string text = RecordCacheText(1, EncodeRecords(database()));
    CIsotopeDatabase again;
    const std::vector<CIsotope> chain = {Nuclide("Sr90"), Nuclide("Y90"), Nuclide("Zr90")};
    ASSERT_TRUE(DecodeRecordCache(text, 1, again, [&](const CIsotope& isotope) {
        return std::find(chain.begin(), chain.end(), isotope) != chain.end();
    }));
    EXPECT_EQ(BremOf("Sr90 100 matrix Pb age 0", again), inLead);
}

// Without electron spectra (the small database's Co-60 has only its converted spectrum) every
// matrix gives the spectrum as converted, and the report adds no matrix line.
TEST(MatrixWithoutElectrons, TheConvertedSpectrumIsKept) {
    const auto database = MakeSourceDatabase();
    const double converted = BremOf("Co60 100 age 1", *database);
    ASSERT_GT(converted, 0.0);
    EXPECT_EQ(BremOf("Co60 100 matrix Pb age 1", *database), converted);
    // Diluted ten times by weight in uranium: a tenth of the pure emitter's, whatever the
    // material it is diluted in.
    EXPECT_NEAR(BremOf("units weight Co60 10 U238 90 age 1", *database) / (0.1 * converted), 1.0,
                1e-12);
    const CResult result = Compute(ProblemWithBins("Co60 100 matrix Pb age 1"), *database);
    EXPECT_FALSE(BremMatrixText(result.photons()).has_value());
    EXPECT_EQ(result.photons().getElectronEmitters(), 0);
}

}  // namespace
}  // namespace ostrel

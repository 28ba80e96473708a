// Results beyond the range of double where the amounts are finite: activities of a short-lived
// member far back in time, absolute values of a huge mass. Each is refused with the quantity
// named before any writer runs (a mass whose activities leave the range, or one too small to
// count with, is refused with the problem text); tiny and negative-zero values pass and stay
// finite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "facade/result.h"
#include "facade/result_range.h"
#include "html_report.h"
#include "legacy/database_manager.h"
#include "run_results.h"

namespace ostrel {
namespace {

struct ExtremeCase {
    const char* name;
    const char* problem;
    const char* refusal;           // the quantity NonFiniteResult names; empty for a finite result
    const char* textRefusal = "";  // the start of the reason loadConfig refuses the text with
    bool ofThePhotons = false;     // the quantity is the photons' (no aging alone has it)
};

// The case as its test's name shows it.
void PrintTo(const ExtremeCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtremeResult : public ::testing::TestWithParam<ExtremeCase> {
  protected:
    // Every COstrel takes the default database; here the small fixture library.
    void SetUp() override { setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1); }
};

// Every writer of a result for other programs, into one text.
std::string WriteEveryExport(const COstrel& source, const SRunContext& context) {
    std::ostringstream out;
    WriteResultsJson(out, source, context);
    WriteLinesCsv(out, source, context);
    WriteBremCsv(out, source, context);
    WriteHtmlReport(out, source, context);
    return out.str();
}

TEST_P(ExtremeResult, IsRefusedWithTheQuantityNamedOrWrittenFinite) {
    const ExtremeCase& c = GetParam();
    COstrel source;
    std::istringstream in(c.problem);
    if (!std::string(c.textRefusal).empty()) {
        EXPECT_FALSE(source.loadConfig(in)) << c.problem;
        EXPECT_EQ(source.getConfigError().rfind(c.textRefusal, 0), 0u) << source.getConfigError();
        return;
    }
    ASSERT_TRUE(source.loadConfig(in)) << c.problem;
    source.getPhotonComputer().computeGammas(0);
    const std::optional<std::string> found = NonFiniteResult(source);
    const SRunContext context = DescribeDefaultRun(c.problem, source);
    if (std::string(c.refusal).empty()) {
        EXPECT_FALSE(found.has_value()) << *found;
        const std::string written = WriteEveryExport(source, context);
        for (const char* word : {"null", "inf", "nan"}) {
            EXPECT_EQ(written.find(word), std::string::npos) << word;
        }
        EXPECT_NE(source.getReport("").find("ph/s"), std::string::npos);
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, std::string(c.refusal) + " is not a finite number");
    EXPECT_EQ(NonFiniteResult(source, context), found);
    try {
        WriteEveryExport(source, context);
        ADD_FAILURE() << "the writers wrote a result beyond the range of double";
    } catch (const CResultRangeError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The result leaves the range of double: " + *found + ".");
    }
}

// An answer of activities alone (the aging, without the photon engine) is refused for the same
// first quantity as the whole result, unless that quantity is the photons'.
TEST_P(ExtremeResult, AnAgingAloneNamesTheSameQuantityUnlessItIsThePhotons) {
    const ExtremeCase& c = GetParam();
    if (!std::string(c.textRefusal).empty()) {
        return;
    }
    const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, OSTREL_FIXTURES_DIR "/mini");
    ASSERT_NE(database, nullptr);
    const SProblem problem = ParseProblemText(c.problem);
    const CAging aging = AgeProblem(problem, *database);
    const std::optional<std::string> whole = NonFiniteResult(Compute(problem, aging));
    const std::optional<std::string> ofTheAging = NonFiniteAging(aging);
    if (c.ofThePhotons) {
        ASSERT_TRUE(whole.has_value());
        EXPECT_FALSE(ofTheAging.has_value()) << *ofTheAging;
    } else {
        EXPECT_EQ(ofTheAging, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeResult,
    ::testing::Values(
        // 2.261e-3 years back the amounts and lines are finite; Pa-234m's (T 69.5 s) activity
        // is not, and a total activity of inf reached the JSON as null and the page as inf.
        ExtremeCase{"ActivityFarBackInTime", "U238 5 Age -2261e-6",
                    "the activity of Pa-234m in the aged mixture"},
        // Per gram every number is finite; times 1e300 g the activities are not: the text
        // itself is refused.
        ExtremeCase{"ActivitiesOfAHugeMass", "Co60 100 mass 1e300 Age 1", "",
                    "the activity before aging of the mass, 4.18754e+13 per gram times 1e+300 g, "
                    "leaves the range of double"},
        // The activity of the mass is 1.3e308 Bq, its two photons a decay are not.
        ExtremeCase{"LineEmissionOfAHugeMass", "Co60 100 mass 3e294 Age 0",
                    "the total gamma line intensity for the mass of 3e+294 g", "", true},
        ExtremeCase{"AMassNearTheTopOfTheRange", "Cs137 100 mass 1e295 Age 1", ""},
        ExtremeCase{"ATinyMass", "Co60 100 mass 1e-300 Age 1", ""},
        ExtremeCase{"ASubnormalMass", "Co60 100 mass 4.9e-324 Age 1", "",
                    "the mass '4.9e-324' is too small to count with"},
        ExtremeCase{"ANegativeZeroAge", "Co60 100 K40 1e-310 Age -0", ""}),
    [](const ::testing::TestParamInfo<ExtremeCase>& info) { return info.param.name; });

// The activities of a mass are looked at by one check: the aging refuses a problem with it,
// and NonFiniteResult names what it finds for any other mass it is given.
TEST_F(ExtremeResult, TheActivitiesOfAMassHaveOneCheck) {
    COstrel source;
    std::istringstream in("Co60 100 Age 1");
    ASSERT_TRUE(source.loadConfig(in));
    source.getPhotonComputer().computeGammas(0);
    const CDecayComputer& decay = source.getDecayComputer();
    const std::optional<SMassActivityFault> huge = FindMassActivityFault(decay, 1e300);
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->m_what, "the activity before aging");
    EXPECT_TRUE(huge->m_beyondRange);
    EXPECT_EQ(NonFiniteResult(source, 1e300),
              "the activity before aging for the mass of 1e+300 g is not a finite number");
    const std::optional<SMassActivityFault> tiny = FindMassActivityFault(decay, 1e-323);
    ASSERT_TRUE(tiny.has_value());
    EXPECT_FALSE(tiny->m_beyondRange);
    EXPECT_FALSE(NonFiniteResult(source, 1e-323).has_value());
    EXPECT_FALSE(FindMassActivityFault(decay, 1.0).has_value());
}

}  // namespace
}  // namespace ostrel

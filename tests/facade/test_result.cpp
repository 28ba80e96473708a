// Tests of Compute and CResult: the same numbers as the facade's engines, and ageing again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "facade/ostrel.h"
#include "facade/problem.h"
#include "facade/result.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

// One line as the outputs read it: energy, intensity and the listing's description.
struct LineRow {
    double energy;
    double intensity;
    std::string description;
    bool operator==(const LineRow& other) const {
        return energy == other.energy && intensity == other.intensity &&
               description == other.description;
    }
};

template <typename Iterator>
std::vector<LineRow> rowsOf(Iterator line, const Iterator& end) {
    std::vector<LineRow> rows;
    for (; line != end; ++line) {
        rows.push_back({line->getEnergy(), line->getIntensity(), line->getParentDescription()});
    }
    return rows;
}

std::vector<LineRow> rowsOf(const CLineList& lines) {
    return rowsOf(lines.begin(), lines.end());
}

// The report without its first line, the date of the run.
std::vector<std::string> withoutDate(std::vector<std::string> lines) {
    lines.erase(lines.begin());
    return lines;
}

struct ComputeCase {
    const char* name;
    const char* text;
    std::vector<double> bremEdges;
    std::vector<double> gammaEdges;
};

// The case as its test's name shows it.
void PrintTo(const ComputeCase& c, std::ostream* os) {
    *os << c.name;
}

class ComputeMatchesTheFacade : public ::testing::TestWithParam<ComputeCase> {
  protected:
    ComputeMatchesTheFacade() : m_database(MakeSourceDatabase()) {
        m_source.getDecayComputer().initialize(m_database.get());
    }

    // The facade's path: the text run, the binnings set, the lines computed by energy.
    void runFacade() {
        m_source.setConfigInfo(GetParam().text);
        ASSERT_TRUE(m_source.processConfigInfo()) << m_source.getConfigError();
        CPhotonComputer& photons = m_source.getPhotonComputer();
        if (!GetParam().bremEdges.empty()) {
            photons.setBinning(CPhotonComputer::BREM, GetParam().bremEdges);
        }
        if (!GetParam().gammaEdges.empty()) {
            photons.setBinning(CPhotonComputer::LINES, GetParam().gammaEdges);
        }
        photons.computeGammas(0);
    }

    SProblem problem() const {
        SProblem problem = ParseProblemText(GetParam().text);
        problem.m_bremEdges = GetParam().bremEdges;
        problem.m_gammaEdges = GetParam().gammaEdges;
        return problem;
    }

    std::unique_ptr<CIsotopeDatabase> m_database;
    COstrel m_source;
};

TEST_P(ComputeMatchesTheFacade, InEveryNumberAndTheReport) {
    runFacade();
    const CResult result = Compute(problem(), *m_database);
    const CDecayComputer& decay = m_source.getDecayComputer();
    const CPhotonComputer& photons = m_source.getPhotonComputer();
    EXPECT_EQ(result.inputComposition(), decay.getInputMixture());
    EXPECT_EQ(result.agedComposition(), decay.getAgedMixture());
    EXPECT_EQ(result.ageSeconds(), decay.getAge());
    EXPECT_EQ(result.activities(), decay.getActivities());
    EXPECT_EQ(result.mass().has_value(), decay.hasInputMass());
    EXPECT_EQ(rowsOf(result.linesByEnergy()), rowsOf(photons.beginGammas(), photons.endGammas()));
    EXPECT_EQ(result.lineIntensity(), photons.getLineIntensity());
    EXPECT_EQ(result.bremIntensity(), photons.getBremIntensity());
    EXPECT_EQ(result.totalIntensity(), photons.getTotalIntensity());
    EXPECT_EQ(result.bremsstrahlung().m_values, photons.getBrem().m_values);
    EXPECT_EQ(result.promptFission().m_values, photons.getPromptFission().m_values);
    EXPECT_EQ(result.fissionRate(), photons.getFissionRate());
    std::vector<std::string> report;
    m_source.getReport(report);
    EXPECT_EQ(withoutDate(result.reportLines()), withoutDate(report));
    EXPECT_EQ(result.diagnostics().entries().size(), m_source.getDiagnostics().entries().size());

    // The facade's sort by intensity, and its selection of discrete lines.
    const std::vector<double> listed = {661.657, 1332.492};
    const SLineSelection selection = result.selectLines(listed, 0.1);
    m_source.getPhotonComputer().selectGammas(listed, 0.1);
    EXPECT_EQ(rowsOf(CLineList(selection.m_discrete, result.decay())),
              rowsOf(photons.beginSelectedGammas(), photons.endSelectedGammas()));
    EXPECT_EQ(selection.m_binned.m_values, photons.getBinnedGammas().m_values);
    m_source.getPhotonComputer().computeGammas(1);
    EXPECT_EQ(rowsOf(result.linesByIntensity()),
              rowsOf(photons.beginGammas(), photons.endGammas()));
    const CResult byIntensity = Compute(problem(), *m_database, ELineOrder::kByIntensity);
    EXPECT_EQ(byIntensity.photons().getLineIntensity(), photons.getLineIntensity());
    EXPECT_EQ(byIntensity.lineIntensity(), result.lineIntensity());
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ComputeMatchesTheFacade,
    ::testing::Values(
        ComputeCase{"CaesiumAged", "Cs137 100 age 10", {}, {}},
        ComputeCase{"CobaltWithBinnings",
                    "Co60 60 Cs137 40 age 2",
                    {50.0, 100.0, 400.0, 3000.0},
                    {0.0, 700.0, 1200.0, 1400.0}},
        ComputeCase{"WeightWithMassRangeAndDays",
                    "units weight Co60 50 Cs137 50 mass 3 range 600 1200 brem off age 30 d",
                    {100.0, 1000.0},
                    {}},
        ComputeCase{"ActivitiesBackInTime", "units Bq Co60 1e6 Cs137 2e6 age -0.001", {}, {}},
        ComputeCase{"UraniumChain", "U238 100 age 1e-3", {}, {}}),
    [](const ::testing::TestParamInfo<ComputeCase>& info) { return std::string(info.param.name); });

// Refused as the facade refuses the text, with the same reason.
TEST(Compute, RefusesAsTheFacadeDoes) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    for (const char* text : {"Co60 70 Cs137 40 age 1", "Xe135 100 age 1",
                             "units Bq Co60 1e300 Cs137 1e300 age -1e6"}) {
        COstrel source;
        source.getDecayComputer().initialize(database.get());
        source.setConfigInfo(text);
        ASSERT_FALSE(source.processConfigInfo()) << text;
        try {
            Compute(ParseProblemText(text), *database);
            FAIL() << "computed: " << text;
        } catch (const CProblemRefusal& refusal) {
            EXPECT_EQ(std::string(refusal.what()), source.getConfigError()) << text;
        }
    }
}

// A result aged again reuses the decay network of the first aging; the aging of a prepared
// network is the same arithmetic as a fresh one's, so the numbers agree to the last bit.
TEST(ResultAgedTo, EqualsAFreshComputeAtThatAge) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    SProblem problem = ParseProblemText("U238 50 Cs137 30 Co60 20 age 1");
    problem.m_bremEdges = {50.0, 500.0, 3000.0};
    const CResult first = Compute(problem, *database);
    for (const double years : {0.0, 3.5, 1e-4, -1e-3, 1e3}) {
        const CResult again = first.agedTo(AgeInYears(years));
        problem.m_age = AgeInYears(years);
        const CResult fresh = Compute(problem, *database);
        EXPECT_EQ(again.agedComposition(), fresh.agedComposition()) << years;
        EXPECT_EQ(again.ageSeconds(), fresh.ageSeconds()) << years;
        EXPECT_EQ(rowsOf(again.linesByEnergy()), rowsOf(fresh.linesByEnergy())) << years;
        EXPECT_EQ(again.bremsstrahlung().m_values, fresh.bremsstrahlung().m_values) << years;
        EXPECT_EQ(withoutDate(again.reportLines()), withoutDate(fresh.reportLines())) << years;
        EXPECT_EQ(again.problem().m_age.m_years, years);
    }
    // The first result is left as it was.
    EXPECT_EQ(first.ageSeconds(), 3.1536e7);
}

// Threads read one result (its report asks for the solution of every aged nuclide) while
// others age it again (which copies the solutions made so far): each gets the result a single
// thread gets. A data race here shows under ThreadSanitizer.
TEST(ResultAgedTo, ThreadsAgeAndReadOneResultAtOnce) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    const CResult first = Compute(ParseProblemText("U238 50 Cs137 30 Co60 20 age 1"), *database);
    const std::vector<std::string> expected = withoutDate(
        Compute(ParseProblemText("U238 50 Cs137 30 Co60 20 age 2"), *database).reportLines());
    std::vector<std::vector<std::string>> reports(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        threads.emplace_back([&, i] {
            reports[i] = i % 2 == 0 ? withoutDate(first.agedTo(AgeInYears(2.0)).reportLines())
                                    : withoutDate(first.reportLines());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < reports.size(); i += 2) {
        EXPECT_EQ(reports[i], expected);
        EXPECT_EQ(reports[i + 1], withoutDate(first.reportLines()));
    }
}

// Ageing again a mixture that leaves the range of double is refused as a fresh problem is.
TEST(ResultAgedTo, RefusesAnAgeTheProblemWouldBeRefusedAt) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    const CResult first = Compute(ParseProblemText("Cs137 100 age 1"), *database);
    try {
        first.agedTo(AgeInYears(-1e6));
        FAIL() << "aged to -1e6 years";
    } catch (const CProblemRefusal& refusal) {
        COstrel source;
        source.getDecayComputer().initialize(database.get());
        source.setConfigInfo("Cs137 100 age -1e6");
        ASSERT_FALSE(source.processConfigInfo());
        EXPECT_EQ(std::string(refusal.what()), source.getConfigError());
    }
}

// Compute is given the aging of its own problem; the photon settings may differ.
TEST(Compute, RefusesTheAgingOfAnotherProblem) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    const CAging aging = AgeProblem(ParseProblemText("Co60 100 age 1"), *database);
    EXPECT_NO_THROW(Compute(ParseProblemText("brem off Co60 100 age 1"), aging));
    EXPECT_THROW(Compute(ParseProblemText("Co60 100 age 2"), aging), COstrelException);
    EXPECT_THROW(Compute(ParseProblemText("Cs137 100 age 1"), aging), COstrelException);
}

// A copy shares the engines: it is the same result.
TEST(Result, CopiesShareTheComputedEngines) {
    const std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    const CResult result = Compute(ParseProblemText("Co60 100 age 1"), *database);
    const CResult copy = result;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(&copy.photons(), &result.photons());
    EXPECT_EQ(&copy.reportLines(), &result.reportLines());
}

}  // namespace
}  // namespace ostrel

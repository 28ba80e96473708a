// A source body given in the problem language and computed by Compute: a kilogram sphere of
// plutonium metal, the bare point source's dose at a distance, and a body's report.
#include <gtest/gtest.h>

#include <string>

#include "attenuation_test_support.h"
#include "facade/ostrel.h"
#include "legacy/database_manager.h"

namespace ostrel {
namespace {

// The bundled data: a test of it fails, never skips, when it is missing.
CResult ComputeText(const std::string& text) {
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, kBundledDataDir);
    if (database == nullptr) {
        throw COstrelException("no bundled data at " + kBundledDataDir);
    }
    const SProblem problem = ParseProblemText(text);
    return Compute(problem, AgeProblem(problem, *database), ELineOrder::kByEnergy,
                   SharedAttenuationData(kBundledDataDir));
}

const SLineDoseRate& LineNear(const SSourceEscape& escape, double energy) {
    for (const SLineDoseRate& line : escape.m_lines) {
        if (std::fabs(line.m_energyKeV - energy) < 0.1) {
            return line;
        }
    }
    throw COstrelException("no line near " + std::to_string(energy) + " keV");
}

// Weapons-grade plutonium metal 20 years after separation, 1 kg as a sphere of 19.84 g/cm3.
const char* const kPlutoniumSphere =
    "units weight Pu238 0.012 Pu239 93.8 Pu240 5.8 Pu241 0.35 Pu242 0.038 "
    "density 19.84 sphere 2.2914 age 20";

TEST(BodyProblem, KilogramPlutoniumSphereLetsOutItsLinesAsTheEvaluation) {
    const CResult result = ComputeText(kPlutoniumSphere);
    ASSERT_NE(result.escape(), nullptr);
    const SSourceEscape& escape = *result.escape();
    EXPECT_TRUE(escape.m_hasBody);
    ASSERT_TRUE(result.mass().has_value());
    EXPECT_NEAR(*result.mass(), 1000.0, 1.0);  // the body's mass: volume x density
    EXPECT_NEAR(LineNear(escape, 59.54).m_escapeFraction, 0.0021, 0.0002);
    EXPECT_NEAR(LineNear(escape, 413.71).m_escapeFraction, 0.056, 0.001);
    const SLineDoseRate& line = LineNear(escape, 413.71);
    EXPECT_DOUBLE_EQ(line.m_escaping, line.m_emitted * line.m_escapeFraction);
    EXPECT_LT(escape.m_lineEscaping, escape.m_lineEmitted);
}

// The lines are shared out among threads: each keeps its own energy and escape, in order.
TEST(BodyProblem, EachLineIsWorkedOutAsAlone) {
    const CResult result = ComputeText(
        "units weight Pu238 0.012 Pu239 93.8 Pu240 5.8 Pu241 0.35 Pu242 0.038 density 19.84 "
        "sphere 2.2914 shell steel 0.2 age 20");
    const SSourceEscape& escape = *result.escape();
    ASSERT_EQ(escape.m_lines.size(), result.lineCount());
    const SSourceBody body = SourceBodyOf(result.problem().m_body, result.agedComposition(),
                                          *SharedAttenuationData(kBundledDataDir));
    std::size_t k = 0;
    for (const auto& line : result.linesByEnergy()) {
        if (k % 997 == 0) {
            const SLineDoseRate& worked = escape.m_lines[k];
            EXPECT_EQ(worked.m_energyKeV, line.getEnergy());
            EXPECT_EQ(worked.m_escapeFraction,
                      BodyEscapeProbability(BundledAttenuation(), body, line.getEnergy()));
        }
        ++k;
    }
}

TEST(BodyProblem, ShellsAndDistanceLowerTheDoseOfTheSameBody) {
    const CResult bare = ComputeText("Cs137 100 density 1.0 sphere 1 distance 100 age 0");
    const CResult shelled = ComputeText(
        "Cs137 100 density 1.0 sphere 1 shell steel 0.5 shell lead 1 distance 100 "
        "age 0");
    const SSourceEscape& a = *bare.escape();
    const SSourceEscape& b = *shelled.escape();
    const double leadSteel = LineNear(b, 661.66).m_escapeFraction;
    EXPECT_LT(leadSteel, LineNear(a, 661.66).m_escapeFraction);
    // Straight through 1 cm of lead and 0.5 cm of steel the 662 keV line keeps
    // exp(-(0.1101 x 11.35 + 0.0738 x 8.0 x 0.5)) = 0.213 (NIST mu/rho); a photon born off the
    // centre crosses the shells aslant, a longer path.
    const double kept = leadSteel / LineNear(a, 661.66).m_escapeFraction;
    EXPECT_LT(kept, 0.213);
    EXPECT_GT(kept, 0.17);
    EXPECT_LT(b.totalDose().m_ambientDoseRate, a.totalDose().m_ambientDoseRate);
    EXPECT_NE(shelled.report().find(kUncollidedNote), std::string::npos);
}

TEST(BodyProblem, DistanceWithoutBodyGivesTheBarePointSourceDose) {
    const CResult result = ComputeText("units Bq Co60 1e6 distance 100 age 0");
    ASSERT_NE(result.escape(), nullptr);
    EXPECT_FALSE(result.escape()->m_hasBody);
    // About 0.35 uSv/h per MBq at 1 m.
    EXPECT_NEAR(result.escape()->totalDose().m_ambientDoseRate, 0.35, 0.01);
}

TEST(BodyProblem, WithoutBodyOrDistanceNothingIsWorkedOut) {
    const CResult result = ComputeText("Cs137 100 age 0");
    EXPECT_EQ(result.escape(), nullptr);
    EXPECT_EQ(result.report().find("Escaping"), std::string::npos);
}

}  // namespace
}  // namespace ostrel

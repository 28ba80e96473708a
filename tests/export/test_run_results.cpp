// Tests of the JSON document and the CSV tables of a run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "export_test_support.h"
#include "html_report.h"
#include "run_results.h"

namespace ostrel {
namespace {

using Json = nlohmann::json;

Json JsonOf(const COstrel& source, const RunContext& context) {
    std::ostringstream out;
    WriteResultsJson(out, source, context);
    return Json::parse(out.str());
}

std::vector<std::string> RowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        rows.push_back(row);
    }
    return rows;
}

TEST(ResultsJson, HoldsTheLinesInEnergyOrderWhateverTheSortAndTheTotals) {
    ComputedSource computed("Cs137 50 Co60 50 age 1", {0, 100, 200, 300, 400});
    CPhotonComputer& photons = computed.source().getPhotonComputer();
    photons.computeGammas(1);  // by intensity, as the line listing leaves it
    const Json json = JsonOf(computed.source(), RunContext());
    const Json& lines = json["lines"];
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["energy_keV"], 661.657);
    EXPECT_EQ(lines[1]["energy_keV"], 1173.228);
    EXPECT_EQ(lines[0]["decays"][0]["emitter"], "Ba-137m");
    EXPECT_EQ(lines[0]["decays"][0]["daughter"], "Ba-137");
    EXPECT_EQ(lines[0]["parents"], Json::array({"Cs-137"}));
    double sum = 0.0;
    for (const Json& line : lines) {
        sum += line["intensity_per_s_per_g"].get<double>();
    }
    EXPECT_DOUBLE_EQ(sum, photons.getLineIntensity());
    EXPECT_EQ(json["totals"]["lines_per_s_per_g"], photons.getLineIntensity());
    EXPECT_EQ(json["totals"]["bremsstrahlung_per_s_per_g"], photons.getBremIntensity());
    EXPECT_EQ(json["totals"]["all_per_s_per_g"], photons.getTotalIntensity());
    const Json& brem = json["bremsstrahlung"];
    EXPECT_EQ(brem["edges_keV"], Json::array({0.0, 100.0, 200.0, 300.0, 400.0}));
    EXPECT_EQ(brem["intensity_per_s_per_g"].size(), 4u);
    EXPECT_EQ(brem["low_keV"], 0.0);
    EXPECT_EQ(brem["high_keV"], 400.0);
}

TEST(ResultsJson, LeavesOutWhatIsNotKnownRatherThanWritingZero) {
    ComputedSource computed("Cs137 100 age 1");
    const Json json = JsonOf(computed.source(), RunContext());
    EXPECT_FALSE(json["problem"].contains("mass_g"));
    EXPECT_FALSE(json["problem"].contains("age_in_user_unit"));
    EXPECT_FALSE(json["totals"].contains("activity_Bq_per_g"));
    EXPECT_FALSE(json["totals"].contains("lines_per_s"));
    for (const Json& entry : json["composition"]["aged"]) {
        EXPECT_FALSE(entry.contains("activity_Bq_per_g"));
    }
    EXPECT_FALSE(json["lines"][0].contains("intensity_per_s"));
}

TEST(ResultsJson, WritesAbsoluteValuesAndActivitiesWhenTheyAreKnown) {
    ComputedSource computed("Cs137 100 age 1");
    RunContext context;
    context.m_massGrams = 2.0;
    context.m_userAge = UserAge{12.0, "months"};
    context.m_activities = NuclideActivities{
        {{Nuclide("Cs137"), 3.2e12}}, {{Nuclide("Cs137"), 3.1e12}, {Nuclide("Ba137m"), 2.9e12}}};
    const Json json = JsonOf(computed.source(), context);
    EXPECT_EQ(json["problem"]["mass_g"], 2.0);
    EXPECT_EQ(json["problem"]["age_in_user_unit"]["unit"], "months");
    EXPECT_EQ(json["composition"]["input"][0]["activity_Bq_per_g"], 3.2e12);
    EXPECT_EQ(json["composition"]["input"][0]["activity_Bq"], 6.4e12);
    EXPECT_DOUBLE_EQ(json["totals"]["activity_Bq_per_g"].get<double>(), 6.0e12);
    const Json& line = json["lines"][0];
    EXPECT_DOUBLE_EQ(line["intensity_per_s"].get<double>(),
                     2.0 * line["intensity_per_s_per_g"].get<double>());
}

TEST(ResultsJson, NamesTheDataLibraryOnlyWhenItsDirectorySaysWhichItIs) {
    ComputedSource computed("Cs137 100 age 1");
    RunContext context;
    context.m_dataDirectory = "../data";
    EXPECT_EQ(JsonOf(computed.source(), context)["data"], Json({{"directory", "../data"}}));
    context.m_dataLibrary = {"ENDF/B-VIII.1 radioactive decay sublibrary", "0.1.0"};
    const Json data = JsonOf(computed.source(), context)["data"];
    EXPECT_EQ(data["library"], "ENDF/B-VIII.1 radioactive decay sublibrary");
    EXPECT_EQ(data["converter_version"], "0.1.0");
    EXPECT_EQ(data["directory"], "../data");
}

TEST(ResultsJson, AProblemTextThatIsNotUtf8StillGivesADocument) {
    ComputedSource computed("Cs137 100 age 1");
    RunContext context;
    context.m_problemText = "Cs137 100 \xff\xfe age 1\n";
    EXPECT_NO_THROW(JsonOf(computed.source(), context));
}

TEST(LinesCsv, OneRowPerLineWithNineDigitsAndPairedDecays) {
    ComputedSource computed("Cs137 50 Co60 50 age 1");
    std::ostringstream out;
    WriteLinesCsv(out, computed.source(), RunContext());
    const std::vector<std::string> rows = RowsOf(out.str());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "energy_keV,intensity_per_s_per_g,emitter,daughter,parents");
    char intensity[32];
    std::snprintf(intensity, sizeof intensity, "%.9g",
                  computed.source().getPhotonComputer().beginGammas()->getIntensity());
    EXPECT_EQ(rows[1], std::string("661.657,") + intensity + ",Ba-137m,Ba-137,Cs-137");
}

TEST(BremCsv, ListsTheBinsOnlyWhileTheBremsstrahlungIsSwitchedOn) {
    ComputedSource on("Cs137 50 Co60 50 age 1", {0, 100, 200, 300, 400});
    std::ostringstream withBins;
    WriteBremCsv(withBins, on.source(), RunContext());
    const std::vector<std::string> rows = RowsOf(withBins.str());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "low_keV,high_keV,intensity_per_s_per_g");
    EXPECT_EQ(rows[1].rfind("0,100,", 0), 0u);

    ComputedSource off("brem off Cs137 50 Co60 50 age 1", {0, 100, 200, 300, 400});
    std::ostringstream withoutBins;
    WriteBremCsv(withoutBins, off.source(), RunContext());
    EXPECT_EQ(withoutBins.str(), "low_keV,high_keV,intensity_per_s_per_g\n");
    EXPECT_EQ(JsonOf(off.source(), RunContext())["bremsstrahlung"]["switched_on"], false);
}

TEST(HtmlReport, IsSelfContainedAndEscapesTheProblemText) {
    ComputedSource computed("Cs137 100 age 1");
    RunContext context;
    context.m_problemText = "# <script>alert(1)</script>\nCs137 100 age 1\n";
    std::ostringstream out;
    WriteHtmlReport(out, computed.source(), context);
    const std::string html = out.str();
    EXPECT_NE(html.find(std::string("<title>") + kHtmlReportTitle + "</title>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace ostrel

// Tests of the JSON document and the CSV tables of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "html_report.h"
#include "run_results.h"
#include "svg_plot.h"

namespace ostrel {
namespace {

using Json = nlohmann::json;

// Writes the results and parses them back, so the tests look up values in a document instead of
// matching text. A malformed document makes the parser throw, which fails the calling test. It
// takes a bare context, so a test that sets a line floor calls the writer itself with its own
// inputs.
Json JsonOf(const COstrel& source, const SRunContext& context) {
    std::ostringstream out;
    WriteResultsJson(out, source, context);
    return Json::parse(out.str());
}

// Splits at line feeds. The line feed that ends the last row adds no empty row, so a table of a
// header and three lines gives four rows; empty text gives none.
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
    const Json json = JsonOf(computed.source(), SRunContext());
    const Json& lines = json["lines"];
    // Three lines are Cs-137's 661.657 keV, which its daughter Ba-137m emits, and Co-60's two. The
    // sort by intensity above must not show here: the writer has to restore the energy order by
    // itself.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["energy_keV"], 661.657);
    EXPECT_EQ(lines[1]["energy_keV"], 1173.228);
    // The emitter is the nuclide whose decay releases the photon, the parent the nuclide of the
    // problem it descends from. For this line they differ: Ba-137m emits it, Cs-137 feeds it.
    EXPECT_EQ(lines[0]["decays"][0]["emitter"], "Ba-137m");
    EXPECT_EQ(lines[0]["decays"][0]["daughter"], "Ba-137");
    EXPECT_EQ(lines[0]["parents"], Json::array({"Cs-137"}));
    double sum = 0.0;
    for (const Json& line : lines) {
        sum += line["intensity_per_s_per_g"].get<double>();
    }
    // The sum is compared within a few units in the last place, as adding in another order may
    // round differently. The totals below are compared exactly, which holds only while the writer
    // prints enough digits for a double to survive the way through text.
    EXPECT_DOUBLE_EQ(sum, photons.getLineIntensity());
    EXPECT_EQ(json["totals"]["lines_per_s_per_g"], photons.getLineIntensity());
    EXPECT_EQ(json["totals"]["bremsstrahlung_per_s_per_g"], photons.getBremIntensity());
    EXPECT_EQ(json["totals"]["all_per_s_per_g"], photons.getTotalIntensity());
    const Json& brem = json["bremsstrahlung"];
    EXPECT_EQ(brem["edges_keV"], Json::array({0.0, 100.0, 200.0, 300.0, 400.0}));
    // Five edges bound four bins, so the intensities are one fewer than the edges.
    EXPECT_EQ(brem["intensity_per_s_per_g"].size(), 4u);
    EXPECT_EQ(brem["low_keV"], 0.0);
    EXPECT_EQ(brem["high_keV"], 400.0);
}

// The context the program writes its outputs with, less the data directory.
SRunContext DescribedRun(const COstrel& source) {
    SRunContext context;
    DescribeQuantities(source, context);
    return context;
}

// The activities per gram are known for every problem, however its age was written; what
// needs a mass is left out.
TEST(ResultsJson, LeavesOutWhatIsNotKnownRatherThanWritingZero) {
    // The problem states no mass, and its age is a bare number without a unit, so both optional
    // values of the context must stay unset. A key absent from the document tells a reader "not
    // known", where a zero would read as a result.
    ComputedSource computed("Cs137 100 age 1");
    const SRunContext context = DescribedRun(computed.source());
    EXPECT_FALSE(context.m_massGrams || context.m_userAge);
    EXPECT_TRUE(context.m_activities);
    const Json json = JsonOf(computed.source(), context);
    EXPECT_EQ(json["problem"]["input_units"], "atom percent");
    EXPECT_FALSE(json["bremsstrahlung"].contains("intensity_per_s"));
    EXPECT_FALSE(json["problem"].contains("mass_g"));
    EXPECT_FALSE(json["problem"].contains("age_in_user_unit"));
    EXPECT_TRUE(json["totals"].contains("activity_Bq_per_g"));
    EXPECT_FALSE(json["totals"].contains("activity_Bq"));
    EXPECT_FALSE(json["totals"].contains("lines_per_s"));
    for (const Json& entry : json["composition"]["aged"]) {
        EXPECT_TRUE(entry.contains("activity_Bq_per_g"));
        EXPECT_FALSE(entry.contains("activity_Bq"));
    }
    EXPECT_FALSE(json["lines"][0].contains("intensity_per_s"));
}

// The context is filled by hand, with figures that are not the decay engine's, so the test shows
// that the writer takes activities, mass and age from the context and does not compute them again.
TEST(ResultsJson, WritesAbsoluteValuesAndActivitiesWhenTheyAreKnown) {
    ComputedSource computed("Cs137 100 age 1");
    SRunContext context;
    context.m_massGrams = 2.0;
    context.m_userAge = UserAge{12.0, "months"};
    context.m_activities = SNuclideActivities{
        {{Nuclide("Cs137"), 3.2e12}}, {{Nuclide("Cs137"), 3.1e12}, {Nuclide("Ba137m"), 2.9e12}}};
    const Json json = JsonOf(computed.source(), context);
    EXPECT_EQ(json["problem"]["mass_g"], 2.0);
    EXPECT_EQ(json["problem"]["age_in_user_unit"]["unit"], "months");
    EXPECT_EQ(json["composition"]["input"][0]["activity_Bq_per_g"], 3.2e12);
    // The absolute activity is the one per gram times the mass: 3.2e12 Bq/g times 2 g is 6.4e12
    // Bq. Doubling is exact in binary, so a plain equality will do.
    EXPECT_EQ(json["composition"]["input"][0]["activity_Bq"], 6.4e12);
    // The total is that of the aged composition, 3.1e12 + 2.9e12 = 6.0e12, and not the 3.2e12 of
    // the input.
    EXPECT_DOUBLE_EQ(json["totals"]["activity_Bq_per_g"].get<double>(), 6.0e12);
    const Json& line = json["lines"][0];
    EXPECT_DOUBLE_EQ(line["intensity_per_s"].get<double>(),
                     2.0 * line["intensity_per_s_per_g"].get<double>());
}

// One problem text with what the document must say of it. The mass field doubles as a switch: zero
// and minus one select a rule in the test, and a positive value is compared as it stands.
struct QuantitiesCase {
    const char* text;
    const char* units;    // as the JSON names them
    double mass;          // grams; 0 for none, -1 for the mass the activities fix
    const char* ageUnit;  // empty: the age carried no unit
};

// The case as its test's name shows it.
void PrintTo(const QuantitiesCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

// The fixture holds no state; it exists to hand each case of the suite below to the test through
// GetParam.
class DescribedQuantities : public ::testing::TestWithParam<QuantitiesCase> {};

// Every activity is the decay engine's, every absolute value the per-gram one times the mass,
// and each appears only where the problem gives what it needs.
TEST_P(DescribedQuantities, AreTheDecayEnginesAndScaleWithTheMass) {
    const QuantitiesCase& given = GetParam();
    ComputedSource computed(given.text, {0, 100, 200, 300, 400});
    ASSERT_TRUE(computed.loaded()) << computed.source().getConfigError();
    const COstrel& source = computed.source();
    const CDecayComputer& decay = source.getDecayComputer();
    const CPhotonComputer& photons = source.getPhotonComputer();
    const Json json = JsonOf(source, DescribedRun(source));

    const Json& problem = json["problem"];
    EXPECT_EQ(problem["input_units"], given.units);
    // The key must be there exactly when the case expects a mass. Asserting this first also
    // protects the next line, which reads the key on the strength of the expected mass alone.
    ASSERT_EQ(problem.contains("mass_g"), given.mass != 0.0);
    // From here on zero grams means that no mass is known, and each absolute value below is
    // expected or ruled out by that one number.
    const double grams = given.mass == 0.0 ? 0.0 : problem["mass_g"].get<double>();
    // A mass written in the problem must come back unchanged. One fixed by activities appears
    // nowhere in the text, so it is compared with the mass the decay engine derived.
    if (given.mass > 0.0) {
        EXPECT_EQ(grams, given.mass);
    } else if (given.mass < 0.0) {
        EXPECT_EQ(grams, decay.getInputMass());
    }
    // An empty unit string, seen by its first character, stands for an age written as a bare
    // number, and then the document must not have the key at all.
    ASSERT_EQ(problem.contains("age_in_user_unit"), *given.ageUnit != '\0');
    if (*given.ageUnit != '\0') {
        EXPECT_EQ(problem["age_in_user_unit"]["unit"], given.ageUnit);
    }

    for (const Json& entry : json["composition"]["aged"]) {
        // Nuclide reads the document's hyphenated names, such as "Co-60", as well as the "Co60"
        // form of the problem texts, so an entry's name leads straight back to the engine's own
        // value.
        const CIsotope nuclide = Nuclide(entry["nuclide"].get<std::string>().c_str());
        EXPECT_EQ(entry["activity_Bq_per_g"], decay.getActivity(nuclide)) << nuclide.toString();
        ASSERT_EQ(entry.contains("activity_Bq"), grams != 0.0);
        if (grams != 0.0) {
            EXPECT_DOUBLE_EQ(entry["activity_Bq"].get<double>(),
                             decay.getAbsoluteActivity(nuclide));
        }
    }
    // The lookup with at() throws for a nuclide the engine does not list as input, so a stray
    // entry in the document fails the test instead of being compared with a default zero.
    const std::map<CIsotope, double> input = decay.getInputActivities();
    for (const Json& entry : json["composition"]["input"]) {
        EXPECT_EQ(entry["activity_Bq_per_g"],
                  input.at(Nuclide(entry["nuclide"].get<std::string>().c_str())));
    }
    const Json& totals = json["totals"];
    EXPECT_EQ(totals["activity_Bq_per_g"], decay.getTotalActivity());
    // Each total per gram is paired with its counterpart for the whole mass. A new total that
    // scales with the mass belongs in this list; the loop then checks both its presence and its
    // value.
    const std::pair<const char*, const char*> kTotalKeys[] = {
        {"lines_per_s_per_g", "lines_per_s"},
        {"bremsstrahlung_per_s_per_g", "bremsstrahlung_per_s"},
        {"all_per_s_per_g", "all_per_s"},
        {"activity_Bq_per_g", "activity_Bq"}};
    for (const auto& [perGram, absolute] : kTotalKeys) {
        ASSERT_EQ(totals.contains(absolute), grams != 0.0) << absolute;
        if (grams != 0.0) {
            EXPECT_DOUBLE_EQ(totals[absolute].get<double>(), totals[perGram].get<double>() * grams);
        }
    }
    // The loop above compares the document with itself, so a wrong value per gram would pass
    // there. These two lines tie the absolute totals to the engines' own figures.
    if (grams != 0.0) {
        EXPECT_DOUBLE_EQ(totals["activity_Bq"].get<double>(), decay.getTotalAbsoluteActivity());
        EXPECT_DOUBLE_EQ(totals["all_per_s"].get<double>(), photons.getTotalIntensity() * grams);
    }
    for (const Json& line : json["lines"]) {
        ASSERT_EQ(line.contains("intensity_per_s"), grams != 0.0);
        if (grams != 0.0) {
            EXPECT_DOUBLE_EQ(line["intensity_per_s"].get<double>(),
                             line["intensity_per_s_per_g"].get<double>() * grams);
        }
    }
    EXPECT_EQ(json["bremsstrahlung"].contains("intensity_per_s"), grams != 0.0);
}

// The cases cover both ways a mass comes about and its absence. Activities in Bq or Ci fix it,
// "mass 1000" and "mass 2.5g" state it with and without a unit, and the last problem has none. The
// ages likewise come with units and, in "Age 10", without.
INSTANTIATE_TEST_SUITE_P(
    Problems, DescribedQuantities,
    ::testing::Values(QuantitiesCase{"units Bq Co60 3.7e10 Cs137 2e6 Age 8.02d", "Bq", -1.0, "d"},
                      QuantitiesCase{"units Ci Co60 1 Age 3y", "Ci", -1.0, "y"},
                      QuantitiesCase{"mass 1000 units weight Cs137 60 Co60 40 Age 10",
                                     "weight percent", 1000.0, ""},
                      QuantitiesCase{"Cs137 60 Co60 40 mass 2.5g Age 36h", "atom percent", 2.5,
                                     "h"},
                      QuantitiesCase{"Cs137 100 Age 10y", "atom percent", 0.0, "y"}));

// Activities given in becquerels come back as given from the input composition, whatever the
// age; the aged composition has decayed.
TEST(ResultsJson, TheInputActivitiesOfSourcesInBecquerelsAreTheGivenOnes) {
    // The age is one half-life written in seconds: 5.2714 years of 31557600 s each make
    // 166352732.64 s. Co-60 must therefore fall from 3.7e10 to 1.85e10 Bq in the aged composition
    // while the input keeps the given figure.
    ComputedSource computed("units Bq Co60 3.7e10 Cs137 2e6 Age 166352732.64s");
    const Json json = JsonOf(computed.source(), DescribedRun(computed.source()));
    const Json& input = json["composition"]["input"];
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0]["nuclide"], "Co-60");
    // The tolerance of one part in 1e12 leaves room for the rounding of a value that is computed
    // back from the composition, and for nothing more.
    EXPECT_NEAR(input[0]["activity_Bq"].get<double>(), 3.7e10, 3.7e10 * 1e-12);
    EXPECT_EQ(input[1]["nuclide"], "Cs-137");
    EXPECT_NEAR(input[1]["activity_Bq"].get<double>(), 2e6, 2e6 * 1e-12);
    const Json& aged = json["composition"]["aged"];
    // The aged composition can also hold decay products, so the entry is searched for by name and
    // not taken by position.
    const auto co60 = std::find_if(aged.begin(), aged.end(),
                                   [](const Json& entry) { return entry["nuclide"] == "Co-60"; });
    // The assertion must come before the iterator is used, since a search that finds nothing
    // returns the end, which may not be dereferenced.
    ASSERT_NE(co60, aged.end());
    // One half-life of the database's Co-60, 5.2714 Julian years.
    EXPECT_NEAR((*co60)["activity_Bq"].get<double>(), 1.85e10, 1.85e10 * 1e-9);
    // The age comes back exactly as typed, without a detour through another unit that could change
    // its last digits.
    EXPECT_EQ(json["problem"]["age_in_user_unit"]["value"], 166352732.64);
}

TEST(ResultsJson, NamesTheDataLibraryOnlyWhenItsDirectorySaysWhichItIs) {
    ComputedSource computed("Cs137 100 age 1");
    SRunContext context;
    context.m_dataDirectory = "../data";
    // The whole object is compared, so a library or version key, even an empty one, would fail
    // here.
    EXPECT_EQ(JsonOf(computed.source(), context)["data"], Json({{"directory", "../data"}}));
    context.m_dataLibrary.m_evaluation = "ENDF/B-VIII.1 radioactive decay sublibrary";
    context.m_dataLibrary.m_converterVersion = "0.1.0";
    const Json data = JsonOf(computed.source(), context)["data"];
    EXPECT_EQ(data["library"], "ENDF/B-VIII.1 radioactive decay sublibrary");
    EXPECT_EQ(data["converter_version"], "0.1.0");
    EXPECT_EQ(data["directory"], "../data");
}

TEST(ResultsJson, AProblemTextThatIsNotUtf8StillGivesADocument) {
    ComputedSource computed("Cs137 100 age 1");
    SRunContext context;
    // The bytes 0xff and 0xfe occur nowhere in well-formed UTF-8. The JSON library's default
    // serialisation throws on such text, so the writer has to deal with it; the test also parses
    // the outcome, which shows that the document is still valid.
    context.m_problemText = "Cs137 100 \xff\xfe age 1\n";
    EXPECT_NO_THROW(JsonOf(computed.source(), context));
}

TEST(LinesCsv, OneRowPerLineWithNineDigitsAndPairedDecays) {
    ComputedSource computed("Cs137 50 Co60 50 age 1");
    std::ostringstream out;
    WriteLinesCsv(out, computed.source(), SRunContext());
    const std::vector<std::string> rows = RowsOf(out.str());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "energy_keV,intensity_per_s_per_g,emitter,daughter,parents,type");
    char intensity[32];
    // The expected figure is printed with nine significant digits, as the table prints it, and
    // compared as text. This relies on the computer's first photon line being the 661.657 keV one,
    // the first row of the table.
    std::snprintf(intensity, sizeof intensity, "%.9g",
                  computed.source().getPhotonComputer().beginGammas()->getIntensity());
    // The small library's files carry no spectrum tags: its lines are of no known type.
    EXPECT_EQ(rows[1], std::string("661.657,") + intensity + ",Ba-137m,Ba-137,Cs-137,unknown");
}

// The tables keep their columns, per gram, when a mass is known.
TEST(LinesCsv, AMassChangesNoColumnOrValue) {
    const std::vector<double> edges = {0, 100, 200, 300, 400};
    // Both problems have the same composition and age and differ in the mass alone, so any
    // difference between the tables would come from the mass.
    ComputedSource plain("Cs137 50 Co60 50 age 1", edges);
    ComputedSource massive("mass 1000 Cs137 50 Co60 50 age 1", edges);
    using CsvWriter = void (*)(std::ostream&, const COstrel&, const SWriterInputs&);
    const CsvWriter writers[] = {WriteLinesCsv, WriteBremCsv};
    for (const CsvWriter write : writers) {
        std::ostringstream withoutMass;
        write(withoutMass, plain.source(), DescribedRun(plain.source()));
        const SRunContext context = DescribedRun(massive.source());
        // Without this check the test would prove nothing if the mass were not recognised, as two
        // runs without a mass give equal tables anyway.
        ASSERT_TRUE(context.m_massGrams);
        std::ostringstream withMass;
        write(withMass, massive.source(), context);
        EXPECT_EQ(withMass.str(), withoutMass.str());
    }
}

TEST(BremCsv, ListsTheBinsOnlyWhileTheBremsstrahlungIsSwitchedOn) {
    ComputedSource on("Cs137 50 Co60 50 age 1", {0, 100, 200, 300, 400});
    std::ostringstream withBins;
    WriteBremCsv(withBins, on.source(), SRunContext());
    const std::vector<std::string> rows = RowsOf(withBins.str());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "low_keV,high_keV,intensity_per_s_per_g");
    // A search from position 0 backwards can match only at the start, so this asks whether the row
    // begins with the bin's two edges. The intensity after them is left open.
    EXPECT_EQ(rows[1].rfind("0,100,", 0), 0u);

    // The edges are given here too, so the missing rows come from the switch and not from a
    // missing binning. The header stays, so a reader of the table finds its columns even without
    // bins.
    ComputedSource off("brem off Cs137 50 Co60 50 age 1", {0, 100, 200, 300, 400});
    std::ostringstream withoutBins;
    WriteBremCsv(withoutBins, off.source(), SRunContext());
    EXPECT_EQ(withoutBins.str(), "low_keV,high_keV,intensity_per_s_per_g\n");
    EXPECT_EQ(JsonOf(off.source(), SRunContext())["bremsstrahlung"]["switched_on"], false);
}

// The prompt fission photons ride on the bremsstrahlung binning; the JSON document gives their
// model, totals and bins, the fissions and the neutrons, the CSV a column of its own.
TEST(PromptFission, TheExportsCarryItWhereTheyCarryTheBremsstrahlung) {
    const std::vector<double> edges = {0, 100, 500, 1000, 2000, 5000};
    // Both settings are run because the prompt photons need the binning even when the
    // bremsstrahlung itself is switched off; the expected values are the same in both.
    for (const bool bremOn : {true, false}) {
        ComputedSource computed(std::string(bremOn ? "" : "brem off ") + "Cf252 100 age 0", edges);
        ASSERT_TRUE(computed.loaded());
        const CPhotonComputer& photons = computed.source().getPhotonComputer();
        ASSERT_GT(photons.getFissionRate(), 0.0);
        SRunContext context;
        context.m_massGrams = 2.0;
        const Json json = JsonOf(computed.source(), context);
        const Json& prompt = json["prompt_fission"];
        EXPECT_EQ(prompt["cut_keV"], 100.0);
        EXPECT_EQ(prompt["total_per_s_per_g"].get<double>(), photons.getPromptFissionIntensity());
        ASSERT_EQ(prompt["intensity_per_s_per_g"].size(), edges.size() - 1);
        // The first bin, 0 to 100 keV, ends at the cut and so must be exactly zero.
        EXPECT_EQ(prompt["intensity_per_s_per_g"][0], 0.0);  // below the cut
        double binned = 0.0;
        for (const Json& bin : prompt["intensity_per_s_per_g"]) {
            binned += bin.get<double>();
        }
        // The binned sum is a separate figure from the total: photons beyond the last edge at 5000
        // keV fall in no bin. It must equal the sum of the bins and still hold more than nine
        // tenths of the total.
        EXPECT_DOUBLE_EQ(prompt["binned_per_s_per_g"].get<double>(), binned);
        EXPECT_GT(binned, 0.9 * photons.getPromptFissionIntensity());
        // Index 2 is the bin from 500 to 1000 keV. The first bin would not do for this check,
        // since zero doubled is still zero.
        EXPECT_DOUBLE_EQ(prompt["intensity_per_s"][2].get<double>(),
                         2.0 * prompt["intensity_per_s_per_g"][2].get<double>());
        const Json& totals = json["totals"];
        EXPECT_EQ(totals["prompt_fission_per_s_per_g"].get<double>(),
                  photons.getPromptFissionIntensity());
        EXPECT_EQ(totals["spontaneous_fissions_per_s_per_g"].get<double>(),
                  photons.getFissionRate());
        EXPECT_DOUBLE_EQ(totals["fission_neutrons_per_s"].get<double>(),
                         2.0 * 3.7676 * photons.getFissionRate());

        std::ostringstream csv;
        WriteBremCsv(csv, computed.source(), context);
        const std::vector<std::string> rows = RowsOf(csv.str());
        // Six edges make five bins, and the header brings the rows back to six.
        ASSERT_EQ(rows.size(), edges.size());
        EXPECT_EQ(rows[0], "low_keV,high_keV,intensity_per_s_per_g,prompt_fission_per_s_per_g");
        EXPECT_EQ(rows[1], "0,100,0,0");
        EXPECT_EQ(rows[3].rfind("500,1000,0,", 0), 0u) << rows[3];  // Cf-252 has no spectrum
    }
    // A source that does not fission has neither.
    ComputedSource plain("Cs137 100 age 1", edges);
    const Json json = JsonOf(plain.source(), SRunContext());
    EXPECT_FALSE(json.contains("prompt_fission"));
    EXPECT_FALSE(json["totals"].contains("prompt_fission_per_s_per_g"));
}

TEST(HtmlReport, IsSelfContainedAndEscapesTheProblemText) {
    ComputedSource computed("Cs137 100 age 1");
    SRunContext context;
    context.m_problemText = "# <script>alert(1)</script>\nCs137 100 age 1\n";
    std::ostringstream out;
    WriteHtmlReport(out, computed.source(), context);
    const std::string html = out.str();
    EXPECT_NE(html.find(std::string("<title>") + kHtmlReportTitle + "</title>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Only the opening of the tag is searched for, so a script element with attributes would be
    // found as well. With no src or href attribute either, the page loads and links to nothing
    // outside itself, and the plots stand in it as inline SVG.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
}

// Bytes of a problem text that are not UTF-8 go into the page as the JSON document writes them:
// each ill-formed sequence as one U+FFFD, the well-formed ones kept.
TEST(HtmlReport, WritesAProblemTextThatIsNotUtf8AsTheJsonDocumentDoes) {
    ComputedSource computed("Cs137 100 age 1");
    // Each text but the last breaks one rule of UTF-8: impossible bytes, a sequence cut short, a
    // surrogate, a code point above U+10FFFF, an overlong form, a lone continuation byte, a cut at
    // the very end. The last is well formed and must stay as it is. The space after an escape
    // matters: in "\xfe bytes" the b would otherwise be read as a further hexadecimal digit.
    const std::string texts[] = {
        "stray \xff\xfe bytes",    "cut \xe2\x82 short",
        "surrogate \xed\xa0\x80",  "beyond \xf4\x90\x80\x80",
        "overlong \xc0\xaf",       "lone \x80 continuation",
        "at the end \xf0\x9f\x98", "kept \xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80"};
    for (const std::string& text : texts) {
        SRunContext context;
        context.m_problemText = text;
        // The JSON document supplies the expected text, so the two outputs are held to each other
        // and not to a copy of the replacement rule. The texts contain no markup characters;
        // escaping therefore changes nothing else, and the strings can be compared directly.
        const std::string fromJson = JsonOf(computed.source(), context)["problem"]["configuration"];
        std::ostringstream out;
        WriteHtmlReport(out, computed.source(), context);
        EXPECT_NE(out.str().find("<pre>" + fromJson + "</pre>"), std::string::npos) << text;
        EXPECT_EQ(EscapeMarkup(text), fromJson) << text;
    }
}

// With a mass the page gives the activities and the emission of the whole mass beside the
// per-gram ones; without one, only the per-gram values.
TEST(HtmlReport, GivesTheActivitiesAndTheEmissionOfTheMassWhenOneIsKnown) {
    ComputedSource computed("mass 1000 units weight Cs137 100 age 1d");
    const SRunContext context = DescribedRun(computed.source());
    std::ostringstream out;
    WriteHtmlReport(out, computed.source(), context);
    const std::string html = out.str();
    EXPECT_NE(html.find("<th>Of the mass, 1000 g</th>"), std::string::npos);
    EXPECT_NE(html.find("<th>Activity of the mass (Bq)</th>"), std::string::npos);
    char total[32];
    // The page shows six significant digits, so the expected number is formatted the same way: the
    // emission per gram times the 1000 g of the problem.
    std::snprintf(total, sizeof total, "%.6g",
                  computed.source().getPhotonComputer().getTotalIntensity() * 1000.0);
    EXPECT_NE(html.find(std::string("<td class=\"n\">") + total + "</td>"), std::string::npos);
    std::snprintf(total, sizeof total, "%.6g",
                  computed.source().getDecayComputer().getTotalAbsoluteActivity());
    EXPECT_NE(html.find(std::string("<tr><th>Activity (Bq)</th>")), std::string::npos);
    // The closing row tag is part of the search, which pins the activity of the mass to the last
    // cell of a row.
    EXPECT_NE(html.find(std::string("<td class=\"n\">") + total + "</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("given as 1 d"), std::string::npos);
    EXPECT_NE(html.find("Input in weight percent, mass 1000 g"), std::string::npos);

    ComputedSource plain("Cs137 100 age 1");
    std::ostringstream perGram;
    WriteHtmlReport(perGram, plain.source(), DescribedRun(plain.source()));
    EXPECT_EQ(perGram.str().find("Of the mass"), std::string::npos);
    EXPECT_NE(perGram.str().find("<th>Activity (Bq/g)</th>"), std::string::npos);
    EXPECT_EQ(perGram.str().find("Activity of the mass"), std::string::npos);
}

// A line two decays share is named after its most active emitter, not the first in nuclide
// order: here Kr-85 is given a weak line at Ba-137m's energy.
TEST(HtmlReport, NamesASharedLineAfterItsMostActiveEmitter) {
    // The database is declared before the source that receives a plain pointer to it. Locals are
    // destroyed in reverse order, so the source goes first and the pointer stays valid for as long
    // as it lives.
    std::unique_ptr<CIsotopeDatabase> database = MakeExportDatabase();
    CIsotopeData& kr85 = *database->accessIsotopeData(Nuclide("Kr85"));
    CDatabaseBuilder::setIsotope(kr85, Nuclide("Kr85"));
    // The half-life is given in seconds: 10.739 years of 3.15576e7 s.
    CDatabaseBuilder::setHalflife(kr85, 10.739 * 3.15576e7);
    CDatabaseBuilder::setAtomicMass(kr85, 84.912527);
    CDecayMode& beta = CDatabaseBuilder::addDecayMode(kr85, Nuclide("Rb85"), 1.0);
    // The photon has exactly the energy of Ba-137m's line, so the two decays share one line. Its
    // tiny yield of 1e-6 makes Kr-85 the weaker emitter, although it comes before Ba-137m in
    // nuclide order.
    CDatabaseBuilder::addPhoton(beta, CPhoton(661.657, 1e-6, 0.1));
    CIsotopeData& rb85 = *database->accessIsotopeData(Nuclide("Rb85"));
    CDatabaseBuilder::setIsotope(rb85, Nuclide("Rb85"));
    CDatabaseBuilder::setAtomicMass(rb85, 84.911790);
    COstrel source;
    // These are the steps in the order they depend on each other: the nuclear data, then the
    // problem, then the photon lines that the report draws.
    source.getDecayComputer().initialize(database.get());
    std::istringstream problem("Cs137 90 Kr85 10 age 1");
    ASSERT_TRUE(source.loadConfig(problem));
    source.getPhotonComputer().computeGammas(0);
    std::ostringstream out;
    WriteHtmlReport(out, source, DescribedRun(source));
    // The "+1 more" counts Kr-85, the other emitter of the line, which is not named in the label.
    EXPECT_NE(out.str().find("Ba-137m (+1 more) 661.657 keV"), std::string::npos);
    EXPECT_EQ(out.str().find("Kr-85 (+1 more)"), std::string::npos);
}

// Cs-137's 661.657 keV line is the strongest of the three; a floor between the shares of
// Co-60's two lines keeps its 1332 keV line and leaves out the slightly weaker 1173 keV line.
TEST(LineFloor, JsonAndCsvListTheLinesAboveItAndSayWhatItLeftOut) {
    ComputedSource computed("Cs137 99.999 Co60 0.001 age 1");
    const std::vector<SResultLine> lines = CollectLines(computed.source().result());
    ASSERT_EQ(lines.size(), 3u);
    double strongest = 0.0;
    for (const SResultLine& line : lines) {
        strongest = std::max(strongest, line.m_intensity);
    }
    // The floor is a fraction of the strongest line, hence the division. Times the strongest
    // intensity it gives the midpoint of Co-60's two lines, so one lies above it and the other
    // below, whatever the exact yields are.
    const double floor = (lines[1].m_intensity + lines[2].m_intensity) / 2 / strongest;
    const SFlooredLines floored = LinesAboveFloor(lines, floor);
    SWriterInputs inputs;
    inputs.m_lineFloor = floor;
    std::ostringstream json;
    WriteResultsJson(json, computed.source(), inputs);
    const Json document = Json::parse(json.str());
    EXPECT_EQ(document["lines"].size(), floored.m_kept.size());
    EXPECT_EQ(document["line_floor"]["lines_left_out"], floored.m_leftOut);
    EXPECT_EQ(document["line_floor"]["relative"], floor);
    EXPECT_EQ(document["line_floor"]["strongest_line_per_s_per_g"], strongest);
    EXPECT_EQ(document["line_floor"]["intensity_left_out_per_s_per_g"], floored.m_leftOutIntensity);
    // Kept and left out must add up to all three lines. With the two checks that follow, the only
    // possible split is two kept and one left out.
    EXPECT_EQ(floored.m_kept.size() + floored.m_leftOut, lines.size());
    EXPECT_GT(floored.m_leftOut, 0u);
    EXPECT_GT(floored.m_kept.size(), 1u);
    std::ostringstream csv;
    WriteLinesCsv(csv, computed.source(), inputs);
    const std::vector<std::string> rows = RowsOf(csv.str());
    // The table has a header, one row for each line kept and a closing note on what was left out:
    // 1 + 2 + 1 = 4 rows.
    ASSERT_EQ(rows.size(), 1 + floored.m_kept.size() + 1);
    EXPECT_EQ(rows.back().rfind("# below the floor of ", 0), 0u) << rows.back();
    EXPECT_NE(rows.back().find(": " + std::to_string(floored.m_leftOut) + " lines, "),
              std::string::npos)
        << rows.back();
}

TEST(LineFloor, WithoutAFloorTheOutputsListEveryLineAndNoFloor) {
    ComputedSource computed("Cs137 99.999 Co60 0.001 age 1");
    std::ostringstream json;
    WriteResultsJson(json, computed.source(), SRunContext());
    const Json document = Json::parse(json.str());
    EXPECT_EQ(document["lines"].size(), 3u);
    EXPECT_FALSE(document.contains("line_floor"));
    std::ostringstream csv;
    WriteLinesCsv(csv, computed.source(), SRunContext());
    // The note on the floor starts with a number sign, so the absence of that character shows that
    // no note was written.
    EXPECT_EQ(csv.str().find('#'), std::string::npos);
}

TEST(LineFloor, RefusesWhatIsNoFractionOfTheStrongestLine) {
    // Not a number needs a case of its own, because every ordering comparison with it is false: a
    // check that only asks whether the value is below 0 or above 1 would let it through.
    for (const double floor : {-1e-8, 1.5, std::nan("")}) {
        EXPECT_THROW(CheckLineFloor(floor), std::invalid_argument) << floor;
    }
    // Both ends belong to the range: 0 is accepted, and so is 1, the strongest line's own
    // intensity.
    EXPECT_NO_THROW(CheckLineFloor(0.0));
    EXPECT_NO_THROW(CheckLineFloor(1.0));
}

}  // namespace
}  // namespace ostrel

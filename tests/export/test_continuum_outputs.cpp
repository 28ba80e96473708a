// Tests of the continuous gamma spectra in the writers, on the bundled data: the JSON document,
// the continuum table, both decks and the range check carry the photon engine's continuum, and
// with a source body the table and the HTML picture carry what of it leaves the body.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "facade/result.h"
#include "facade/result_range.h"
#include "mc_input.h"
#include "output_formats.h"
#include "run_results.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

using Json = nlohmann::json;

// Computes results on the bundled data and checks that the writers and the deck input repeat the
// photon engine's continuous gamma spectrum. ComputeBundled handles bare material and
// ComputeBundledBody a source body with attenuation data; Written then renders a result in a named
// format, and CsvColumn, CountOf and WithoutLastCells take the text apart. Expected numbers come
// from the result object itself, so the tests compare writer against engine; the Tc-108 test also
// compares with an evaluated photon yield. The last test checks that a result too large for double
// is reported.
double Sum(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double value : values) {
        sum += value;
    }
    return sum;
}

// The problem on the bundled data with the default continuum binning (50 keV bins from 50 keV
// to 6.55 MeV).
CResult ComputeBundled(const std::string& text) {
    // Edges are set after parsing and before computing, since the continuum is binned on them
    // during Compute. BundledDatabase() is dereferenced unchecked here, which relies on the
    // fixture's SetUp.
    SProblem problem = ParseProblemText(text);
    problem.m_bremEdges = DefaultBremBinning();
    return Compute(problem, *BundledDatabase());
}

// The same with a source body, its attenuation tables from the bundled data.
CResult ComputeBundledBody(const std::string& text) {
    SProblem problem = ParseProblemText(text);
    problem.m_bremEdges = DefaultBremBinning();
    // The aged problem is passed in explicitly, along with the line order and the attenuation
    // tables that the escape calculation needs.
    return Compute(problem, AgeProblem(problem, *BundledDatabase()), ELineOrder::kByEnergy,
                   SharedAttenuationData(OSTREL_SOURCE_DIR "/data"));
}

std::string Written(const char* format, const CResult& result, const SWriterInputs& inputs) {
    std::ostringstream out;
    OutputFormatNamed(format).m_write(out, result, inputs);
    return out.str();
}

// The numbers of one named column of a CSV table.
std::vector<double> CsvColumn(const std::string& table, const std::string& name) {
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);
    std::size_t column = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(',', start);
        // On the last column end is npos, and the count end - start then reaches past the line;
        // substr clips it to the rest, so the last name is matched as well.
        if (line.substr(start, end - start) == name) {
            break;
        }
        if (end == std::string::npos) {
            // A non-fatal failure is used because the fatal macros return void and cannot be used
            // in a function that returns a vector.
            ADD_FAILURE() << "no column " << name << " in " << line;
            return {};
        }
        start = end + 1;
        ++column;
    }
    std::vector<double> values;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string cell;
        // Reads column + 1 cells and keeps the last: for column 2 the third cell is left in the
        // variable.
        for (std::size_t k = 0; k <= column; ++k) {
            std::getline(cells, cell, ',');
        }
        values.push_back(std::stod(cell));
    }
    return values;
}

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping occurrences would be counted
    // too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// A table's rows with their last `cells` cells cut off.
std::string WithoutLastCells(const std::string& table, std::size_t cells) {
    std::istringstream in(table);
    std::string cut;
    for (std::string row; std::getline(in, row);) {
        for (std::size_t k = 0; k < cells; ++k) {
            // Cuts from the last comma to the end of the row. With too few commas rfind gives npos
            // and erase throws, so a short row cannot pass unnoticed.
            row.erase(row.rfind(','));
        }
        cut += row + "\n";
    }
    return cut;
}

class ContinuumOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the helpers never meet a
        // null database in these tests.
        ASSERT_NE(BundledDatabase(), nullptr) << "no bundled data at " OSTREL_SOURCE_DIR "/data";
    }
};

TEST_F(ContinuumOutputs, Cf252AgedOneYearWritesTheEnginesContinuumInJsonCsvAndDecks) {
    const std::string text = "Cf252 100 Age 1";
    const CResult result = ComputeBundled(text);
    const CPhotonComputer::CBinnedData& continuum = result.gammaContinuum();
    const double binned = Sum(continuum.m_values);
    ASSERT_GT(result.gammaContinuumIntensity(), 0.0);
    // Two different totals are in play from here on: the full intensity, and the part that falls
    // in the bins, which can be smaller. These two checks make sure that neither is trivially
    // zero, as 0 equal to 0 would prove nothing below.
    ASSERT_GT(binned, 0.5 * result.gammaContinuumIntensity());
    const SWriterInputs inputs(DescribeDefaultRun(text, result));

    const Json document = Json::parse(Written("json", result, inputs));
    EXPECT_DOUBLE_EQ(document["totals"]["gamma_continuum_per_s_per_g"].get<double>(),
                     result.gammaContinuumIntensity());
    EXPECT_DOUBLE_EQ(document["totals"]["all_per_s_per_g"].get<double>(), result.totalIntensity());
    const Json& entry = document["gamma_continuum"];
    EXPECT_DOUBLE_EQ(entry["total_per_s_per_g"].get<double>(), result.gammaContinuumIntensity());
    EXPECT_DOUBLE_EQ(entry["energy_keV_per_s_per_g"].get<double>(),
                     result.photons().getGammaContinuumEnergy());
    EXPECT_DOUBLE_EQ(entry["binned_per_s_per_g"].get<double>(), binned);
    EXPECT_EQ(entry["edges_keV"].get<std::vector<double>>(), continuum.m_edges);
    // The intensity array has one number for each bin, starting at the second entry of m_values;
    // the first is left out although binned sums it.
    const std::vector<double> bins(continuum.m_values.begin() + 1, continuum.m_values.end());
    EXPECT_EQ(entry["intensity_per_s_per_g"].get<std::vector<double>>(), bins);

    // Nine significant digits a number.
    const std::string table = Written("brem_csv", result, inputs);
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "low_keV,high_keV,intensity_per_s_per_g,prompt_fission_per_s_per_g,"
              "gamma_continuum_per_s_per_g");
    const std::vector<double> column = CsvColumn(table, "gamma_continuum_per_s_per_g");
    ASSERT_EQ(column.size(), bins.size());
    // Rounding to nine significant digits shifts a number by at most 5e-9 of its value, and so
    // does the sum of such non-negative numbers, which leaves room within 1e-8.
    EXPECT_NEAR(Sum(column) / binned, 1.0, 1e-8);

    const std::string page = Written("html", result, inputs);
    EXPECT_NE(page.find("the bremsstrahlung, the prompt fission photons and the continuous gamma "
                        "spectra as a histogram"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>Continuous gamma spectra (photons/s)</th>"), std::string::npos);

    MCInput mc;
    FillMCInput(result, WithBinningWindow(inputs.m_deck, result.problem().m_gammaEdges), mc);
    // The deck input carries both totals: m_gammaContinuumTotal is the binned part,
    // m_gammaContinuumAll the full intensity.
    EXPECT_DOUBLE_EQ(mc.m_gammaContinuumTotal, binned);
    EXPECT_EQ(mc.m_gammaContinuumAll, result.gammaContinuumIntensity());
    // Bremsstrahlung, prompt fission photons and continuous gammas share one histogram in the
    // deck, so its sum is that of the three. The grand total likewise counts the binned continuum
    // and not the full one.
    EXPECT_DOUBLE_EQ(Sum(mc.m_bremIntensities), mc.m_bremTotal + mc.m_promptTotal + binned);
    EXPECT_DOUBLE_EQ(mc.m_grandTotal, mc.m_lineTotal + mc.m_binTotal + mc.m_bremTotal +
                                          mc.m_promptTotal + mc.m_gammaContinuumTotal);
    for (const char* deck : {"mcnp", "zek"}) {
        std::ostringstream total;
        // Streams print a double with six significant digits by default; the expected sentences
        // are built the same way so that they match the deck's text digit for digit.
        total << "Total intensity of all sources is " << mc.m_grandTotal << "\n";
        std::ostringstream share;
        share << "Intensity of continuous gamma spectra " << binned << " (in the continuum bins)";
        const std::string written = Written(deck, result, inputs);
        EXPECT_NE(written.find(total.str()), std::string::npos) << deck;
        EXPECT_NE(written.find(share.str()), std::string::npos) << deck;
    }
}

// Californium metal: a body adds one escape fraction per bin and the escaping photons of each
// continuum after the emission columns, which are the bare material's, byte for byte.
TEST_F(ContinuumOutputs, ABodyAddsEachBinsEscapeAfterTheBareMaterialsColumns) {
    const std::string bare = "Cf252 100 Age 1";
    const std::string body = "Cf252 100 density 15.1 sphere 0.3 Age 1";
    const CResult bareResult = ComputeBundled(bare);
    const CResult bodyResult = ComputeBundledBody(body);
    ASSERT_NE(bodyResult.escape(), nullptr);
    const SSourceEscape& escape = *bodyResult.escape();
    // The three continua come in the order of the escaping columns listed below: bremsstrahlung,
    // prompt fission, continuous gammas. The loop pairs them by index, so a changed order would
    // compare the wrong spectra.
    ASSERT_EQ(escape.m_continua.size(), 3u);
    const std::string bareTable =
        Written("brem_csv", bareResult, SWriterInputs(DescribeDefaultRun(bare, bareResult)));
    const std::string table =
        Written("brem_csv", bodyResult, SWriterInputs(DescribeDefaultRun(body, bodyResult)));
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "low_keV,high_keV,intensity_per_s_per_g,prompt_fission_per_s_per_g,"
              "gamma_continuum_per_s_per_g,escape_fraction,escaping_per_s,"
              "prompt_fission_escaping_per_s,gamma_continuum_escaping_per_s");
    // The body's table has nine columns; cutting the last four leaves the five of the bare table,
    // header included.
    EXPECT_EQ(WithoutLastCells(table, 4), bareTable);

    const std::vector<double> fractions = CsvColumn(table, "escape_fraction");
    ASSERT_EQ(fractions.size(), escape.m_continua.front().m_bins.size());
    const char* const columns[] = {"escaping_per_s", "prompt_fission_escaping_per_s",
                                   "gamma_continuum_escaping_per_s"};
    double escaping = 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
        const SContinuumEscape& continuum = escape.m_continua[c];
        const std::vector<double> column = CsvColumn(table, columns[c]);
        ASSERT_EQ(column.size(), continuum.m_bins.size()) << columns[c];
        for (std::size_t k = 0; k < column.size(); ++k) {
            const SLineDoseRate& bin = continuum.m_bins[k];
            // The tolerance scales with the expected value, so a bin with zero escape must be
            // written as exactly zero. The single fraction column is compared with all three
            // continua, because the escape fraction depends on the bin and not on which spectrum
            // the photon belongs to.
            EXPECT_NEAR(fractions[k], bin.m_escapeFraction, 1e-8 * bin.m_escapeFraction);
            EXPECT_NEAR(column[k], bin.m_escaping, 1e-8 * bin.m_escaping) << columns[c] << k;
        }
        escaping += Sum(column);
    }
    EXPECT_GT(escaping, 0.0);
    // Adds up the three columns over all bins and compares them with the engine's own total, after
    // the check above has ruled out a sum of zero.
    EXPECT_NEAR(escaping / escape.m_continuumEscaping, 1.0, 1e-8);
}

// The HTML page draws what leaves the body in the emitted spectrum's picture, and names both.
TEST_F(ContinuumOutputs, ABodysEscapingSpectrumIsDrawnWithTheEmittedOne) {
    const std::string bare = "Cf252 100 Age 1";
    const std::string body = "Cf252 100 density 15.1 sphere 0.3 Age 1";
    const CResult bareResult = ComputeBundled(bare);
    const CResult bodyResult = ComputeBundledBody(body);
    const std::string barePage =
        Written("html", bareResult, SWriterInputs(DescribeDefaultRun(bare, bareResult)));
    const std::string page =
        Written("html", bodyResult, SWriterInputs(DescribeDefaultRun(body, bodyResult)));
    EXPECT_EQ(CountOf(barePage, "<svg"), 1u);
    // Searches the whole page and not just the picture, so a bare material's page must not even
    // contain a style rule with these words.
    EXPECT_EQ(barePage.find("overlay"), std::string::npos);
    EXPECT_EQ(barePage.find("legend"), std::string::npos);
    ASSERT_EQ(CountOf(page, "<svg"), 1u);
    // Cuts out the picture from its opening tag up to its closing one, so that a class name or
    // label elsewhere on the page cannot satisfy the checks below. The count of one asserted
    // before makes the first match the right one.
    const std::string svg = page.substr(page.find("<svg"), page.find("</svg>") - page.find("<svg"));
    for (const char* drawn :
         {"class=\"line\"", "class=\"brem\"", "class=\"overlay-line\"", "class=\"overlay-brem\"",
          "<g class=\"legend\">", ">emitted</text>", ">escaping (uncollided)</text>"}) {
        EXPECT_NE(svg.find(drawn), std::string::npos) << drawn;
    }
    EXPECT_NE(page.find("<h2>What leaves the source body</h2>"), std::string::npos);
}

// dec-043_Tc_108.endf: no discrete line, FC = 3.061282 photons per decay in the continuum.
TEST_F(ContinuumOutputs, Tc108AloneGivesItsThreePhotonsPerDecayInTheJsonTotals) {
    const std::string text = "Tc108 100 Age 0";
    const CResult result = ComputeBundled(text);
    const Json document =
        Json::parse(Written("json", result, SWriterInputs(DescribeDefaultRun(text, result))));
    const Json& totals = document["totals"];
    // Photons per second and gram divided by decays per second and gram gives photons per decay,
    // so the nuclide's mass and half-life cancel out.
    EXPECT_NEAR(totals["gamma_continuum_per_s_per_g"].get<double>() /
                    totals["activity_Bq_per_g"].get<double>(),
                3.061282, 1e-6);
    EXPECT_EQ(totals["lines_per_s_per_g"].get<double>(), 0.0);
}

// The continuum's photons for a huge mass leave the range of double where its activity and
// decay power do not (Tc-108 has no line): refused before any writer writes inf.
TEST_F(ContinuumOutputs, AContinuumBeyondTheRangeOfDoubleIsRefused) {
    // The mass has to hit a narrow window. At 3.06 photons per decay, the photon rate passes the
    // largest double, about 1.8e308, once the activity exceeds roughly 5.9e307 per second, while
    // the activity itself still fits up to 1.8e308.
    const CResult result = ComputeBundled("Tc108 100 mass 1e287 Age 0");
    const std::optional<std::string> found = NonFiniteResult(result);
    // Fatal, so that the empty optional is not dereferenced in the comparison of the message.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found,
              "the binned total of the continuous gamma spectra for the mass of 1e+287 g is not "
              "a finite number");
}

}  // namespace
}  // namespace ostrel

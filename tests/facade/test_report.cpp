// Tests of the run report.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

using Lines = std::vector<std::string>;

// Formats with the stream's default six significant digits, so expected lines round as the
// report's do: ten years, 315360000 s, reads 3.1536e+08.
std::string Text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Gives each test its own small database and a source bound to it. A test calls run() to read a
// text, age it and compute the photons, then compares report() line by line; tests that need other
// settings make them on m_source before run().
class ReportTest : public ::testing::Test {
  protected:
    ReportTest() : m_database(MakeSourceDatabase()) {
        // Hands over a raw pointer; ownership stays with m_database.
        m_source.getDecayComputer().initialize(m_database.get());
    }

    void run(const std::string& text) {
        std::istringstream in(text);
        // A failed ASSERT leaves only this helper, so the calling test goes on with whatever state
        // the source has.
        ASSERT_TRUE(m_source.loadConfig(in));
        // Loading a text does not compute the photon lines; without this call the report would
        // have no computed intensities to show.
        m_source.getPhotonComputer().computeGammas(0);
    }

    Lines report() const {
        Lines lines;
        m_source.getReport(lines);
        return lines;
    }

    // The "<nuclide>  <percent>% ( from <parents> )" line of an aged nuclide.
    std::string agedLine(const char* name, const char* parents) const {
        // at() throws if the nuclide is not in the aged mixture, which fails the test. The amount
        // is a fraction, hence the factor 100.
        const double amount = m_source.getDecayComputer().getAgedMixture().at(Nuclide(name));
        // Each name in parents needs a trailing space, as the report writes one after every
        // parent: 'Cs-137 ' gives '( from Cs-137 )'.
        return Nuclide(name).toString() + "  " + Text(amount * 100.0) + "% ( from " + parents +
               ")\n";
    }

    // Declared before m_source so that it is destroyed after it, since the source was given a
    // pointer to this database.
    std::unique_ptr<CIsotopeDatabase> m_database;
    COstrel m_source;
};

TEST_F(ReportTest, DescribesTheRunLineByLine) {
    run("Cs137 100 age 10");
    const CPhotonComputer& photons = m_source.getPhotonComputer();
    Lines lines = report();
    // One date line plus the 20 expected below; the ASSERT also guards the indexing that follows.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0].rfind("Ostrel Run: ", 0), 0u);
    EXPECT_EQ(lines[0].back(), '\n');
    const Lines expected = {
        "\n",
        "Input Isotopes\n",
        "Cs-137  100%\n",
        "\n",
        "Total: 100%\n",
        "\n",
        "Age: 3.1536e+08 s, 10 yrs \n",
        "Output Isotopes\n",
        agedLine("Cs137", "Cs-137 "),
        agedLine("Ba137", "Cs-137 "),
        agedLine("Ba137m", "Cs-137 "),
        "\n",
        "Total: 100%\n",
        "1 lines computed.\n",
        "Total Gamma Line Intensity: " + Text(photons.getLineIntensity()) + " ph/s/gm\n",
        "Total Bremsstrahlung Intensity: " + Text(photons.getBremIntensity()) + " ph/s/gm\n",
        "Bremsstrahlung not counted: no bremsstrahlung binning set\n",
        "Total Intensity: " + Text(photons.getTotalIntensity()) + " ph/s/gm\n",
        "Total Activity: " + Text(m_source.getDecayComputer().getTotalActivity()) + " Bq/gm\n",
        "Decay Power: not available: the data directory gives no mean decay energies for "
        "Cs-137, Ba-137m\n",
    };
    // The first line carries the time of the run, so it is checked by its prefix only and left out
    // here.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), expected);
}

// Adds fractions directly instead of calling run(), so 0.95 is listed as 95%. Cs-137 goes in first
// but Co-60 is listed first: the order of adding does not show. With nothing aged, the output
// total is 0% and the activity and decay power lines are absent.
TEST_F(ReportTest, BeforeAnyAgingOnlyTheInputIsListed) {
    m_source.getDecayComputer().addInputItem(Nuclide("Cs137"), 0.95);
    m_source.getDecayComputer().addInputItem(Nuclide("Co60"), 0.05);
    const Lines lines = report();
    const Lines expected = {"\n",
                            "Input Isotopes\n",
                            "Co-60  5%\n",
                            "Cs-137  95%\n",
                            "\n",
                            "Total: 100%\n",
                            "\n",
                            "Age: 0 s, 0 yrs \n",
                            "Output Isotopes\n",
                            "\n",
                            "Total: 0%\n",
                            "0 lines computed.\n",
                            "Total Gamma Line Intensity: 0 ph/s/gm\n",
                            "Total Bremsstrahlung Intensity: 0 ph/s/gm\n",
                            "Bremsstrahlung not counted: no bremsstrahlung binning set\n",
                            "Total Intensity: 0 ph/s/gm\n"};
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), expected);
}

TEST_F(ReportTest, ANuclideReachedFromTwoInputsNamesBoth) {
    run("Cs137 50 Ba137 50 age 1");
    const Lines lines = report();
    // Ba-137 is both an input and the product of Cs-137, so its single line must name the two
    // parents in this order.
    EXPECT_NE(std::find(lines.begin(), lines.end(), agedLine("Ba137", "Cs-137 Ba-137 ")),
              lines.end());
}

TEST_F(ReportTest, BremOffDropsTheBremLineAndARangeIsQuotedInKev) {
    run("brem off range 50 2000 Co60 100 age 1");
    const Lines lines = report();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[13], "2 lines computed between 50 kev and 2000 kev.\n");
    EXPECT_EQ(lines[14].rfind("Total Gamma Line Intensity: ", 0), 0u);
    // Directly after the gamma total: switching bremsstrahlung off removes its total and also the
    // line saying what was counted.
    EXPECT_EQ(lines[15].rfind("Total Intensity: ", 0), 0u);
}

// The bremsstrahlung total covers only its binning: the line after it names that range.
TEST_F(ReportTest, TheBremRangeFollowsTheBremTotal) {
    // Must come before run(), which does the computing. Three edges make two bins, but the report
    // quotes only the outermost, 10 and 3000.
    m_source.getPhotonComputer().setBinning(CPhotonComputer::BREM, {10.0, 100.0, 3000.0});
    run("Cs137 100 age 10");
    const Lines lines = report();
    const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Total Bremsstrahlung Intensity: ", 0) == 0;
    });
    // Checked before total + 1 is formed, because stepping past end() would be undefined.
    ASSERT_NE(total, lines.end());
    ASSERT_NE(total + 1, lines.end());
    EXPECT_EQ(*(total + 1), "Bremsstrahlung counted from 10 to 3000 keV\n");
}

TEST_F(ReportTest, PrefixLeadsEveryLineEmptyOnesIncluded) {
    run("Co60 100 age 1");
    Lines lines = report();
    std::string expected;
    for (const std::string& line : lines) {
        // Each line already ends in its own newline, so putting the prefix in front and joining
        // gives the expected text.
        expected += "C " + line;
    }
    std::string withPrefix = m_source.getReport("C ");
    // The date lines of the two calls may differ by a second; compare the rest.
    const auto afterDate = [](const std::string& text) { return text.substr(text.find('\n')); };
    EXPECT_EQ(afterDate(withPrefix), afterDate(expected));
    EXPECT_EQ(withPrefix.rfind("C Ostrel Run: ", 0), 0u);
    // An empty line still gets the prefix, so it reads 'C ' and not nothing.
    EXPECT_NE(withPrefix.find("\nC \nC Input Isotopes\n"), std::string::npos);
    // A null prefix must give the same report as an empty one.
    const std::string plain = m_source.getReport(nullptr);
    EXPECT_EQ(afterDate(plain), afterDate(m_source.getReport("")));
    EXPECT_EQ(plain.rfind("Ostrel Run: ", 0), 0u);
}

}  // namespace
}  // namespace ostrel

// Tests of the MCNP deck, byte for byte on hand-filled deck records.
#include "mcnp_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "deck_test_support.h"
#include "export_outputs.h"
#include "output_files.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::ReadFile;
using testing::ScratchDirectory;

// Five discrete lines, two binned-line bins, one bremsstrahlung bin and short tallies.
// A deck record with the comment that heads its deck (the run report).
struct Record : MCInput {
    // Handed to the writer as a separate argument beside the record; when it is empty the deck has
    // no header at all.
    std::string m_comment;
};

// The totals are set by hand to agree with the intensities: 1+2+3+4+5 is 15, 5+7 is 12, and with
// 0.5 they make 27.5. The writer prints these fields and does not add up the arrays, so a test
// that clears an array still sees its old total.
Record fullRecord() {
    Record mc;
    mc.m_comment = "C Ostrel Run: test\nC \n";
    mc.m_lineEnergies = {100, 200, 300, 400, 500};
    mc.m_lineIntensities = {1, 2, 3, 4, 5};
    // Three edges bound two bins. The intensities have as many entries as the edges, with a
    // leading 0 for the first edge, so that the SI and SP cards pair up entry by entry.
    mc.m_binEdges = {100, 200, 300};
    mc.m_binIntensities = {0, 5, 7};
    mc.m_bremEdges = {50, 100};
    mc.m_bremIntensities = {0, 0.5};
    mc.m_unscatteredTally = {90, 100, 3300};
    mc.m_scatteredTally = {90, 1000, 3300};
    mc.m_lineTotal = 15;
    mc.m_binTotal = 12;
    mc.m_bremTotal = 0.5;
    mc.m_grandTotal = 27.5;
    return mc;
}

// The end of the deck, which does not depend on which source sections are present. Energies are
// stored in keV and written in MeV, so 90 becomes 9.000000E-02, and the bin count is one less than
// the number of edges.
const char* const kTallies =
    "FU104    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n"
    "C\n"
    "E104     $ UNSCATTERED FLUX TALLY, energy bin boundries (MeV) -    2 bins:\n"
    "            9.000000E-02  1.000000E-01  3.300000E+00\n"
    "C\n"
    "C\n"
    "FU204    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n"
    "C\n"
    "E204     $ SCATTERED FLUX TALLY, energy bin boundries (MeV) -    2 bins:\n"
    "            9.000000E-02  1.000000E+00  3.300000E+00\n"
    "C\n"
    "C      The integrated intensity for ALL INPUT TYPES is 2.750000E+01 Photons/s/gm\n";

// The deck staged as the program stages it, in a directory of its own.
void writeDeck(const std::filesystem::path& directory, const Record& mc) {
    OutputFiles files(directory.string());
    MCNPWriter().write(OpenOutput(files, OutputFormatNamed("mcnp")), mc, mc.m_comment);
    // The deck appears under its final name only at this commit; if the write throws first, no
    // output.mci is left.
    files.commit();
}

// The text is read back while the scratch directory still exists, since it lives only as long as
// this call.
std::string writtenDeck(const Record& mc) {
    ScratchDirectory scratch;
    writeDeck(scratch.path(), mc);
    return ReadFile(scratch.path() / "output.mci");
}

// Fixes the order of the sections as well as their text: header, lines (1), bins (2),
// bremsstrahlung (3), the combined source (4), then the tallies. Five line energies also show the
// wrap after four values. No share note appears, because the record leaves m_reportTotal unset.
TEST(MCNPWriter, WritesEverySectionByteForByte) {
    EXPECT_EQ(writtenDeck(fullRecord()),
              std::string("C Ostrel Run: test\n"
                          "C \n"
                          "C\n"
                          "C 5 unbinned lines between 100 keV and 500 keV\n"
                          "C Intensity of Unbinned lines is 15\n"
                          "C Intensity of Binned lines is 12\n"
                          "C Intensity of Bremmstrahlung 0.5\n"
                          "C Total intensity of all sources is 27.5\n"
                          "C ========================================================\n"
                          "SC1      DISCRETE GAMMA LINE energies (MeV) -    5 lines:\n"
                          "SI1      L  1.000000E-01  2.000000E-01  3.000000E-01  4.000000E-01\n"
                          "            5.000000E-01\n"
                          "C \n"
                          "SC1      ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "SP1      D  1.000000E+00  2.000000E+00  3.000000E+00  4.000000E+00\n"
                          "            5.000000E+00\n"
                          "C      The integrated intensity for this input type is "
                          "1.500000E+01 Photons/s/gm\n"
                          "C \n"
                          "C \n"
                          "SC2        Energy boundries (MeV) for BINNED GAMMA LINES -   2 bins:\n"
                          "SI2        H  1.000000E-01  2.000000E-01  3.000000E-01\n"
                          "C \n"
                          "SC2        ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "SP2        D  0.000000E+00  5.000000E+00  7.000000E+00\n"
                          "C      The integrated intensity for this input type is "
                          "1.200000E+01 Photons/s/gm\n"
                          "C \n"
                          "C \n"
                          "SC3      BREMSSTRAHLUNG energy bin boundries (MeV) -   1 bins:\n"
                          "SI3      H  5.000000E-02  1.000000E-01\n"
                          "C \n"
                          "SC3      ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "SP3      D  0.000000E+00  5.000000E-01\n"
                          "C      The integrated intensity for this input type is "
                          "5.000000E-01 Photons/s/gm\n"
                          "C\n"
                          "C\n"
                          "C Sources combined: SDEF PAR=2 ERG=D4 with your own position cards "
                          "(POS, CEL...)\n"
                          "SI4      S             1             2             3\n"
                          "SP4      D  1.500000E+01  1.200000E+01  5.000000E-01\n"
                          "C\n"
                          "C\n") +
                  kTallies);
}

// MCNP ends a card block at a blank line and reads 80 columns: a long report line (a nuclide
// descending from many inputs) is continued on a second comment line, and no line is empty.
TEST(MCNPWriter, EveryLineFitsIn80ColumnsAndNoneIsBlank) {
    Record mc = fullRecord();
    mc.m_comment =
        "C Ostrel Run: test\nC \nC U-234  0.00123456% ( from Pu-238 Pu-239 Pu-240 Pu-241 "
        "Pu-242 Am-241 U-234 U-235 )\n";
    mc.m_reportTotal = 1000.0;  // the decks carry 2.75 %: the note joins the header
    mc.m_windowMin = 90.0;
    mc.m_windowMax = 3300.0;
    const std::string deck = writtenDeck(mc);
    // The break falls at a blank: the line up to U-234 takes 75 columns, and U-235 would bring it
    // to 81. The continuation starts with "C" and further blanks, so MCNP still reads it as a
    // comment.
    EXPECT_NE(deck.find(" Am-241 U-234\nC   U-235 )\n"), std::string::npos);
    EXPECT_NE(deck.find("\nC Decks carry 2.75% of the emission; the window 90-3300 keV cuts "
                        "the rest.\nC ====="),
              std::string::npos);
    std::istringstream lines(deck);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        EXPECT_LE(line.size(), 80u) << "line " << number << ": " << line;
        // The search finds nothing both in an empty line and in one made of blanks alone, so this
        // catches either.
        EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "line " << number;
    }
}

// Prompt fission photons beyond the continuum's bins are named among what the decks leave out.
TEST(DeckShareNote, NamesThePromptFissionPhotonsOutsideTheContinuumBins) {
    // The deck's share is m_grandTotal over m_reportTotal, 50 of 100. The share of prompt photons
    // inside the bins is m_promptTotal over m_promptAll, 40 of 80.
    MCInput mc;
    mc.m_grandTotal = 50.0;
    mc.m_reportTotal = 100.0;
    mc.m_windowMin = 90.0;
    mc.m_windowMax = 3300.0;
    mc.m_promptTotal = 40.0;
    mc.m_promptAll = 80.0;
    EXPECT_EQ(DeckShareNote(mc),
              "Decks carry 50% of the emission; the window 90-3300 keV and the continuum bins, "
              "which hold 50% of the prompt fission photons, cut the rest.");
    // Now the bins hold all 40 of the prompt photons, so they cut nothing and the note blames the
    // window alone.
    mc.m_promptAll = 40.0;
    EXPECT_EQ(DeckShareNote(mc),
              "Decks carry 50% of the emission; the window 90-3300 keV cuts "
              "the rest.");
}

// The continuous gamma spectra beyond the continuum's bins are named with the prompt fission
// photons among what the decks leave out, each with the share the bins hold.
TEST(DeckShareNote, NamesTheContinuousGammaSpectraOutsideTheContinuumBins) {
    // The continuum share is 10 of 15, printed with six significant digits as 66.6667%.
    MCInput mc;
    mc.m_grandTotal = 80.0;
    mc.m_reportTotal = 100.0;
    mc.m_windowMin = 90.0;
    mc.m_windowMax = 3300.0;
    mc.m_gammaContinuumTotal = 10.0;
    mc.m_gammaContinuumAll = 15.0;
    EXPECT_EQ(DeckShareNote(mc),
              "Decks carry 80% of the emission; the window 90-3300 keV and the continuum bins, "
              "which hold 66.6667% of the continuous gamma spectra, cut the rest.");
    // With both kinds partly outside the bins, the prompt photons come first, at 4 of 5 or 80%,
    // joined to the gamma spectra by "and".
    mc.m_promptTotal = 4.0;
    mc.m_promptAll = 5.0;
    EXPECT_EQ(DeckShareNote(mc),
              "Decks carry 80% of the emission; the window 90-3300 keV and the continuum bins, "
              "which hold 80% of the prompt fission photons and 66.6667% of the continuous gamma "
              "spectra, cut the rest.");
    // Each total now equals its full amount, 15 of 15 and 5 of 5, so the whole clause about the
    // bins disappears.
    mc.m_gammaContinuumTotal = 15.0;
    mc.m_promptTotal = 5.0;
    EXPECT_EQ(DeckShareNote(mc),
              "Decks carry 80% of the emission; the window 90-3300 keV cuts "
              "the rest.");
}

// Which distributions SI4 combines follows the sections written; SP4 gives their totals.
struct SCombinedCase {
    const char* name;
    // The three flags say which sections of fullRecord() stay; a false one has its energies or
    // edges cleared.
    bool lines;
    bool bins;
    bool brem;
    // The expected SI4 and SP4 cards without a line end; an empty si4 means that no combined
    // source may be written.
    const char* si4;
    const char* sp4;
};

// The case as its test's name shows it.
void PrintTo(const SCombinedCase& c, std::ostream* os) {
    *os << c.name;
}

class MCNPCombinedSource : public ::testing::TestWithParam<SCombinedCase> {};

TEST_P(MCNPCombinedSource, NamesTheSectionsWritten) {
    Record mc = fullRecord();
    // Clearing the energies or edges is enough to drop a section. The intensities and totals stay
    // in the record, so the test also shows that a leftover total does not bring a section back
    // into SI4.
    if (!GetParam().lines) {
        mc.m_lineEnergies.clear();
    }
    if (!GetParam().bins) {
        mc.m_binEdges.clear();
    }
    if (!GetParam().brem) {
        mc.m_bremEdges.clear();
    }
    const std::string deck = writtenDeck(mc);
    const std::string si4 = GetParam().si4;
    if (si4.empty()) {
        EXPECT_EQ(deck.find("SI4"), std::string::npos);
        EXPECT_EQ(deck.find("SP4"), std::string::npos);
        EXPECT_EQ(deck.find("ERG=D4"), std::string::npos);
        return;
    }
    // The searched text runs from the comment line to the first tally card, so it fixes the place
    // of the cards as well as their content.
    EXPECT_NE(deck.find("C Sources combined: SDEF PAR=2 ERG=D4 with your own position cards "
                        "(POS, CEL...)\n" +
                        si4 + "\n" + GetParam().sp4 + "\nC\nC\nFU104"),
              std::string::npos)
        << deck;
}

// A distribution keeps its number when others are missing: lines with bremsstrahlung give 1 and 3,
// not 1 and 2, because SI4 must name the SI and SP cards actually written.
INSTANTIATE_TEST_SUITE_P(
    Sections, MCNPCombinedSource,
    ::testing::Values(SCombinedCase{"All", true, true, true,
                                    "SI4      S             1             2             3",
                                    "SP4      D  1.500000E+01  1.200000E+01  5.000000E-01"},
                      SCombinedCase{"LinesOnly", true, false, false, "SI4      S             1",
                                    "SP4      D  1.500000E+01"},
                      SCombinedCase{"BinsAndBrem", false, true, true,
                                    "SI4      S             2             3",
                                    "SP4      D  1.200000E+01  5.000000E-01"},
                      SCombinedCase{"LinesAndBrem", true, false, true,
                                    "SI4      S             1             3",
                                    "SP4      D  1.500000E+01  5.000000E-01"},
                      SCombinedCase{"NoSource", false, false, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MCNPWriter, WithoutDiscreteLinesTheSummaryFollowsTheReportDirectly) {
    Record mc = fullRecord();
    mc.m_lineEnergies.clear();
    mc.m_lineIntensities.clear();
    const std::string deck = writtenDeck(mc);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The line with the count and energy range is gone, but the intensity of 15 is still printed
    // from m_lineTotal.
    EXPECT_EQ(deck.rfind("C Ostrel Run: test\nC \nC Intensity of Unbinned lines is 15\n", 0), 0u);
    EXPECT_EQ(deck.find("SC1"), std::string::npos);
    EXPECT_NE(deck.find("C ========================================================\nSC2"),
              std::string::npos);
}

TEST(MCNPWriter, AnEmptyCommentLeavesOutTheHeader) {
    Record mc = fullRecord();
    mc.m_comment.clear();
    // The header goes as a whole, with its intensity summary and separator, so the first section
    // opens the deck.
    EXPECT_EQ(writtenDeck(mc).rfind("SC1      DISCRETE", 0), 0u);
    mc.m_lineEnergies.clear();
    mc.m_binEdges.clear();
    mc.m_bremEdges.clear();
    // With neither a comment nor a source, the deck is exactly the tallies.
    EXPECT_EQ(writtenDeck(mc), kTallies);
}

// Values 2, 4, ... written under a label: how many, and the lines they make.
struct SArrayCase {
    int count;
    const char* written;
};

// The case as its test's name shows it.
void PrintTo(const SArrayCase& c, std::ostream* os) {
    *os << c.count << " values";
}

class MCNPWriteArray : public ::testing::TestWithParam<SArrayCase> {};

TEST_P(MCNPWriteArray, FourValuesPerLine) {
    std::vector<double> values;
    for (int i = 1; i <= GetParam().count; ++i) {
        values.push_back(i);
    }
    std::ostringstream out;
    // The last argument scales each value as it is written, so 1 to 5 come out as 2 to 10; the
    // fifth is 1.000000E+01.
    MCNPWriter().writeArray(values, out, "LBL", 2.0);
    EXPECT_EQ(out.str(), GetParam().written);
}

// No values still give the label and a line end. Counts of 4 and 8 fill their lines exactly and
// must not start another, as a blank line would end the card block in MCNP.
INSTANTIATE_TEST_SUITE_P(
    Counts, MCNPWriteArray,
    ::testing::Values(
        SArrayCase{0, "LBL\n"}, SArrayCase{1, "LBL  2.000000E+00\n"},
        SArrayCase{4, "LBL  2.000000E+00  4.000000E+00  6.000000E+00  8.000000E+00\n"},
        SArrayCase{5,
                   "LBL  2.000000E+00  4.000000E+00  6.000000E+00  8.000000E+00\n"
                   "            1.000000E+01\n"},
        SArrayCase{8,
                   "LBL  2.000000E+00  4.000000E+00  6.000000E+00  8.000000E+00\n"
                   "            1.000000E+01  1.200000E+01  1.400000E+01  1.600000E+01\n"}));

// The first value needs fourteen characters, two more than usual, and must still have a blank
// before it, or it would run into the text on its left.
TEST(MCNPWriter, CardValuesKeepSignAndThreeDigitExponents) {
    std::ostringstream out;
    MCNPWriter().writeArray({-1.5e-120, 6.02e23}, out, "X", 1.0);
    EXPECT_EQ(out.str(), "X -1.500000E-120  6.020000E+23\n");
}

TEST(MCNPWriter, AFileThatCannotBeOpenedEndsTheRun) {
    ScratchDirectory scratch;
    // This subdirectory is never created, so the failure comes when the file is opened, before
    // anything is staged.
    const std::string file = (scratch.path() / "missing" / "output.mci").string();
    CapturedOutput output;
    // Caught by hand and not with EXPECT_THROW, so that the exit status can be checked too.
    try {
        writeDeck(scratch.path() / "missing", fullRecord());
        FAIL() << "the deck was written";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    // The message names the deck's final path, not that of a temporary file.
    EXPECT_EQ(output.err.text(), "Unable to open MCNP deck file '" + file + "'\n");
}

}  // namespace
}  // namespace ostrel

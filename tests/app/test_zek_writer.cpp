// Tests of the ZEK deck, byte for byte on hand-filled deck records.
#include "zek_writer.h"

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

// A deck record with the comment that heads its deck (the run report).
struct Record : MCInput {
    // Handed to write() as an argument of its own, beside the record.
    std::string m_comment;
};

// The totals are stored, not computed from the arrays, but they agree with them: 1+2+3 = 6, 0+5+7
// = 12, and 6+12+0.5 = 18.5. A test that clears an array leaves the totals standing, and the deck
// prints them unchanged.
Record fullRecord() {
    Record mc;
    mc.m_comment = "$ Ostrel Run: test\n$ \n";
    mc.m_lineEnergies = {100, 200, 300};
    mc.m_lineIntensities = {1, 2, 3};
    mc.m_binEdges = {100, 200, 300};
    // As long as the edges, with each intensity at the upper edge of its bin: 5 belongs to 100-200
    // and 7 to 200-300. The first entry has no bin below it and is 0.
    mc.m_binIntensities = {0, 5, 7};
    mc.m_bremEdges = {50, 100};
    mc.m_bremIntensities = {0, 0.5};
    mc.m_unscatteredTally = {90, 100, 200, 300, 400, 3300};
    mc.m_scatteredTally = {90, 1000, 3300};
    mc.m_lineTotal = 6;
    mc.m_binTotal = 12;
    mc.m_bremTotal = 0.5;
    mc.m_grandTotal = 18.5;
    return mc;
}

// The tally edges are held in keV and written in MeV, so 90 becomes 9.000000E-02 and 3300 becomes
// 3.300000E+00. The six unscattered edges wrap after the fourth, while the three scattered ones
// fit on one line.
const char* const kDetectors =
    "DETECTOR NUMBER = 104    TITLE = UNSCAT BINS\n"
    "     REACTION\n"
    "     DRF\n"
    "     MASKS\n"
    "     BIN ENERGY = PHOTON\n"
    "\n"
    "DETECTOR NUMBER = ***    TITLE = UNSCAT BINS\n"
    "     REACTION\n"
    "     DRF\n"
    "     MASKS\n"
    "     BIN ENERGY = PHOTON\n"
    "\n"
    "              9.000000E-02  1.000000E-01  2.000000E-01  3.000000E-01\n"
    "              4.000000E-01  3.300000E+00\n"
    "DETECTOR NUMBER = 204    TITLE = SCATRD BINS\n"
    "     REACTION\n"
    "     DRF\n"
    "     MASKS\n"
    "     BIN ENERGY = PHOTON\n"
    "\n"
    "DETECTOR NUMBER = 100    TITLE = SCATRD BINS\n"
    "     REACTION\n"
    "     DRF\n"
    "     MASKS\n"
    "     BIN ENERGY = PHOTON\n"
    "\n"
    "              9.000000E-02  1.000000E+00  3.300000E+00\n"
    "$\n";

// The deck staged as the program stages it, in a directory of its own.
void writeDeck(const std::filesystem::path& directory, const Record& mc) {
    // The order is open, write, commit. If opening ends the program by ProgramExit, the commit is
    // never reached.
    OutputFiles files(directory.string());
    ZEKWriter().write(OpenOutput(files, OutputFormatNamed("zek")), mc, mc.m_comment);
    files.commit();
}

// The text is read into the returned string before the scratch directory goes out of scope.
std::string writtenDeck(const Record& mc) {
    ScratchDirectory scratch;
    writeDeck(scratch.path(), mc);
    return ReadFile(scratch.path() / "output.zek");
}

// Lines are written as pairs of energy and intensity. A binned source is written by its lower
// edges: 100 keV goes with 5, 200 keV with 7, and the last edge stands alone to close the last
// bin. Three edges are therefore announced as 2 bins, and the leading 0 of the intensities does
// not appear.
TEST(ZEKWriter, WritesEverySectionByteForByte) {
    EXPECT_EQ(writtenDeck(fullRecord()),
              std::string("$ Ostrel Run: test\n"
                          "$ \n"
                          "\n"
                          "$ 3 unbinned lines between 100 keV and 300 keV\n"
                          "$ Total Intensity of Unbinned lines is 6\n"
                          "$ Total Intensity of Binned lines is 12\n"
                          "$ Intensity of Bremmstrahlung 0.5\n"
                          "$ Total intensity of all sources is 18.5\n"
                          "$ ========================================================\n"
                          "     DEFINE ENERGY =   1  PHOTON\n"
                          "LINE       $      3 Lines\n"
                          "  1.000000E-01  1.000000E+00\n"
                          "  2.000000E-01  2.000000E+00\n"
                          "  3.000000E-01  3.000000E+00\n"
                          "$\n"
                          "$  1    ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "$      The integrated intensity for this input type is "
                          "6.000000E+00 Photons/s/gm\n"
                          "$ \n"
                          "$ \n"
                          "     DEFINE ENERGY =   2  PHOTON\n"
                          "BIN       $      2 Bins\n"
                          "  1.000000E-01  5.000000E+00\n"
                          "  2.000000E-01  7.000000E+00\n"
                          "  3.000000E-01\n"
                          "$ \n"
                          "$  2    ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "$      The integrated intensity for this input type is "
                          "1.200000E+01 Photons/s/gm\n"
                          "$\n"
                          "$\n"
                          "     DEFINE ENERGY =   3  PHOTON\n"
                          "BIN       $      1 Bins\n"
                          "  5.000000E-02  5.000000E-01\n"
                          "  1.000000E-01\n"
                          "$ \n"
                          "$  3    ASSOCIATED photon intensities (photons/sec/gm):\n"
                          "$      The integrated intensity for this input type is "
                          "5.000000E-01 Photons/s/gm\n"
                          "$\n"
                          "$\n") +
                  kDetectors +
                  "$      The integrated intensity for ALL INPUT TYPES is 1.850000E+01 "
                  "Photons/s/gm\n");
}

// The same 80 columns as the MCNP deck: a long report line is continued on a second comment.
TEST(ZEKWriter, EveryLineFitsIn80Columns) {
    Record mc = fullRecord();
    mc.m_comment =
        "$ Ostrel Run: test\n$ U-234  0.00123456% ( from Pu-238 Pu-239 Pu-240 Pu-241 Pu-242 "
        "Am-241 U-234 U-235 )\n";
    const std::string deck = writtenDeck(mc);
    // The report line would be 83 characters long. Up to the second U-234 it takes 75, and "
    // U-235" would bring it to 81, so the break falls there. The rest opens with its own "$",
    // without which it would no longer be a comment.
    EXPECT_NE(deck.find(" Am-241 U-234\n$   U-235 )\n"), std::string::npos);
    std::istringstream lines(deck);
    int number = 0;
    // getline removes the line feed, so size() counts the printed columns only.
    for (std::string line; std::getline(lines, line);) {
        ++number;
        EXPECT_LE(line.size(), 80u) << "line " << number << ": " << line;
    }
}

// The number counts the sources written and is not tied to a kind of source: with the discrete
// lines gone, the bins move from 2 to 1 and the bremsstrahlung from 3 to 2.
TEST(ZEKWriter, SourcesAreNumberedInTheOrderWritten) {
    Record mc = fullRecord();
    mc.m_comment.clear();
    mc.m_lineEnergies.clear();
    mc.m_lineIntensities.clear();
    const std::string deck = writtenDeck(mc);
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // deck's opening. It also shows that an empty comment leaves out the summary of totals.
    EXPECT_EQ(deck.rfind("     DEFINE ENERGY =   1  PHOTON\nBIN       $      2 Bins\n", 0), 0u);
    // The bremsstrahlung opens like every other source, so a ZEK reader sees source 2.
    EXPECT_NE(deck.find("     DEFINE ENERGY =   2  PHOTON\nBIN       $      1 Bins\n"),
              std::string::npos);
    EXPECT_EQ(deck.find("SC  "), std::string::npos);
}

// Only energies and edges are cleared, not the intensities, so it is they that decide whether a
// source is written. The closing total still reads 18.5, as it comes from the stored field.
TEST(ZEKWriter, WithoutSourcesOrCommentOnlyTheDetectors) {
    Record mc = fullRecord();
    mc.m_comment.clear();
    mc.m_lineEnergies.clear();
    mc.m_binEdges.clear();
    mc.m_bremEdges.clear();
    EXPECT_EQ(writtenDeck(mc), std::string(kDetectors) +
                                   "$      The integrated intensity for ALL INPUT TYPES is "
                                   "1.850000E+01 Photons/s/gm\n");
}

// The count of unbinned lines disappears together with the blank line before it, but the summary
// still begins with the stored total of those lines.
TEST(ZEKWriter, WithoutDiscreteLinesTheSummaryFollowsTheReportDirectly) {
    Record mc = fullRecord();
    mc.m_lineEnergies.clear();
    mc.m_lineIntensities.clear();
    EXPECT_EQ(writtenDeck(mc).rfind("$ Ostrel Run: test\n$ \n$ Total Intensity of Unbinned", 0),
              0u);
}

// The mismatch of two energies and one intensity is reported on the error stream and the call
// returns normally. Nothing is written, not even the pair that would match.
TEST(ZEKWriter, PairsOfUnequalLengthAreNotWritten) {
    std::ostringstream out;
    CapturedOutput output;
    ZEKWriter().writePairs({1, 2}, {1}, 0, out, 1.0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(output.err.text(), "Array length mismatch...not written\n");
}

// The last argument scales each value, so 1 to 4 come out as 0.5 to 2. Four values fill exactly
// one line and must not start an empty second one. Both calls share the stream, so the final
// comparison also relies on the first having written nothing.
TEST(ZEKWriter, ArraysTakeFourValuesPerLineAndNothingForNone) {
    std::ostringstream out;
    ZEKWriter().writeArray({}, out, 1.0);
    EXPECT_EQ(out.str(), "");
    ZEKWriter().writeArray({1, 2, 3, 4}, out, 0.5);
    EXPECT_EQ(out.str(), "              5.000000E-01  1.000000E+00  1.500000E+00  2.000000E+00\n");
}

TEST(ZEKWriter, AFileThatCannotBeOpenedEndsTheRun) {
    ScratchDirectory scratch;
    // The directory "missing" is never created, which makes the opening fail. The full path is
    // built here because the message names it.
    const std::string file = (scratch.path() / "missing" / "output.zek").string();
    CapturedOutput output;
    try {
        writeDeck(scratch.path() / "missing", fullRecord());
        FAIL() << "the deck was written";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    EXPECT_EQ(output.err.text(), "Unable to open ZEK deck file '" + file + "'\n");
}

}  // namespace
}  // namespace ostrel

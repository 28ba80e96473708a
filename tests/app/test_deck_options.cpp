// Tests of the Monte Carlo deck dialogue, interactive and from a configuration file.
#include "deck_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "deck_test_support.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;

// Runs the dialogue on the given answers; returns the record.
std::string runDialogue(Options& options, const std::string& answers, bool interactive,
                        std::string* printed = nullptr) {
    // The stream is local, so `m_input` points at it just for this call. `interactive` tells the
    // dialogue whether the answers count as typed or as the rest of a configuration file.
    std::istringstream in(answers);
    options.m_input = &in;
    options.m_interactive = interactive;
    std::ostringstream record;
    // Captures from here on, so the prompts of the dialogue end up in `output` and can be handed
    // to the caller through `printed`.
    CapturedOutput output;
    AskMonteCarloOptions(options, record);
    if (printed != nullptr) {
        *printed = output.out.text();
    }
    // `in` dies with this function while `options` lives on in the caller, so the pointer must not
    // be left behind.
    options.m_input = nullptr;
    return record.str();
}

// Compares what the dialogue decides. `m_input` and `m_interactive` are left out because they
// describe the run, and they differ between a typed run and its replay. EXPECT rather than ASSERT
// reports every differing field in one go.
void expectSameChoices(const Options& a, const Options& b) {
    EXPECT_EQ(a.m_makeDecks, b.m_makeDecks);
    EXPECT_EQ(a.m_lineMode, b.m_lineMode);
    EXPECT_EQ(a.m_lineFile, b.m_lineFile);
    EXPECT_EQ(a.m_eMin, b.m_eMin);
    EXPECT_EQ(a.m_eMax, b.m_eMax);
    // Pointers to members let the same seven comparisons serve all three binnings.
    for (const auto member : {&Options::m_gammaBins, &Options::m_bremBins, &Options::m_tallyBins}) {
        const Options::SubOptions& x = a.*member;
        const Options::SubOptions& y = b.*member;
        EXPECT_EQ(x.m_kind, y.m_kind);
        EXPECT_EQ(x.m_fileName, y.m_fileName);
        EXPECT_EQ(x.m_nBins, y.m_nBins);
        EXPECT_EQ(x.m_min, y.m_min);
        EXPECT_EQ(x.m_max, y.m_max);
        EXPECT_EQ(x.m_slope, y.m_slope);
        EXPECT_EQ(x.m_pedestal, y.m_pedestal);
    }
}

// The "1" after the "n" would be a valid menu answer. It must stay unread: the record holds "n"
// alone, and the bremsstrahlung kind stays 0 although `m_brem` is set.
TEST(AskMonteCarloOptions, DecliningRecordsOnlyTheAnswer) {
    Options options;
    options.m_brem = true;
    options.m_lineMode = 0;
    std::string printed;
    EXPECT_EQ(runDialogue(options, "n\n1\n", true, &printed), "n\n");
    EXPECT_FALSE(options.m_makeDecks);
    EXPECT_EQ(options.m_lineMode, 0);
    EXPECT_EQ(options.m_bremBins.m_kind, 0);
    EXPECT_EQ(options.m_gammaBins.m_fileName, "dfltbins.dat");
    EXPECT_EQ(printed, "Do you want to produce Monte Carlo input decks?  y/n (y): ");
}

// The answers go in order to: decks (empty, so yes), bremsstrahlung menu (1), line menu (1, all
// discrete), default energy range (empty, so 90 to 3300) and scattered tally (1). With discrete
// lines the gamma binning is not asked, so its kind stays 0. The record keeps the empty lines as
// they were given, not the defaults they stand for.
TEST(AskMonteCarloOptions, EmptyAnswersTakeEveryDefault) {
    Options options;
    options.m_brem = true;
    EXPECT_EQ(runDialogue(options, "\n1\n1\n\n1\n", false), "\n1\n1\n\n1\n");
    EXPECT_TRUE(options.m_makeDecks);
    EXPECT_EQ(options.m_bremBins.m_kind, 1);
    EXPECT_EQ(options.m_bremBins.m_fileName, "dfltbrem.dat");
    EXPECT_EQ(options.m_lineMode, 0);
    EXPECT_EQ(options.m_lineFile, "");
    EXPECT_EQ(options.m_eMin, 90.0);
    EXPECT_EQ(options.m_eMax, 3300.0);
    EXPECT_EQ(options.m_gammaBins.m_kind, 0);
    EXPECT_EQ(options.m_tallyBins.m_kind, 1);
    EXPECT_EQ(options.m_tallyBins.m_fileName, "dflttaly.dat");
}

// The 7 would be valid in the seven-entry bremsstrahlung menu, so it shows that this menu is
// skipped. The line menu, with four entries, refuses it and takes the 3 instead, and the record
// leaves the refused 7 out.
TEST(AskMonteCarloOptions, WithoutBremsstrahlungItsMenuIsNotAsked) {
    Options options;
    options.m_brem = false;
    EXPECT_EQ(runDialogue(options, "y\n7\n3\n5\n6\n", false), "y\n3\n5\n6\n");
    EXPECT_EQ(options.m_bremBins.m_kind, 0);
    EXPECT_EQ(options.m_lineMode, 1);
    EXPECT_EQ(options.m_lineFile, "dfltlins.dat");
    EXPECT_EQ(options.m_gammaBins.m_kind, 5);
    EXPECT_EQ(options.m_tallyBins.m_kind, 6);
}

// The empty line answers the question for the bin file's name, so the gamma bins fall back to
// dfltbins.dat. The record still holds the empty line, not that name.
TEST(AskMonteCarloOptions, AUserLineListAndBinFile) {
    Options options;
    EXPECT_EQ(runDialogue(options, "y\n4\nmylines.dat\n2\n\n7\n", false),
              "y\n4\nmylines.dat\n2\n\n7\n");
    EXPECT_EQ(options.m_lineMode, 2);
    EXPECT_EQ(options.m_lineFile, "mylines.dat");
    EXPECT_EQ(options.m_gammaBins.m_kind, 2);
    EXPECT_EQ(options.m_gammaBins.m_fileName, "dfltbins.dat");
    EXPECT_EQ(options.m_tallyBins.m_kind, 7);
}

// Equal spaced bins (3) take three more answers: 20 bins from 100 to 2000. The last 1 goes to the
// scattered tally.
TEST(AskMonteCarloOptions, AllLinesBinned) {
    Options options;
    runDialogue(options, "y\n2\n3\n20\n100\n2000\n1\n", false);
    EXPECT_EQ(options.m_lineMode, 10);
    EXPECT_EQ(options.m_gammaBins.m_kind, 3);
    EXPECT_EQ(options.m_gammaBins.m_nBins, 20);
    EXPECT_EQ(options.m_gammaBins.m_min, 100.0);
    EXPECT_EQ(options.m_gammaBins.m_max, 2000.0);
}

// The first pair, 500 and 100, has its minimum above its maximum. Both ends are then asked again,
// which is why the minimum ends as 100 and not 500.
TEST(AskMonteCarloOptions, AllDiscreteWithAnOwnWindow) {
    Options options;
    runDialogue(options, "y\n1\nno\n500\n100\n100\n2000\n6\n", false);
    EXPECT_EQ(options.m_lineMode, 0);
    EXPECT_EQ(options.m_eMin, 100.0);
    EXPECT_EQ(options.m_eMax, 2000.0);
}

// The range differs from the usual 90 to 3300 at both ends, so a window that was merged with the
// usual one, or clipped to it, would fail here.
TEST(AskMonteCarloOptions, TheProblemsLineRangeIsTheDefaultWindow) {
    Options options;
    options.m_linesMin = 50.0;
    options.m_linesMax = 2000.0;
    std::string printed;
    runDialogue(options, "y\n1\n\n5\n", true, &printed);
    EXPECT_EQ(options.m_eMin, 50.0);
    EXPECT_EQ(options.m_eMax, 2000.0);
    EXPECT_NE(printed.find("\nDo you want to use the default energy range (50 , 2000)\n"
                           "for the gamma line sources and unscattered tally? y/n (y): "),
              std::string::npos);
}

// Compares the whole output, so the order of the questions, blank lines and spaces all count. The
// typed answers are not part of it. After gamma binning 6 the energy range is announced rather
// than asked.
TEST(AskMonteCarloOptions, InteractiveTranscript) {
    Options options;
    options.m_brem = true;
    std::string printed;
    runDialogue(options, "y\n5\n3\n6\n1\n", true, &printed);
    // The three binning questions share this text and differ just in the heading before the colon.
    const std::string menu =
        ":\n\n  1) Default Binning\n  2) Read from a file\n  3) Equal spaced bins\n"
        "  4) Proportional to Energy Width\n  5) KOVA 65 bins (NaI)\n  6) MORSE 35 bins (NaI)\n"
        "  7) GADRAS 1000 bins (HPGe)\nSelect (1-7): ";
    EXPECT_EQ(printed,
              "Do you want to produce Monte Carlo input decks?  y/n (y): "
              "\nSelect binning options for Bremsstrahlung" +
                  menu +
                  "\nSelect binning options for gamma lines:\n\n"
                  "  1) Keep all lines discrete\n  2) Bin all lines\n"
                  "  3) Keep the default lines\n  4) Read the line list from a file\n"
                  "Select (1-4): "
                  "\nSelect binning options for gammas" +
                  menu +
                  "\nEnergy range for gamma sources and unscattered tally set to match gamma "
                  "binning.\n"
                  "\nSelect binning options for scattered tally" +
                  menu);
}

// Does without `runDialogue` because the exit leaves the dialogue as an exception and the error
// stream has to be read afterwards.
TEST(AskMonteCarloOptions, EndsTheProgramWhenTheAnswersRunOut) {
    Options options;
    std::istringstream in("y\n");
    options.m_input = &in;
    std::ostringstream record;
    CapturedOutput output;
    try {
        AskMonteCarloOptions(options, record);
        FAIL() << "the dialogue returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    // "y\n" leaves one empty line before the end, and the line menu takes no default.
    EXPECT_EQ(output.err.text(), "Premature end of input.\n");
}

// A configuration file may hold the problem alone: where it ends before the first question
// (after comment lines too) no decks are made, and the record gives the answer; typed input
// is asked until it answers.
TEST(AskMonteCarloOptions, AFileThatEndsBeforeTheFirstQuestionMakesNoDecks) {
    // Nothing at all, a comment with its line end, and comments whose last line has none.
    for (const char* rest : {"", "# the problem alone\n", "#a\n#b"}) {
        Options options;
        options.m_brem = true;
        std::string printed;
        EXPECT_EQ(runDialogue(options, rest, false, &printed), "n\n") << rest;
        EXPECT_FALSE(options.m_makeDecks) << rest;
        EXPECT_EQ(printed, "") << rest;
    }
    // The same empty input as in the first round above, but typed: here it ends the program
    // instead of counting as "n".
    Options typed;
    std::istringstream in("");
    typed.m_input = &in;
    typed.m_interactive = true;
    std::ostringstream record;
    CapturedOutput output;
    EXPECT_THROW(AskMonteCarloOptions(typed, record), ProgramExit);
    EXPECT_EQ(output.err.text(), "Premature end of input.\n");
}

// The parameter is a whole typed dialogue, one answer per line.
class ReplayedRecord : public ::testing::TestWithParam<const char*> {};

// The record, given back as the input of a run from a configuration file, gives the same
// choices as the interactive run that wrote it.
TEST_P(ReplayedRecord, GivesTheSameChoices) {
    // `m_brem` must be set alike in both runs: it decides whether the first menu is asked, and so
    // which question each recorded line answers.
    Options typed;
    typed.m_brem = true;
    const std::string record = runDialogue(typed, GetParam(), true);
    Options replayed;
    replayed.m_brem = true;
    // The replay must also write the record it was given, so a record can be replayed again and
    // again without changing.
    EXPECT_EQ(runDialogue(replayed, record, false), record);
    expectSameChoices(typed, replayed);
}

// Beyond plain answers, the rows hold a bin count of 0 ahead of 9, a line starting with "#", a
// capital "Y", an energy range given as 2000 to 10 before 20 to 3300, and an empty file name for
// the tally bins.
INSTANTIATE_TEST_SUITE_P(Dialogues, ReplayedRecord,
                         ::testing::Values("\n1\n1\n\n1\n", "n\n",
                                           "y\n4\n0\n9\n90\n3300\n0.5\n1\n# note\n3\n5\n6\n",
                                           "Y\n2\nx.dat\n1\nn\n2000\n10\n20\n3300\n2\n\n",
                                           "y\n1\n4\nlines.txt\n4\n50\n90\n3300\n0.5\n1\n7\n"));

}  // namespace
}  // namespace ostrel

// Tests of the dialogue's prompt primitives and the binning menu.
#include "prompts.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "deck_test_support.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;

// Runs a question and expects it to end the program with "Premature end of input.".
template <typename Question>
void expectPrematureEnd(Question question) {
    // The capture has to begin before the question runs, or the message on the error stream would
    // be missed.
    CapturedOutput output;
    try {
        question();
        // FAIL records the failure and returns from this helper at once, which is why the helper
        // returns void.
        FAIL() << "the question returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    EXPECT_EQ(output.err.text(), "Premature end of input.\n");
}

// The record gets the empty line as typed, not the file name it stood for. Reading the record back
// therefore takes the default again, whatever the default is then.
TEST(AskString, ShowsTheDefaultAndTakesItForAnEmptyLine) {
    std::istringstream in("\n");
    std::ostringstream record;
    std::string answer;
    CapturedOutput output;
    AskString(in, answer, true, "Enter Filename", std::string("dfltlins.dat"), record);
    EXPECT_EQ(answer, "dfltlins.dat");
    EXPECT_EQ(record.str(), "\n");
    EXPECT_EQ(output.out.text(), "Enter Filename(dfltlins.dat): ");
}

// Without a default an empty line is no answer. The two empty lines each bring the prompt back and
// leave no trace in the record, so three prompts go with one recorded line.
TEST(AskString, AsksAgainForAnEmptyLineWithoutDefault) {
    std::istringstream in("\n\nmine.dat\n");
    std::ostringstream record;
    std::string answer;
    CapturedOutput output;
    AskString(in, answer, true, "Enter filename", std::nullopt, record);
    EXPECT_EQ(answer, "mine.dat");
    EXPECT_EQ(record.str(), "mine.dat\n");
    EXPECT_EQ(output.out.text(), "Enter filename: Enter filename: Enter filename: ");
}

// The comment line is passed over without being recorded or taken as the answer. Interactive mode
// affects only the printing; the default is still accepted as an argument but not needed here.
TEST(AskString, PrintsNothingWhenNotInteractiveAndSkipsComments) {
    std::istringstream in("# a comment\r\nbins.dat\r\r\n");
    std::ostringstream record;
    std::string answer;
    CapturedOutput output;
    AskString(in, answer, false, "Enter filename", std::string("dfltbins.dat"), record);
    EXPECT_EQ(answer, "bins.dat");  // both carriage returns removed
    EXPECT_EQ(record.str(), "bins.dat\n");
    EXPECT_EQ(output.out.text(), "");
}

// An answer recorded with a carriage return would read back without it, so none is kept.
TEST(AskString, DropsEveryTrailingCarriageReturn) {
    std::istringstream in("\r\r\r\nbins.dat\r\r\r\n");
    std::ostringstream record;
    std::string answer;
    AskString(in, answer, false, "Enter filename", std::string("dfltbins.dat"), record);
    EXPECT_EQ(answer, "dfltbins.dat");  // a line of carriage returns alone is empty
    EXPECT_EQ(record.str(), "\n");
    // The second call goes on in the same stream, where the first one left it after a single line.
    AskString(in, answer, false, "Enter filename", std::nullopt, record);
    EXPECT_EQ(answer, "bins.dat");
}

// Text that ends without a line feed still counts as a full answer; only an input with nothing
// left is premature.
TEST(AskString, TakesALastLineWithoutLineEnd) {
    std::istringstream in("last");
    std::ostringstream record;
    std::string answer;
    AskString(in, answer, false, "Enter filename", std::nullopt, record);
    EXPECT_EQ(answer, "last");
}

// An empty stream differs from an empty line: there is no line to answer with, so the program ends
// instead of asking again forever.
TEST(AskString, EndsTheProgramAtTheEndOfInput) {
    std::istringstream in("");
    std::ostringstream record;
    std::string answer;
    expectPrematureEnd([&] { AskString(in, answer, false, "p", std::nullopt, record); });
    EXPECT_EQ(record.str(), "");
}

// 0 and -3 are below one and "abc" holds no number, so each is asked again. "12 bins" passes on
// its leading integer, and the record keeps that line alone, with its trailing word.
TEST(AskInt, RepeatsUntilAnIntegerOfAtLeastOne) {
    std::istringstream in("0\nabc\n-3\n12 bins\n");
    std::ostringstream record;
    int value = 0;
    CapturedOutput output;
    AskInt(in, value, true, "# of bins", record);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(record.str(), "12 bins\n");  // the line as typed
    EXPECT_EQ(output.out.text(), "# of bins: # of bins: # of bins: # of bins: ");
}

// The number is far above INT_MAX. It is accepted as the largest int, neither refused nor wrapped
// to some other value.
TEST(AskInt, ClampsAnIntegerBeyondTheRangeOfInt) {
    std::istringstream in("99999999999999\n");
    std::ostringstream record;
    int value = 0;
    AskInt(in, value, false, "# of bins", record);
    EXPECT_EQ(value, INT_MAX);
}

// The last line, "-1", is read although it has no line end, and refused like the 0 before it. The
// next attempt finds the input exhausted and ends the program.
TEST(AskInt, EndsTheProgramWhenTheInputEndsBeforeAnAcceptedAnswer) {
    std::istringstream in("0\n-1");
    std::ostringstream record;
    int value = 0;
    expectPrematureEnd([&] { AskInt(in, value, false, "# of bins", record); });
}

// Zero is accepted here, while AskInt refuses it. 1e999 is too large for a double and is refused
// with the infinities. The value starts at -5 so that the final 0 must have been stored by the
// call.
TEST(AskDouble, RefusesNegativeAndNonFiniteNumbers) {
    std::istringstream in("-1\nnan\ninf\n1e999\n0\n");
    std::ostringstream record;
    double value = -5.0;
    CapturedOutput output;
    AskDouble(in, value, true, "Slope", record);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(record.str(), "0\n");
    EXPECT_EQ(output.out.text(), "Slope: Slope: Slope: Slope: Slope: ");
}

TEST(AskDouble, ReadsTheLeadingNumber) {
    std::istringstream in("2.5e1 keV\n");
    std::ostringstream record;
    double value = 0.0;
    AskDouble(in, value, false, "Pedestal", record);
    EXPECT_EQ(value, 25.0);
    EXPECT_EQ(record.str(), "2.5e1 keV\n");
}

// The pairs tried are 500 and 100, then 100 and 100, then 90 and 3300; equal limits are refused
// too. A refused pair is dropped as a whole, so the record must not receive a minimum before its
// maximum has been accepted.
TEST(AskRange, AsksBothValuesAgainUntilMaxExceedsMin) {
    std::istringstream in("500\n100\n100\n100\n90\n3300\n");
    std::ostringstream record;
    double min = 0.0;
    double max = 0.0;
    CapturedOutput output;
    AskRange(in, min, max, true, record);
    EXPECT_EQ(min, 90.0);
    EXPECT_EQ(max, 3300.0);
    EXPECT_EQ(record.str(), "90\n3300\n");
    const std::string attempt = "Enter minimum value (keV): Enter maximum value (keV): ";
    EXPECT_EQ(output.out.text(), attempt + "Please re-enter (max > min >= 0)\n" + attempt +
                                     "Please re-enter (max > min >= 0)\n" + attempt +
                                     "Range is now: (90, 3300)\n");
}

// The pair 500 and 100 is refused here as well, but silently, and the next two lines are read as a
// new pair. A replayed input is thus held to the same rule as a typed one.
TEST(AskRange, PrintsNothingWhenNotInteractive) {
    std::istringstream in("500\n100\n1.5e6\n2e6\n");
    std::ostringstream record;
    double min = 0.0;
    double max = 0.0;
    CapturedOutput output;
    AskRange(in, min, max, false, record);
    EXPECT_EQ(min, 1.5e6);
    EXPECT_EQ(record.str(), "1.5e6\n2e6\n");
    EXPECT_EQ(output.out.text(), "");
}

// One line of input and what AskYesNo makes of it. The default matters for an empty line only, and
// recorded is the line as typed, not the answer derived from it.
struct YesNoCase {
    const char* input;
    bool defaultYes;
    bool expected;
    const char* recorded;
};

// The case as its test's name shows it.
void PrintTo(const YesNoCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input) << (c.defaultYes ? " default yes" : " default no")
        << " is " << (c.expected ? "yes" : "no");
}

class AskYesNoTable : public ::testing::TestWithParam<YesNoCase> {};

// Output is off in this table, so a case checks just the answer and the record.
TEST_P(AskYesNoTable, AnswersYesOnlyForALeadingY) {
    const YesNoCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream record;
    EXPECT_EQ(AskYesNo(in, false, record, c.defaultYes), c.expected);
    EXPECT_EQ(record.str(), c.recorded);
}

// "ok" and " y" are no even though the default is yes: the default does not stand in for an answer
// that is not understood, and a leading space is not skipped. Either case of the letter y will do,
// and the text after it is ignored.
INSTANTIATE_TEST_SUITE_P(Answers, AskYesNoTable,
                         ::testing::Values(YesNoCase{"\n", true, true, "\n"},
                                           YesNoCase{"\n", false, false, "\n"},
                                           YesNoCase{"y\n", false, true, "y\n"},
                                           YesNoCase{"Yes please\n", false, true, "Yes please\n"},
                                           YesNoCase{"n\n", true, false, "n\n"},
                                           YesNoCase{"N\n", true, false, "N\n"},
                                           YesNoCase{"ok\n", true, false, "ok\n"},
                                           YesNoCase{" y\n", true, false, " y\n"}));

TEST(AskYesNo, ShowsThePromptWithItsDefault) {
    std::istringstream in("\n");
    std::ostringstream record;
    CapturedOutput output;
    AskYesNo(in, true, record, false);
    EXPECT_EQ(output.out.text(), " y/n (n): ");
}

// Stops before "Select (1-7): " because the menu is printed once, while that prompt is repeated
// after each refused choice.
std::string binningMenu(const std::string& name) {
    return "\nSelect binning options for " + name +
           ":\n\n"
           "  1) Default Binning\n"
           "  2) Read from a file\n"
           "  3) Equal spaced bins\n"
           "  4) Proportional to Energy Width\n"
           "  5) KOVA 65 bins (NaI)\n"
           "  6) MORSE 35 bins (NaI)\n"
           "  7) GADRAS 1000 bins (HPGe)\n";
}

// The six lines are taken in a fixed order: kind 4, 100 bins, minimum 90, maximum 3300, slope 1.5,
// pedestal 2. The record must repeat that order exactly, since it can serve as input again.
TEST(AskBinning, ProportionalBinsAskCountRangeSlopeAndPedestal) {
    std::istringstream in("4\n100\n90\n3300\n1.5\n2\n");
    std::ostringstream record;
    Options::SubOptions sub;
    CapturedOutput output;
    AskBinning(in, "gammas", true, sub, record);
    EXPECT_EQ(sub.m_kind, 4);
    EXPECT_EQ(sub.m_nBins, 100);
    EXPECT_EQ(sub.m_min, 90.0);
    EXPECT_EQ(sub.m_max, 3300.0);
    EXPECT_EQ(sub.m_slope, 1.5);
    EXPECT_EQ(sub.m_pedestal, 2.0);
    EXPECT_EQ(record.str(), "4\n100\n90\n3300\n1.5\n2\n");
    EXPECT_EQ(output.out.text(),
              binningMenu("gammas") +
                  "Select (1-7): # of bins: Enter range (keV)\n"
                  "Enter minimum value (keV): Enter maximum value (keV): Range is now: (90, "
                  "3300)\n"
                  "Enter Slope and Pedestal (dE ~ s Sqrt(E) + p)\nSlope: Pedestal: ");
}

// 8 lies above the menu and 0 below it, so the select prompt appears three times before 3 is
// taken. Kind 3 ends after the range and asks for no slope or pedestal.
TEST(AskBinning, RepeatsAChoiceAboveTheMenuAndRecordsOnlyTheAcceptedOne) {
    std::istringstream in("8\n0\n3\n10\n0\n100\n");
    std::ostringstream record;
    Options::SubOptions sub;
    CapturedOutput output;
    AskBinning(in, "gammas", true, sub, record);
    EXPECT_EQ(sub.m_kind, 3);
    EXPECT_EQ(sub.m_nBins, 10);
    EXPECT_EQ(sub.m_min, 0.0);
    EXPECT_EQ(sub.m_max, 100.0);
    EXPECT_EQ(record.str(), "3\n10\n0\n100\n");
    EXPECT_EQ(output.out.text(),
              binningMenu("gammas") +
                  "Select (1-7): Select (1-7): Select (1-7): # of bins: Enter range (keV)\n"
                  "Enter minimum value (keV): Enter maximum value (keV): Range is now: (0, 100)\n");
}

// The file name already in the sub-options is offered as the default, so it must be set before the
// call. The empty second line keeps it.
TEST(AskBinning, AFileChoiceOffersThePartsDefaultFile) {
    std::istringstream in("2\n\n");
    std::ostringstream record;
    Options::SubOptions sub;
    sub.m_fileName = "dflttaly.dat";
    CapturedOutput output;
    AskBinning(in, "scattered tally", true, sub, record);
    EXPECT_EQ(sub.m_kind, 2);
    EXPECT_EQ(sub.m_fileName, "dflttaly.dat");
    EXPECT_EQ(record.str(), "2\n\n");
    EXPECT_EQ(output.out.text(),
              binningMenu("scattered tally") + "Select (1-7): Enter filename(dflttaly.dat): ");
}

class AskBinningWithoutQuestions : public ::testing::TestWithParam<int> {};

// These kinds need the choice alone, and a file name set earlier is left as it was.
TEST_P(AskBinningWithoutQuestions, AskNothingMore) {
    const int kind = GetParam();
    std::istringstream in(std::to_string(kind) + "\nnext\n");
    std::ostringstream record;
    Options::SubOptions sub;
    sub.m_fileName = "dfltbins.dat";
    AskBinning(in, "gammas", false, sub, record);
    EXPECT_EQ(sub.m_kind, kind);
    EXPECT_EQ(sub.m_fileName, "dfltbins.dat");
    EXPECT_EQ(record.str(), std::to_string(kind) + "\n");
    std::string rest;
    // Reading "next" here shows that AskBinning consumed exactly one line; one question too many
    // would have swallowed it.
    std::getline(in, rest);
    EXPECT_EQ(rest, "next");
}

// The kinds left out, 2, 3 and 4, each ask for more after the choice.
INSTANTIATE_TEST_SUITE_P(Kinds, AskBinningWithoutQuestions, ::testing::Values(1, 5, 6, 7));

}  // namespace
}  // namespace ostrel

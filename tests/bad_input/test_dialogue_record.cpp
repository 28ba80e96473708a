// The deck dialogue's recording replays answers that end in carriage returns.
#include <gtest/gtest.h>

#include <sstream>

#include "deck_options.h"
#include "options.h"

namespace ostrel {
namespace {

Options dialogueOptions(std::istream& in) {
    Options options;
    options.m_interactive = false;
    options.m_brem = true;
    options.m_input = &in;
    return options;
}

TEST(DialogueRecord, AnswersEndingInCarriageReturnsReplayAsGiven) {
    // The decks answer is a line of three carriage returns (the default, yes), and the line
    // file name ends in two beyond the one the line reader removes.
    std::istringstream in("\r\r\r\n1\n4\nmylines.dat\r\r\r\n5\n6\n");
    Options options = dialogueOptions(in);
    std::ostringstream record;
    AskMonteCarloOptions(options, record);
    EXPECT_TRUE(options.m_makeDecks);
    EXPECT_EQ(options.m_lineFile, "mylines.dat");

    std::istringstream replayInput(record.str());
    Options replay = dialogueOptions(replayInput);
    std::ostringstream replayRecord;
    AskMonteCarloOptions(replay, replayRecord);
    EXPECT_EQ(replay.m_makeDecks, options.m_makeDecks);
    EXPECT_EQ(replay.m_lineMode, options.m_lineMode);
    EXPECT_EQ(replay.m_lineFile, options.m_lineFile);
    EXPECT_EQ(replay.m_gammaBins.m_kind, options.m_gammaBins.m_kind);
    EXPECT_EQ(replay.m_tallyBins.m_kind, options.m_tallyBins.m_kind);
    EXPECT_EQ(replayRecord.str(), record.str());
}

}  // namespace
}  // namespace ostrel

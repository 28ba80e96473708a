// Tests of where the run's messages go beside a result sent to standard output.
#include "message_streams.h"

#include <gtest/gtest.h>

#include <iostream>

#include "deck_test_support.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;

// What one run left on standard output and on the error stream, kept apart so that a test can tell
// where each text went.
struct Streams {
    std::string out;
    std::string err;
};

// A message written while the streams of the options live, then the result.
Streams messageAndResult(const Options& options) {
    // The capture must start before MessageStreams and outlive it, so that whatever MessageStreams
    // redirects is put back while the capture still holds.
    CapturedOutput output;
    {
        MessageStreams messages(options);
        std::cout << "a message" << std::endl;
        std::cerr << "an error" << std::endl;
        messages.writeResult("{\"result\": 1}\n");
    }
    // Written after the block has ended: it must reach standard output under all options, which
    // shows that the destructor restores the stream.
    std::cout << "after the run" << std::endl;
    return {output.out.text(), output.err.text()};
}

TEST(MessageStreams, MessagesStayOnStandardOutputByDefault) {
    const Streams streams = messageAndResult(Options());
    EXPECT_EQ(streams.out, "a message\n{\"result\": 1}\nafter the run\n");
    EXPECT_EQ(streams.err, "an error\n");
}

TEST(MessageStreams, AResultOnStandardOutputSendsTheMessagesToTheErrorStream) {
    // Either export flag alone must move the messages, so each is tried on fresh options.
    for (const bool json : {true, false}) {
        Options options;
        (json ? options.m_exports.m_jsonToStandardOutput
              : options.m_exports.m_csvToStandardOutput) = true;
        const Streams streams = messageAndResult(options);
        EXPECT_EQ(streams.out, "{\"result\": 1}\nafter the run\n") << json;
        EXPECT_EQ(streams.err, "a message\nan error\n") << json;
    }
}

// The message must appear in neither stream: quiet drops it, although the JSON option alone would
// move it to the error stream.
TEST(MessageStreams, QuietSilencesTheMessagesButNotTheResultOrTheErrors) {
    Options options;
    options.m_quiet = true;
    options.m_exports.m_jsonToStandardOutput = true;
    const Streams streams = messageAndResult(options);
    EXPECT_EQ(streams.out, "{\"result\": 1}\nafter the run\n");
    EXPECT_EQ(streams.err, "an error\n");
}

}  // namespace
}  // namespace ostrel

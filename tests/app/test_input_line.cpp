// Tests of the line readers of the problem, the dialogue and the bin files: their bound.
#include "input_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ostrel {
namespace {

// A line of 1 MB is read; one more byte makes it no line of any input of this program's, as
// /dev/zero given as the input would give.
TEST(InputLineBound, ALineOfOneMegabyteIsReadOneByteMoreIsRefused) {
    const std::string longest(kMaxLineBytes, 'x');
    std::istringstream fits(longest + "\nnext\n");
    std::string line;
    GetInputLine(fits, line);
    EXPECT_EQ(line.size(), kMaxLineBytes);
    GetInputLine(fits, line);
    EXPECT_EQ(line, "next");

    std::istringstream tooLong(longest + "x\n");
    EXPECT_THROW(GetInputLine(tooLong, line), InputLineTooLong);
    std::istringstream zeros(std::string(3 * kMaxLineBytes, '\0'));
    EXPECT_THROW(GetBoundedLine(zeros, line), InputLineTooLong);
}

// GetBoundedLine keeps std::getline's answers at the end of the input (after a failed read
// the line is empty rather than left as it was).
TEST(InputLineBound, TheBoundedLineEndsLikeGetline) {
    for (const char* text : {"", "a", "a\n", "a\n\n", "a\nb"}) {
        std::istringstream bounded(text);
        std::istringstream plain(text);
        std::string boundedLine;
        std::string plainLine;
        for (int i = 0; i < 4; ++i) {
            const bool read = GetBoundedLine(bounded, boundedLine);
            EXPECT_EQ(read, static_cast<bool>(std::getline(plain, plainLine))) << text;
            if (read) {
                EXPECT_EQ(boundedLine, plainLine) << text;
            }
            EXPECT_EQ(bounded.eof(), plain.eof()) << text;
        }
    }
}

}  // namespace
}  // namespace ostrel

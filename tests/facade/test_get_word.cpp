// Tests of the word rule of the configuration language.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

// Every word of the text, until getWord reports that none is left.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    // The loop has no condition because getWord reports the end by throwing. The stream's state
    // would not do as a test: the last word may itself run up to the end of the input and still
    // has to be kept.
    while (true) {
        try {
            COstrel::getWord(in, word);
        } catch (const COstrelException& end) {
            // Any other reason in the exception is a failure, not the end of the text.
            EXPECT_STREQ(end.what(), kTextEndsEarly);
            return words;
        }
        words.push_back(word);
    }
}

using List = std::vector<std::string>;

TEST(GetWord, SplitsAtBlanksTabsAndLineEnds) {
    EXPECT_EQ(Words("U238 95.0\tU235  5.0\r\nAge 10"),
              (List{"U238", "95.0", "U235", "5.0", "Age", "10"}));
}

TEST(GetWord, LastWordEndsAtEndOfInputWithoutRepeating) {
    EXPECT_EQ(Words("age 10"), (List{"age", "10"}));
}

TEST(GetWord, ControlCharactersAndHighBytesEndAWordButDelBelongsToIt) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01cd"
    // would be a single escape. The two high bytes next to each other give no empty word between
    // them.
    EXPECT_EQ(Words(std::string("ab\x01"
                                "cd\x7f"
                                "e\xc3\xa9z")),
              (List{"ab",
                    "cd\x7f"
                    "e",
                    "z"}));
}

TEST(GetWord, CommentAtWordStartRunsToTheLineEnd) {
    // A lone carriage return ends the second comment, so Co60 is read.
    EXPECT_EQ(Words("# U238 100\nCs137 # a b\rCo60"), (List{"Cs137", "Co60"}));
}

TEST(GetWord, HashInsideAWordIsPartOfIt) {
    EXPECT_EQ(Words("U238#x 100"), (List{"U238#x", "100"}));
}

TEST(GetWord, NoWordLeftThrowsZero) {
    EXPECT_EQ(Words(""), List{});
    EXPECT_EQ(Words("   \n\t "), List{});
    EXPECT_EQ(Words("U238 # the rest is a comment"), List{"U238"});
}

TEST(GetWord, LeavesTheRestOfTheStreamUnread) {
    std::istringstream in("age 10 rest of text");
    std::string word;
    COstrel::getWord(in, word);
    COstrel::getWord(in, word);
    EXPECT_EQ(word, "10");
    std::string rest;
    std::getline(in, rest);
    // getWord has taken the one blank that ended "10", so the rest starts at its first letter.
    EXPECT_EQ(rest, "rest of text");
}

}  // namespace
}  // namespace ostrel

// Tests of the configuration language's keywords.
#include <gtest/gtest.h>

#include <string>

#include "facade/ostrel.h"

namespace ostrel {
namespace {

// Tries each word against the three keyword tests of the configuration language, age, brem and
// range, and compares each answer with the one the case expects, so a word taken for the wrong
// keyword fails as well as one that is missed.
struct KeywordCase {
    const char* word;
    bool age;
    bool brem;
    bool range;
};

// The case as its test's name shows it.
void PrintTo(const KeywordCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.word);
}

class KeywordTest : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordTest, RecognisesExactlyTheKeyword) {
    const KeywordCase& c = GetParam();
    // The word is streamed into the message so that a failure shows which spelling it was.
    EXPECT_EQ(isAgeKeyword(c.word), c.age) << c.word;
    EXPECT_EQ(isBremKeyword(c.word), c.brem) << c.word;
    EXPECT_EQ(isRangeKeyword(c.word), c.range) << c.word;
}

// Letter case does not matter, but the whole word has to match: "ages" is one letter too long and
// "ag" one too short, and both are refused. The empty word and "a-e", which has the length of
// "age", match none of the three.
INSTANTIATE_TEST_SUITE_P(
    Words, KeywordTest,
    ::testing::Values(
        KeywordCase{"age", true, false, false}, KeywordCase{"AgE", true, false, false},
        KeywordCase{"AGE", true, false, false}, KeywordCase{"aGe", true, false, false},
        KeywordCase{"ages", false, false, false}, KeywordCase{"ag", false, false, false},
        KeywordCase{"brem", false, true, false}, KeywordCase{"BReM", false, true, false},
        KeywordCase{"brems", false, false, false}, KeywordCase{"range", false, false, true},
        KeywordCase{"RANGE", false, false, true}, KeywordCase{"rang", false, false, false},
        KeywordCase{"", false, false, false}, KeywordCase{"a-e", false, false, false}));

}  // namespace
}  // namespace ostrel

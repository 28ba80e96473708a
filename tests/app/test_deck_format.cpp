// Tests of the deck number formats and of comment lines fitted to 80 columns.
#include "deck_format.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

struct SFitCase {
    const char* name;
    std::string text;
    std::string fitted;
};

// The case as its test's name shows it.
void PrintTo(const SFitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitCommentsTable : public ::testing::TestWithParam<SFitCase> {};

TEST_P(FitCommentsTable, KeepsEveryWordWithin80Columns) {
    EXPECT_EQ(FitComments(GetParam().text, "C "), GetParam().fitted);
}

const std::string k78(78, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lines, FitCommentsTable,
    ::testing::Values(SFitCase{"ShortLinesStay", "C a\nC \nC b c\n", "C a\nC \nC b c\n"},
                      SFitCase{"EightyColumnsStay", "C " + k78 + "\n", "C " + k78 + "\n"},
                      // Broken at the last blank within 80 columns; the rest continues after "C ".
                      SFitCase{"BrokenAtABlank",
                               "C " + std::string(60, 'a') + " bbbbbbbbbb cccccccccc\n",
                               "C " + std::string(60, 'a') + " bbbbbbbbbb\nC   cccccccccc\n"},
                      // A word longer than the line is cut at column 80.
                      SFitCase{"CutWithoutBlank", "C " + k78 + "yz\n", "C " + k78 + "\nC   yz\n"},
                      SFitCase{"WithoutFinalLineEnd", "C " + k78 + " z", "C " + k78 + "\nC   z"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel

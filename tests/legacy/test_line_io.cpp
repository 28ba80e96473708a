// Tests of the line and field primitives, and of the in-memory reader against the stream ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "legacy/legacy_line_io.h"
#include "legacy_test_support.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::ScratchDir;

// Tests the building blocks of the data file readers: file names, type letters, whole-file
// reading, lines, words and column fields. A file is read into a string, CLineReader cuts that
// string into lines or words, and NumberAt, CountAt, TextField and CharAt take values from a line
// by column. GetLine, EatLine and stream extraction serve as the reference that CLineReader has to
// agree with. A missing number reads as 0, while a missing count or an incomplete line throws
// CDataFileError.
TEST(MakeFilename, JoinsDirectoryIdAndExtension) {
    // The flag picks the extension, true for .BRM and false for .GAM.
    EXPECT_EQ(MakeFilename("./data", "CO60", true), "./data/CO60.BRM");
    EXPECT_EQ(MakeFilename("./data", "CO60", false), "./data/CO60.GAM");
    // The directory is used as given.
    EXPECT_EQ(MakeFilename("lib/", "U238", false), "lib//U238.GAM");
    // An empty directory does not stand for the current one: the path then starts at the root, so
    // a caller has to settle the directory first.
    EXPECT_EQ(MakeFilename("", "U238", false), "/U238.GAM");
}

TEST(ParseTypeString, MapsTheFourLetters) {
    EXPECT_EQ(ParseTypeString('S'), 0);
    EXPECT_EQ(ParseTypeString('A'), 1);
    EXPECT_EQ(ParseTypeString('B'), 2);
    EXPECT_EQ(ParseTypeString('I'), 3);
}

// The parameter is a character other than the four capitals; lower-case forms are refused as well.
class ParseTypeStringRejects : public ::testing::TestWithParam<char> {};

TEST_P(ParseTypeStringRejects, ThrowsTheDataFileErrorNamingTheLetter) {
    EXPECT_THROW(ParseTypeString(GetParam()), CDataFileError);
    // EXPECT_THROW does not show the message, so the call is made again to catch the error and
    // read its text.
    try {
        ParseTypeString(GetParam());
    } catch (const CDataFileError& error) {
        const char letter = GetParam();
        // A blank or a NUL would not be seen between quotes, so characters up to code 32 are named
        // by number: a blank gives "of code 32".
        const std::string named =
            letter > 32 ? std::string("'") + letter + "'" : "of code " + std::to_string(letter);
        EXPECT_EQ(std::string(error.what()),
                  "the decay type letter " + named + " is none of S, A, B and I");
    }
}

INSTANTIATE_TEST_SUITE_P(OtherCharacters, ParseTypeStringRejects,
                         ::testing::Values('s', 'a', 'b', 'i', 'X', ' ', '\0', 'Y'));

// The width is the number of columns in the field, and expected is what SizeString has to leave in
// the buffer.
struct SizeCase {
    const char* field;
    int width;
    const char* expected;
};

// The case as its test's name shows it.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.field) << " in " << c.width;
}

class SizeStringCases : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeStringCases, TrimsToTheField) {
    char buffer[32] = {};
    // At most 31 of the 32 zeroed bytes are filled, so the text keeps a closing NUL.
    std::strncpy(buffer, GetParam().field, sizeof(buffer) - 1);
    SizeString(buffer, GetParam().width);
    EXPECT_STREQ(buffer, GetParam().expected);
}

// The field is cut to its width and loses the blanks at both ends: "U-238  x" at width 7 is "U-238
// " and becomes "U-238". Blanks inside, as in "A B", stay.
INSTANTIATE_TEST_SUITE_P(
    Fields, SizeStringCases,
    ::testing::Values(SizeCase{"  AB   ", 7, "AB"}, SizeCase{"       ", 7, ""},
                      SizeCase{"ABCDEFGHIJ", 7, "ABCDEFG"}, SizeCase{" A B ", 5, "A B"},
                      SizeCase{"\tA\t", 3, "\tA\t"},  // only blanks are trimmed
                      SizeCase{"AB", 7, "AB"},        // NUL padding ends the text
                      SizeCase{"  AB", 0, ""}, SizeCase{"U-238  x", 7, "U-238"}));

// A file of the given text in a scratch directory, opened as the readers open files.
class StreamFile {
  public:
    explicit StreamFile(const std::string& text) {
        m_dir.write("f", text);
        // Binary mode keeps each '\r' as it was written, which the line end tests depend on.
        m_in.open(m_dir.str() + "/f", std::ios::binary);
    }
    std::ifstream& in() { return m_in; }

  private:
    // Declared before m_in, so the directory is there first and outlives the open stream.
    ScratchDir m_dir;
    std::ifstream m_in;
};

// Only regular files are read: a FIFO would block the open until a writer came, /dev/zero
// would never end. A line longer than 1 MB is refused too; one of exactly 1 MB is read.
TEST(ReadWholeFile, ReadsOnlyRegularFilesWithLinesOfAtMostOneMegabyte) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir.str() + "/FIFO.GAM").c_str(), 0600), 0);
    const std::string longest(kMaxLineBytes, 'x');
    dir.write("LONGEST.GAM", "first\n" + longest + "\nlast\n");
    dir.write("LONGER.GAM", "first\n" + longest + "x\nlast\n");
    // The limit also holds for a last line that has no line end.
    dir.write("UNENDED.GAM", longest + "x");
    // The old text shows that a successful read replaces the string and does not add to it.
    std::string text = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.str() + "/FIFO.GAM", text));
    EXPECT_FALSE(ReadWholeFile("/dev/zero", text));
    EXPECT_FALSE(ReadWholeFile(dir.str(), text));
    EXPECT_FALSE(ReadWholeFile(dir.str() + "/LONGER.GAM", text));
    EXPECT_FALSE(ReadWholeFile(dir.str() + "/UNENDED.GAM", text));
    ASSERT_TRUE(ReadWholeFile(dir.str() + "/LONGEST.GAM", text));
    // "first" and "last" with their line ends, and the one that ends the long line, add 6 + 6 = 12
    // bytes.
    EXPECT_EQ(text.size(), kMaxLineBytes + 12);
}

TEST(GetLine, ReadsUpToTheLineEndAndKeepsCarriageReturns) {
    StreamFile file("abc\r\nde\n\n");
    std::string line;
    GetLine(file.in(), line, 0);
    EXPECT_EQ(line, "abc\r");
    GetLine(file.in(), line, 2);
    EXPECT_EQ(line, "de");
    GetLine(file.in(), line, 0);
    EXPECT_EQ(line, "");
    // Three line ends make three lines. Nothing after the last one is a failure and not a fourth,
    // empty line.
    EXPECT_THROW(GetLine(file.in(), line, 0), CDataFileError);
}

TEST(GetLine, RejectsShortLinesAndALastLineWithoutLineEnd) {
    {
        StreamFile file("abcd\n");
        std::string line;
        EXPECT_THROW(GetLine(file.in(), line, 5), CDataFileError);
    }
    {
        StreamFile file("complete\nlast");
        std::string line;
        GetLine(file.in(), line, 0);
        EXPECT_THROW(GetLine(file.in(), line, 0), CDataFileError);
        // The text has been stored although the call throws: a last line without its line end is
        // treated as cut off.
        EXPECT_EQ(line, "last");
    }
    {
        StreamFile file("");
        std::string line;
        EXPECT_THROW(GetLine(file.in(), line, 0), CDataFileError);
    }
}

// For EatLine a '\r' ends a line and a '\n' right after it goes with it, while GetLine ends a line
// at '\n' alone.
TEST(EatLine, EndsAtNewlineCarriageReturnOrBoth) {
    StreamFile file("skip\nA\r\nskip\rB\rskip\r\nC\nskip");
    std::string line;
    EatLine(file.in());
    GetLine(file.in(), line, 0);
    EXPECT_EQ(line, "A\r");
    EatLine(file.in());
    // No '\n' follows this '\r', so the next character must still be in the stream.
    EXPECT_EQ(file.in().get(), 'B');
    EatLine(file.in());  // the rest of "B\r": just the '\r'
    EatLine(file.in());  // "skip\r\n"
    EXPECT_EQ(file.in().get(), 'C');
    EatLine(file.in());  // "\n"
    EatLine(file.in());  // "skip" up to the end of input
    // Reaching the end of the input is no error for EatLine, unlike for GetLine.
    EXPECT_EQ(file.in().get(), std::ifstream::traits_type::eof());
}

// The readers parse files from memory with CLineReader; it must see the same lines, line ends,
// words and failures as GetLine, EatLine and >> on a stream.
const std::vector<std::string> kAgreementTexts = {
    "",
    "one line\n",
    "no line end",
    "a\nbb\nccc\n\n\ndddd",
    "crlf\r\nlines\r\nhere\r\n",
    "old\rmac\rendings\r",
    "\r\n\r\n\n\r",
    "  words\tand  \v spaces\f# c\n#x y\r z\n",
    std::string("nul\0inside\nline\n", 16),
};

// Turns the exception into a text that none of the sample texts contains, so that failures can be
// compared like lines.
std::string ResultOfStreamGetLine(std::ifstream& in, std::size_t minLength) {
    std::string line;
    try {
        GetLine(in, line, minLength);
    } catch (const CDataFileError&) {
        return "<fail>";
    }
    return line;
}

std::string ResultOfReaderGetLine(CLineReader& reader, std::size_t minLength) {
    try {
        // The view refers to the reader's text, so it is copied into a string of its own.
        return std::string(reader.getLine(minLength));
    } catch (const CDataFileError&) {
        return "<fail>";
    }
}

TEST(CLineReader, GetLineAgreesWithTheStreamFunction) {
    for (const std::string& text : kAgreementTexts) {
        // The minimum lengths make some lines too short: "a" fails at 2 and "bb" at 4, and both
        // sides must fail at the same line.
        for (std::size_t minLength : {0, 2, 4}) {
            StreamFile file(text);
            // The sample texts are shared constants, so each run gives the reader a fresh copy
            // that can be written to.
            std::string copy = text;
            CLineReader reader(copy);
            // Read until the first failure: after one a stream reads nothing more.
            for (int i = 0; i < 8; ++i) {
                const std::string fromStream = ResultOfStreamGetLine(file.in(), minLength);
                const std::string fromReader = ResultOfReaderGetLine(reader, minLength);
                ASSERT_EQ(fromStream, fromReader) << "text " << testing::PrintToString(text);
                if (fromStream == "<fail>") {
                    break;
                }
            }
        }
    }
}

TEST(CLineReader, EatLineAgreesWithTheStreamFunction) {
    // Alternate line eating and line reading; both sides must return the same lines.
    for (const std::string& text : kAgreementTexts) {
        // E eats a line and G reads one. The mix matters because the two calls differ on a lone
        // '\r', so a wrong stopping place shows up in the next line read.
        for (const std::string pattern : {"EGEGEG", "EEGEEG", "GEGGEE"}) {
            StreamFile file(text);
            std::string copy = text;
            CLineReader reader(copy);
            for (const char step : pattern) {
                if (step == 'E') {
                    EatLine(file.in());
                    reader.eatLine();
                    continue;
                }
                const std::string fromStream = ResultOfStreamGetLine(file.in(), 0);
                const std::string fromReader = ResultOfReaderGetLine(reader, 0);
                ASSERT_EQ(fromStream, fromReader) << testing::PrintToString(text) << pattern;
                if (fromStream == "<fail>") {
                    break;
                }
            }
        }
    }
}

TEST(CLineReader, WordsAgreeWithStreamExtraction) {
    for (const std::string& text : kAgreementTexts) {
        StreamFile file(text);
        std::string copy = text;
        CLineReader reader(copy);
        std::vector<std::string> fromStream;
        std::vector<std::string> fromReader;
        std::string word;
        while (file.in() >> word) {
            fromStream.push_back(word);
        }
        // An empty view marks the end of the text; it cannot be a word, since a word has at least
        // one character.
        for (std::string_view w = reader.nextWord(); !w.empty(); w = reader.nextWord()) {
            fromReader.emplace_back(w);
        }
        EXPECT_EQ(fromStream, fromReader) << testing::PrintToString(text);
    }
}

TEST(CLineReader, MixedWordsAndLineEatingAgreeWithTheStream) {
    // The index reader's pattern: words, and the rest of a line after a '#' word.
    for (const std::string& text : kAgreementTexts) {
        StreamFile file(text);
        std::string copy = text;
        CLineReader reader(copy);
        std::vector<std::string> fromStream;
        std::vector<std::string> fromReader;
        std::string word;
        while (file.in() >> word) {
            if (word[0] == '#') {
                // Extraction stops before the white space after the word. When the '#' word is the
                // last of its line, just the line end is eaten and the next line is kept.
                EatLine(file.in());
            } else {
                fromStream.push_back(word);
            }
        }
        for (std::string_view w = reader.nextWord(); !w.empty(); w = reader.nextWord()) {
            if (w[0] == '#') {
                reader.eatLine();
            } else {
                fromReader.emplace_back(w);
            }
        }
        EXPECT_EQ(fromStream, fromReader) << testing::PrintToString(text);
    }
}

TEST(CLineReader, NumbersNeverReachIntoTheNextLine) {
    // Line ends count as white space for atof, so a conversion that ran on from the blank line
    // would find the 7.
    std::string text = "   \n  7\n";
    CLineReader reader(text);
    const std::string_view blank = reader.getLine(0);
    EXPECT_EQ(NumberAt(blank, 0), 0.0);
    EXPECT_THROW(CountAt(blank, 1), CDataFileError);  // no count there, and not the next line's
    EXPECT_EQ(CountAt(reader.getLine(0), 0), 7);
}

TEST(CLineReader, BytesLeftCountsWhatIsNotRead) {
    std::string text = "ab\ncd\n";
    CLineReader reader(text);
    EXPECT_EQ(reader.bytesLeft(), 6u);
    reader.getLine(0);
    // The line end counts as read with its line: "ab" takes 3 of the 6 bytes.
    EXPECT_EQ(reader.bytesLeft(), 3u);
    reader.skipLines(1);
    EXPECT_EQ(reader.bytesLeft(), 0u);
    EXPECT_TRUE(reader.atEnd());
    // Skipping needs a complete line just as reading does, so there is nothing to skip at the end.
    EXPECT_THROW(reader.skipLines(1), CDataFileError);
}

// Field conversions on a line as CLineReader hands it out (NUL-terminated after its end).
std::string_view LineOf(std::string& storage) {
    // The line end is added because getLine refuses a line without one.
    storage.push_back('\n');
    CLineReader reader(storage);
    // The view points into the caller's string and not into the local reader. It stays valid as
    // long as storage lives and is not changed.
    return reader.getLine(0);
}

TEST(Fields, NumbersAreReadLikeAtof) {
    // Counted from 0, 661.657 stands at columns 5 to 11, 89.9x at 17 to 21 and 1e-3 at 24 to 27,
    // so column 28 is the end of the line.
    std::string storage = "     661.657     89.9x  1e-3";
    const std::string_view line = LineOf(storage);
    EXPECT_DOUBLE_EQ(NumberAt(line, 5), 661.657);
    EXPECT_DOUBLE_EQ(NumberAt(line, 0), 661.657);  // leading white space is skipped
    EXPECT_DOUBLE_EQ(NumberAt(line, 12), 89.9);    // anything after the number is ignored
    EXPECT_DOUBLE_EQ(NumberAt(line, 22), 1e-3);
    EXPECT_EQ(NumberAt(line, 21), 0.0);  // "x": no digits
    EXPECT_EQ(NumberAt(line, 28), 0.0);  // past the end of the line
    EXPECT_EQ(NumberAt(line, 500), 0.0);
}

class NumberTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(NumberTexts, AgreeWithAtof) {
    std::string storage = GetParam();
    // Taken before LineOf adds its line end, so atof gets the spelling as it was given.
    const std::string expectedText = storage;
    const std::string_view line = LineOf(storage);
    // The two must be equal to the last bit. 9007199254740993 is 2^53 + 1, which no double can
    // hold, so both have to round it the same way. A NaN could not be tested like this, as it is
    // not equal to itself.
    EXPECT_EQ(NumberAt(line, 0), std::atof(expectedText.c_str())) << expectedText;
}

// The list includes forms that atof takes but that are easily missed, such as the hexadecimal 0x1A
// for 26, 1e400 that overflows to infinity, and 1e-400 that falls to 0.
INSTANTIATE_TEST_SUITE_P(Spellings, NumberTexts,
                         ::testing::Values("1173.228", "  99.9826 ", "+5.5", "-0.25", ".5", "5.",
                                           "1e5", "1.5E+03", "2.5e-7x", "1e", "1e+", "0x1A",
                                           "0X1p3", "inf", "-infinity", "1e400", "-1e400", "1e-400",
                                           "4.9e-324", "\t\v 7", "", "   ", "abc", "-", "+", "1,5",
                                           "0.1000000000000000055511151231257827",
                                           "9007199254740993"));

TEST(Fields, CountsAreReadLikeAtoiAndSaturateAndTextIsRefused) {
    std::string storage = "12 -4 99999999999 -99999999999 7.9";
    const std::string_view line = LineOf(storage);
    EXPECT_EQ(CountAt(line, 0), 12);
    EXPECT_EQ(CountAt(line, 2), -4);
    // The number is beyond the range of a 32-bit int, and atoi leaves such a case undefined, so
    // the expected values are the limits themselves.
    EXPECT_EQ(CountAt(line, 5), INT_MAX);
    EXPECT_EQ(CountAt(line, 17), INT_MIN);
    EXPECT_EQ(CountAt(line, 30), 7);
    // No digits where a count belongs (past the end of the line, blanks, text) is no count of
    // 0: the file is refused.
    EXPECT_THROW(CountAt(line, 40), CDataFileError);
    // "Number:" has 7 characters, so column 7 is right after the colon. The byte 0x1a is not white
    // space, so the 2 behind it is not reached; the literal is split there because "\x1a2" would
    // be read as one escape.
    for (std::string text : {"Number: \x1a" "2", "Number: x", "Number: -", "Number:    \t "}) {
        EXPECT_THROW(CountAt(LineOf(text), 7), CDataFileError) << text;
    }
}

TEST(Fields, TextFieldsAreCutTrimmedAndNeverOverflow) {
    std::string storage = "12345  Th-234   long-file-name.GAM";
    const std::string_view line = LineOf(storage);
    // The array size sets the field width: 8 bytes hold 7 characters and a NUL, so columns 7 to 13
    // give "Th-234 " and the blank is trimmed.
    char name[8];
    TextField(line, 7, name);
    EXPECT_STREQ(name, "Th-234");
    char file[13];
    TextField(line, 16, file);
    // 13 bytes leave room for 12 characters, and the rest of the name is dropped.
    EXPECT_STREQ(file, "long-file-na");
    char tail[13];
    TextField(line, 31, tail);  // fewer characters when the line ends sooner
    EXPECT_STREQ(tail, "GAM");
    TextField(line, 100, tail);
    EXPECT_STREQ(tail, "");
    EXPECT_EQ(CharAt(line, 0), '1');
    // One past the end gives a NUL and no error, so an optional character at the end of a line can
    // be asked for without a check of the length.
    EXPECT_EQ(CharAt(line, line.size()), '\0');
}

struct IdCase {
    const char* id;
    bool safe;
};

// The case as its test's name shows it.
void PrintTo(const IdCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.id);
}

class SafeIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(SafeIds, OnlyPlainNamesOfTheDirectory) {
    EXPECT_EQ(IsSafeLegacyId(GetParam().id), GetParam().safe);
}

// ".." has no separator and is accepted: with the extension added it is a plain file name in the
// directory. "a/../b" is refused for its separators, although the path stays inside.
INSTANTIATE_TEST_SUITE_P(Names, SafeIds,
                         ::testing::Values(IdCase{"U238", true}, IdCase{"PA234MB", true},
                                           IdCase{"A#B", true}, IdCase{"..", true},
                                           IdCase{"../OUT", false}, IdCase{"..\\OUT", false},
                                           IdCase{"/tmp/OUT", false}, IdCase{"sub/X", false},
                                           IdCase{"a/../b", false}));

TEST(SafeIds, EmbeddedNulIsRefused) {
    // The length is given because a string made from the literal alone would stop at the NUL and
    // hold just "U238".
    EXPECT_FALSE(IsSafeLegacyId(std::string("U238\0/x", 7)));
}

TEST(ReadWholeFile, ReadsEveryByteOrFails) {
    ScratchDir dir;
    std::string big(100000, 'x');
    // A NUL in the middle would cut the text to 50000 bytes if any step treated it as a C string.
    big[50000] = '\0';
    dir.write("big", big);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(dir.str() + "/big", text));
    EXPECT_EQ(text, big);
    EXPECT_FALSE(ReadWholeFile(dir.str() + "/none", text));
    EXPECT_FALSE(ReadWholeFile(dir.str(), text));  // a directory is not a readable file
}

}  // namespace
}  // namespace ostrel

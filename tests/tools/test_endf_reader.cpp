// Tests of the ENDF-6 decay data reader: number fields, records, lenient lines, bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert_error.h"
#include "converter_test_support.h"
#include "endf_decay_reader.h"

namespace ostrel::convert {
namespace {

using testing::CScratchDirectory;
using testing::kEvaluationDir;
using testing::ReadText;
using testing::WriteText;

// Checks the ENDF-6 reader from three sides. Single number fields go through ParseEndfNumber as a
// table of cases, fixture files from kEvaluationDir go through ReadEndfDecayFile and have selected
// values compared, and edited copies of fixtures must raise CConvertError. The edits are made on
// text in memory and written to a scratch directory, so the fixtures stay as they are. Expected
// line numbers count the lines of the fixture text, so adding or removing a line in a fixture
// means adjusting the cases that name lines after it.
struct SNumberCase {
    const char* field;
    double value;
};

// The case as its test's name shows it.
void PrintTo(const SNumberCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.field);
}

class EndfNumberTest : public ::testing::TestWithParam<SNumberCase> {};

TEST_P(EndfNumberTest, ReadsTheFortranForms) {
    // The result is an optional. The ASSERT below leaves the test before an empty one could be
    // dereferenced.
    const auto value = ParseEndfNumber(GetParam().field);
    ASSERT_TRUE(value.has_value()) << GetParam().field;
    EXPECT_DOUBLE_EQ(*value, GetParam().value);
}

// A sign after the digits starts an exponent even without an E: " 1.23456-12" is 1.23456e-12,
// while the leading minus of "-1.00000+0 " belongs to the number. An entirely blank field counts
// as 0, not as an error.
INSTANTIATE_TEST_SUITE_P(
    Fields, EndfNumberTest,
    ::testing::Values(SNumberCase{" 1.663442+8", 1.663442e8}, SNumberCase{"-1.00000+0 ", -1.0},
                      SNumberCase{" 9.985000-1", 0.9985}, SNumberCase{" 1.23456-12", 1.23456e-12},
                      SNumberCase{" 1.5E+3    ", 1500.0}, SNumberCase{"         12", 12.0},
                      SNumberCase{"           ", 0.0}, SNumberCase{"  .5       ", 0.5}));

TEST(EndfNumber, RefusesWhatIsNoNumber) {
    // A blank may pad a number but not split it ("1.0 +5"), and an exponent sign needs digits
    // after it (" 1.0+"). Unlike the blank field above, a lone sign is refused.
    for (const char* field : {" 1.00x000+0", "1.0 +5", "abc", " 1.0+", " + "}) {
        EXPECT_FALSE(ParseEndfNumber(field).has_value()) << field;
    }
}

TEST(ReadEndfDecayFile, ReadsTheRecordsOfABranchingNuclide) {
    const SEndfDecayFile file = ReadEndfDecayFile(kEvaluationDir + "/dec-055_Cs_137.endf");
    EXPECT_EQ(file.mat, 1800);
    // ZA packs both numbers as 1000 x Z + A: 55 x 1000 + 137 = 55137, which the two accessors
    // below take apart again.
    EXPECT_EQ(file.za, 55137);
    EXPECT_EQ(file.atomicNumber(), 55);
    EXPECT_EQ(file.massNumber(), 137);
    EXPECT_EQ(file.liso, 0);
    EXPECT_EQ(file.nst, 0);
    EXPECT_DOUBLE_EQ(file.halflife, 9.492526e8);
    EXPECT_EQ(file.label, "Ostrel converter test fixture");
    // ASSERT rather than EXPECT, because the lines below index into the vector and must not run if
    // it is shorter.
    ASSERT_EQ(file.modes.size(), 2u);
    EXPECT_DOUBLE_EQ(file.modes[1].rtyp, 1.0);
    EXPECT_DOUBLE_EQ(file.modes[1].rfs, 1.0);
    EXPECT_DOUBLE_EQ(file.modes[1].br, 0.9469945);
    ASSERT_EQ(file.spectra.size(), 2u);
    EXPECT_EQ(file.spectra[0].styp, 0);
    ASSERT_EQ(file.spectra[0].discrete.size(), 1u);
    EXPECT_DOUBLE_EQ(file.spectra[0].discrete[0].energy, 283500.0);
    EXPECT_DOUBLE_EQ(file.spectra[0].discrete[0].ri, 5.8e-6);
    EXPECT_DOUBLE_EQ(file.spectra[0].discrete[0].dri, 8e-7);
    // Each discrete entry remembers the line it was read from, counted from 1 in the file.
    EXPECT_EQ(file.spectra[0].discrete[0].line, 12);
    EXPECT_EQ(file.spectra[1].styp, 1);
    // A file that keeps to its columns must not be counted as lenient. The Li-9 test below covers
    // the opposite case.
    EXPECT_EQ(file.lenientLines, 0);
}

TEST(ReadEndfDecayFile, ReadsPositronIntensitiesAndTabulatedSpectra) {
    const SEndfDecayFile na22 = ReadEndfDecayFile(kEvaluationDir + "/dec-011_Na_022.endf");
    ASSERT_EQ(na22.spectra.size(), 3u);
    EXPECT_EQ(na22.spectra[1].styp, 2);
    // RIS is the positron intensity, held apart from RI, the intensity of the transition itself.
    EXPECT_DOUBLE_EQ(na22.spectra[1].discrete[0].ris, 0.8989);
    EXPECT_DOUBLE_EQ(na22.spectra[2].fd, 0.9);
    EXPECT_DOUBLE_EQ(na22.spectra[2].dfd, 0.009);

    const SEndfDecayFile n17 = ReadEndfDecayFile(kEvaluationDir + "/dec-007_N_017.endf");
    ASSERT_EQ(n17.spectra.size(), 3u);
    const SEndfSpectrum& beta = n17.spectra[2];
    // LCON 1 marks a spectrum with a continuous part and no discrete lines, so the table must be
    // present.
    EXPECT_EQ(beta.lcon, 1);
    ASSERT_TRUE(beta.continuum.has_value());
    EXPECT_EQ(beta.continuum->interpolation, std::vector<int>{1});
    // A range end is the 1-based number of the last point of its range. 12 equals the number of
    // points, so the single range of law 1 covers the whole table.
    EXPECT_EQ(beta.continuum->rangeEnds, std::vector<long>{12});
    EXPECT_EQ(beta.continuum->energy.size(), 12u);
    EXPECT_DOUBLE_EQ(beta.continuum->energy.back(), 8678800.0);
    EXPECT_DOUBLE_EQ(beta.fc, 1.0);
}

TEST(ReadEndfDecayFile, ReadsAStableNuclide) {
    const SEndfDecayFile file = ReadEndfDecayFile(kEvaluationDir + "/dec-056_Ba_137.endf");
    EXPECT_EQ(file.nst, 1);
    // A stable nuclide is a valid result with empty lists, not an error.
    EXPECT_TRUE(file.modes.empty());
    EXPECT_TRUE(file.spectra.empty());
}

TEST(ReadEndfDecayFile, ReadsFieldsOutOfTheirColumnsByTheBlanks) {
    // Shifted columns, MAT in the wrong place, and exponent digits that slipped into the next
    // field ("2.00000+0 35.05000-01" for 2000 and 0.505).
    const SEndfDecayFile file = ReadEndfDecayFile(kEvaluationDir + "/dec-003_Li_009.endf");
    EXPECT_EQ(file.za, 3009);
    EXPECT_DOUBLE_EQ(file.halflife, 0.1783);
    EXPECT_EQ(file.lenientLines, 6);
    ASSERT_EQ(file.modes.size(), 2u);
    EXPECT_DOUBLE_EQ(file.modes[0].rtyp, 1.5);
    // Split at the blanks, the text gives "2.00000+0" and "35.05000-01". The 3 goes back to the
    // first exponent, which makes 2.00000+03 = 2000 and leaves 5.05000-01 = 0.505.
    EXPECT_DOUBLE_EQ(file.modes[0].dq, 2000.0);
    EXPECT_DOUBLE_EQ(file.modes[0].br, 0.505);
    EXPECT_DOUBLE_EQ(file.modes[1].br, 0.495);
}

// A change to a good file and the line the error must name.
struct SBreakCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case table must not capture anything.
    std::string (*breakText)(const std::string&);
    int line;  // 0: no particular line
    // A part of the expected message; the test searches for it and does not compare the whole
    // text.
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const SBreakCase& c, std::ostream* os) {
    *os << c.name;
}

// Lines count from 1. The newline of the replaced line stays, so the replacement carries none and
// later lines keep their numbers. The line must exist and end in a newline: a failed search gives
// npos, and npos + 1 wraps to 0.
std::string replaceLine(const std::string& text, int line, const std::string& with) {
    std::size_t begin = 0;
    for (int n = 1; n < line; ++n) {
        begin = text.find('\n', begin) + 1;
    }
    const std::size_t end = text.find('\n', begin);
    return text.substr(0, begin) + with + text.substr(end);
}

std::string insertBefore(const std::string& text, int line, const std::string& with) {
    std::size_t begin = 0;
    for (int n = 1; n < line; ++n) {
        begin = text.find('\n', begin) + 1;
    }
    return text.substr(0, begin) + with + "\n" + text.substr(begin);
}

// Keeps the newline of the last kept line, so the text ends cleanly after a whole line; 0 lines
// give an empty text.
std::string keepLines(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int n = 0; n < lines; ++n) {
        end = text.find('\n', end) + 1;
    }
    return text.substr(0, end);
}

class BrokenFileTest : public ::testing::TestWithParam<SBreakCase> {};

TEST_P(BrokenFileTest, NamesTheFileAndLine) {
    const SBreakCase& c = GetParam();
    const CScratchDirectory scratch;
    const std::string path = scratch / "dec-055_Cs_137.endf";
    WriteText(path, c.breakText(ReadText(kEvaluationDir + "/dec-055_Cs_137.endf")));
    try {
        // Reaching the FAIL below means that the broken file was accepted. An exception of another
        // type is not caught here and fails the test as well.
        ReadEndfDecayFile(path);
        FAIL() << "no error for " << c.name;
    } catch (const CConvertError& error) {
        EXPECT_EQ(error.file(), path);
        EXPECT_EQ(error.line(), c.line) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BrokenFileTest,
    ::testing::Values(
        SBreakCase{"BadField",
                   [](const std::string& t) {
                       // Fields are 11 columns wide, so field 5 starts at column 4 x 11 + 1 = 45
                       // and ends at 55, as the message must say.
                       return replaceLine(t, 9,
                                          " 1.000000+0 1.000000+0 5.139710+5 1.700000+2 9.4699x5-1 "
                                          "2.000000-31800 8457");
                   },
                   9, "field 5 (columns 45-55) '9.4699x5-1'"},
        SBreakCase{"EndsEarly", [](const std::string& t) { return keepLines(t, 17); }, 17,
                   "decay data end before the discrete spectrum entry"},
        SBreakCase{"EndsInARecord", [](const std::string& t) { return keepLines(t, 16); }, 16,
                   "NT = 6 does not fit"},
        SBreakCase{"CountTooLarge",
                   [](const std::string& t) {
                       // 1200 values at six per line would need 200 lines. The error must name the
                       // line holding the count, not the place where the data run out.
                       return replaceLine(t, 7,
                                          " 0.000000+0 1.000000+0          0          0       "
                                          "1200          21800 8457");
                   },
                   7, "NPL = 1200 does not fit"},
        SBreakCase{"ExtraRecords",
                   [](const std::string& t) {
                       return insertBefore(t, 20,
                                           " 0.000000+0 0.000000+0          0          0       "
                                           "   0          01800 8457");
                   },
                   20, "go on after the last"},
        SBreakCase{"NoDecaySection", [](const std::string& t) { return keepLines(t, 3); }, 0,
                   "no decay data"}),
    [](const ::testing::TestParamInfo<SBreakCase>& info) { return info.param.name; });

// The integers of a TAB1 interpolation table (NBT, INT) are checked before they are cast: an
// infinite or huge one would make the cast undefined.
TEST(ReadEndfDecayFile, RefusesInterpolationIntegersBeyondRange) {
    const std::string original = ReadText(kEvaluationDir + "/dec-007_N_017.endf");
    // Two fields of 11 columns. Each replacement below is also 22 characters long, so the rest of
    // the line stays in its columns.
    const std::string table = "         12          1";
    ASSERT_NE(original.find(table), std::string::npos);
    for (const char* field :
         {"     1e+999          1", "         12     -1e300", "  1.5000+20          1"}) {
        // Starts from the unbroken text each time, so one bad value cannot hide the next.
        std::string text = original;
        text.replace(text.find(table), table.size(), field);
        const CScratchDirectory scratch;
        const std::string path = scratch / "dec-007_N_017.endf";
        WriteText(path, text);
        try {
            ReadEndfDecayFile(path);
            FAIL() << "no error for " << field;
        } catch (const CConvertError& error) {
            EXPECT_EQ(error.line(), 22) << error.what();
            EXPECT_NE(std::string(error.what()).find("is not a whole number"), std::string::npos)
                << error.what();
        }
    }
}

TEST(ReadEndfDecayFile, NamesAFileThatCannotBeOpened) {
    EXPECT_THROW(ReadEndfDecayFile(kEvaluationDir + "/dec-999_Xx_999.endf"), CConvertError);
}

TEST(ListEndfDecayFiles, ListsTheDecayFilesInNameOrder) {
    const std::vector<std::string> files = ListEndfDecayFiles(kEvaluationDir);
    // The count is that of the fixture directory and changes when a decay file is added there or
    // removed.
    ASSERT_EQ(files.size(), 17u);
    EXPECT_EQ(files.front(), kEvaluationDir + "/dec-000_Nn_001.endf");
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    // A missing directory is an error, not an empty list.
    EXPECT_THROW(ListEndfDecayFiles(kEvaluationDir + "/none"), CConvertError);
}

}  // namespace
}  // namespace ostrel::convert

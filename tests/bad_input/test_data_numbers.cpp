// Data files whose numbers no nuclide can have: negative, NaN or infinite quantities, and
// spectra whose bin boundaries do not ascend. Each such file is refused like a malformed one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_records.h"

namespace ostrel {
namespace {

// Reads in binary so that the bytes, line ends included, stay as they are in the fixture; the
// cases address fields by exact column.
std::string readFixture(const std::string& name) {
    std::ifstream file(std::string(OSTREL_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text with the characters from `column` of line `line` (counted from 0) replaced.
std::string withField(std::string text, int line, std::size_t column, const std::string& field) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) {
        start = text.find('\n', start) + 1;
    }
    // Overwrites as many characters as the field has, so the length of the text and the columns
    // after the field do not move. That is why short values are padded: "nan      " covers nine
    // characters.
    text.replace(start + column, field.size(), field);
    return text;
}

// Gives each test a directory of its own, since the readers take a directory and a base name
// rather than a stream.
class DataNumbers : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so it needs this writable
        // string and not a literal.
        std::string pattern = ::testing::TempDir() + "ostrel-data-numbers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_directory + "'").c_str()); }

    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // reader opens it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_directory + "/" + name, std::ios::binary) << text;
    }

    std::string m_directory;
};

struct DataCase {
    const char* name;
    const char* fixture;  // under tests/fixtures
    int line;
    std::size_t column;
    // Trailing blanks count, as the length sets how much is overwritten.
    const char* field;
};

void PrintTo(const DataCase& c, std::ostream* out) {
    *out << c.name;
}

// DataNumbers already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RefusedDataNumbers : public DataNumbers, public ::testing::WithParamInterface<DataCase> {};

TEST_P(RefusedDataNumbers, RejectTheFile) {
    const DataCase& c = GetParam();
    write("BAD.GAM", withField(readFixture(c.fixture), c.line, c.column, c.field));
    CLegacyData data;
    EXPECT_FALSE(ReadLegacyData(data, m_directory, "BAD", {"BAD"}));
}

// Lines and columns of mini/CO60.GAM (chains: line 25 the Co-60 member) and mini/CO60B.GAM
// (line 13 the 826.1 keV line).
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedDataNumbers,
    ::testing::Values(DataCase{"NegativeHalfLife", "mini/CO60.GAM", 25, 40, "-166344200"},
                      DataCase{"NanHalfLife", "mini/CO60.GAM", 25, 40, "nan      "},
                      DataCase{"InfiniteHalfLife", "mini/CO60.GAM", 25, 40, "inf      "},
                      DataCase{"NegativeBranch", "mini/CO60.GAM", 25, 67, "-1"},
                      DataCase{"NegativeMass", "mini/CO60.GAM", 1, 54, "-59.93"},
                      DataCase{"NegativeEnergy", "mini/CO60B.GAM", 13, 5, "-826.1"},
                      DataCase{"NanIntensity", "mini/CO60B.GAM", 13, 17, "nan   "},
                      DataCase{"NegativeUncertainty", "mini/CO60B.GAM", 13, 28, "-0.0008"}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return info.param.name; });

// The control for the refusals: if the fixtures were refused unchanged, those tests would pass
// whatever field was altered.
TEST_F(DataNumbers, TheUnchangedFilesAreRead) {
    write("GOOD.GAM", readFixture("mini/CO60.GAM"));
    write("LINES.GAM", readFixture("mini/CO60B.GAM"));
    write("GARBLED.BRM", readFixture("edges/BREM7.BRM"));
    CLegacyData data;
    EXPECT_TRUE(ReadLegacyData(data, m_directory, "GOOD", {"GOOD"}));
    EXPECT_TRUE(ReadLegacyData(data, m_directory, "LINES", {}));
    CLegacyBrem brem;
    CDiagnostics notes;
    EXPECT_TRUE(ReadLegacyBrem(brem, m_directory, "GARBLED", notes));
}

// Needs no fixture name, as these cases all alter edges/BREM7.BRM.
struct SpectrumCase {
    const char* name;
    int line;
    std::size_t column;
    const char* field;
};

void PrintTo(const SpectrumCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedSpectra : public DataNumbers, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(RefusedSpectra, RejectTheFile) {
    const SpectrumCase& c = GetParam();
    write("BAD.BRM", withField(readFixture("edges/BREM7.BRM"), c.line, c.column, c.field));
    CLegacyBrem brem;
    CDiagnostics notes;
    EXPECT_FALSE(ReadLegacyBrem(brem, m_directory, "BAD", notes));
    EXPECT_EQ(brem.m_nBins, 0);
    EXPECT_TRUE(brem.m_binEdges.empty());
}

// edges/BREM7.BRM: boundaries 10 ... 70 keV on line 7, 80 keV on line 8; contents on line 17.
INSTANTIATE_TEST_SUITE_P(BadInput, RefusedSpectra,
                         ::testing::Values(SpectrumCase{"RepeatedBoundary", 7, 11, "1.0000E+01"},
                                           SpectrumCase{"DescendingBoundary", 8, 0, "0.0000E+00"},
                                           SpectrumCase{"NegativeBoundary", 7, 0, "-1.000E+01"},
                                           SpectrumCase{"NegativeContent", 17, 0, "-5.000E-01"},
                                           SpectrumCase{"InfiniteContent", 17, 11, "inf       "},
                                           SpectrumCase{"HugeContent", 17, 0, "3.860E+303"}),
                         [](const ::testing::TestParamInfo<SpectrumCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace ostrel

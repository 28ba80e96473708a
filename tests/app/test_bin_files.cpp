// Tests of the bin-structure and line-list file readers, with the refusals of broken files.
#include "bin_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_file.h"
#include "deck_test_support.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::EnvironmentGuard;
using testing::ScratchDirectory;
using testing::WorkingDirectoryGuard;

const std::string kHeader = "Test bins\nsecond line\n\nNumber of bins:\n";

// Files are written into a scratch working directory and read as user files.
class BinFileReading : public ::testing::Test {
  protected:
    void write(const std::string& name, const std::string& content) {
        m_scratch.write(name, content);
    }

    // Runs a reader that must refuse the file; returns (standard output, error stream).
    template <typename Reader>
    std::pair<std::string, std::string> refused(Reader reader) {
        // Both streams stay redirected until this object is destroyed, also when an exception
        // other than ProgramExit leaves the function.
        CapturedOutput output;
        try {
            reader();
            // This failure is non-fatal, so the function still reaches its return and the caller
            // can compare what was printed.
            ADD_FAILURE() << "the file was accepted";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.m_status, -1);
        }
        return {output.out.text(), output.err.text()};
    }

    // Member order matters: the directory must exist before m_cwd enters it. Destruction runs in
    // reverse, so the old working directory is restored before the scratch directory is removed.
    ScratchDirectory m_scratch;
    WorkingDirectoryGuard m_cwd{m_scratch.path()};
    // The variable is unset so that a value in the surrounding environment cannot influence the
    // file search.
    EnvironmentGuard m_home{"OSTREL_HOME", std::nullopt};
};

TEST_F(BinFileReading, ReadsTheAnnouncedEdgesAndIgnoresTheRest) {
    // Three bins need four edges, so reading ends with 3300 and the 9999 after it is ignored. Text
    // after a number (150.5 keV) and a carriage return before the line feed are tolerated.
    write("bins.dat", kHeader + "3\nBin edges:\n90\n150.5 keV\n400\r\n3300\n9999\ntrailing\n");
    // The initial value shows that the reader replaces earlier content instead of appending to it.
    std::vector<double> edges = {1.0};
    ReadBinFile("bins.dat", edges, kUserFile);
    EXPECT_EQ(edges, (std::vector<double>{90.0, 150.5, 400.0, 3300.0}));
}

TEST_F(BinFileReading, FindsADefaultFileInTheDistribution) {
    // This overrides the fixture's unset variable for one test; as a local it is undone before the
    // fixture's own guard.
    EnvironmentGuard home("OSTREL_HOME", (m_scratch.path() / "home").string());
    m_scratch.write("home/lib/dfltbins.dat", kHeader + "1\n\n0\n10\n");
    std::vector<double> edges;
    ReadBinFile("dfltbins.dat", edges, kDistributionFile);
    EXPECT_EQ(edges, (std::vector<double>{0.0, 10.0}));
}

class UnparsableBinCount : public BinFileReading,
                           public ::testing::WithParamInterface<const char*> {};

// An error like every other refused bin file: on the error stream, which -q leaves alone.
TEST_P(UnparsableBinCount, IsReportedOnTheErrorStreamWithTheGivenName) {
    // The file lies in lib but is asked for by its bare name, so the message must repeat the name
    // as given and not the path where it was found.
    write("lib/bad.dat", GetParam());
    const auto [out, err] = refused([] {
        std::vector<double> edges;
        ReadBinFile("bad.dat", edges, kUserFile);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Error parsing bad.dat\n");
}

INSTANTIATE_TEST_SUITE_P(Counts, UnparsableBinCount,
                         ::testing::Values("a\nb\nc\nd\n0\n\n1\n2\n", "a\nb\nc\nd\n-2\n\n1\n2\n",
                                           "a\nb\nc\nd\nmany\n\n1\n2\n", "a\nb\nc\n", ""));

// The content follows kHeader and so starts with the count; the message is the complete error
// text, final newline included. Bin files and line lists share this type.
struct BrokenFile {
    const char* content;
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.content);
}

class BrokenBinFile : public BinFileReading, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenBinFile, IsRefusedWithAMessageOnTheErrorStream) {
    write("bins.dat", kHeader + GetParam().content);
    std::vector<double> edges;
    const auto [out, err] = refused([&] { ReadBinFile("bins.dat", edges, kUserFile); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenBinFile,
    ::testing::Values(
        BrokenFile{"4\n\n90\n100\n200\n",
                   "Bin file 'bins.dat' announces 4 bins (5 edges) but ends after 3 of them.\n"},
        BrokenFile{"2\n\n90\n",
                   "Bin file 'bins.dat' announces 2 bins (3 edges) but ends after "
                   "1 of them.\n"},
        BrokenFile{"3\n\n90\n200\n150\n300\n",
                   "Bin file 'bins.dat', line 9: edge 150 keV does not lie above the edge 200 "
                   "keV before it.\n"},
        BrokenFile{"2\n\n90\n90\n300\n",
                   "Bin file 'bins.dat', line 8: edge 90 keV does not "
                   "lie above the edge 90 keV before it.\n"},
        BrokenFile{"2\n\n-10\n90\n300\n",
                   "Bin file 'bins.dat', line 7: edge -10 keV is negative.\n"},
        BrokenFile{"2\n\n90\nabout 100\n300\n",
                   "Bin file 'bins.dat', line 8: 'about 100' is not an energy in keV.\n"},
        BrokenFile{"2\n\n90\nnan\n300\n",
                   "Bin file 'bins.dat', line 8: 'nan' is not an energy in keV.\n"},
        BrokenFile{"1000001\n\n90\n300\n",
                   "Bin file 'bins.dat' announces 1000001 bins; at most 1000000 are "
                   "accepted.\n"},
        BrokenFile{"99999999999999999999\n\n90\n300\n",
                   "Bin file 'bins.dat' announces 9223372036854775807 bins; at most 1000000 "
                   "are accepted.\n"}));

TEST_F(BinFileReading, ALineListKeepsFileOrder) {
    // Here the count is the number of values itself, with no extra one as for bin edges. The
    // energies are deliberately unsorted, since the reader must neither sort them nor demand
    // ascending order.
    write("lines.dat", kHeader + "3\nenergies\n1001.03 Pa-234m\n185.715\n661.657\n");
    std::vector<double> list = {5.0};
    ReadLineList(list, "lines.dat", kUserFile);
    EXPECT_EQ(list, (std::vector<double>{1001.03, 185.715, 661.657}));
}

class EmptyLineList : public BinFileReading, public ::testing::WithParamInterface<const char*> {};

TEST_P(EmptyLineList, GivesAnEmptyList) {
    write("lines.dat", GetParam());
    // The value put in beforehand must vanish even though the file supplies nothing to replace it.
    std::vector<double> list = {5.0};
    CapturedOutput output;
    ReadLineList(list, "lines.dat", kUserFile);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(output.out.text() + output.err.text(), "");
}

// Zero, negative and non-numeric counts, and a file that ends before its count, all mean no lines.
// The 661.657 after a count of 0 is not read.
INSTANTIATE_TEST_SUITE_P(Counts, EmptyLineList,
                         ::testing::Values("a\nb\nc\nd\n0\n\n661.657\n", "a\nb\nc\nd\n-1\n\n1\n",
                                           "a\nb\nc\nd\nnone\n\n1\n", "a\nb\n"));

class BrokenLineList : public BinFileReading, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenLineList, IsRefusedWithAMessageOnTheErrorStream) {
    write("lines.dat", kHeader + GetParam().content);
    std::vector<double> list;
    const auto [out, err] = refused([&] { ReadLineList(list, "lines.dat", kUserFile); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenLineList,
    ::testing::Values(BrokenFile{"3\n\n661.657\n",
                                 "Line list 'lines.dat' announces 3 lines but ends after 1 "
                                 "of them.\n"},
                      BrokenFile{"2\n\n661.657\n\n",
                                 "Line list 'lines.dat', line 8: '' is not an energy in "
                                 "keV.\n"},
                      BrokenFile{
                          "2000000\n\n661.657\n",
                          "Line list 'lines.dat' announces 2000000 lines; at most 1000000 are "
                          "accepted.\n"}));

TEST_F(BinFileReading, AMissingFileIsReportedByTheSearch) {
    std::vector<double> list;
    const auto [out, err] = refused([&] { ReadLineList(list, "absent.dat", kUserFile); });
    // Searching backwards from position 0 tests whether the message starts with this text; the
    // list of locations after it is not compared.
    EXPECT_EQ(err.rfind("Unable to locate 'absent.dat' in any of the following locations:\n", 0),
              0u);
}

}  // namespace
}  // namespace ostrel

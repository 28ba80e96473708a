// Tests of the search path of bin-structure and line-list files.
#include "data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "deck_test_support.h"
#include "legacy/installed_distribution.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::EnvironmentGuard;
using testing::ScratchDirectory;
using testing::WorkingDirectoryGuard;

// A working directory and a distribution directory, both scratch.
class DataFileSearch : public ::testing::Test {
  protected:
    // Returns the path it has created, so that m_work can be initialized and made on disk in one
    // expression. Parents are created as needed, and a directory that already exists is no error.
    static std::filesystem::path madeDirectory(const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        return path;
    }

    // The first line of the file the search opens.
    std::string openedFile(const std::string& name, int searchMode) {
        std::ifstream stream;
        OpenDataFile(stream, name, searchMode);
        std::string line;
        std::getline(stream, line);
        return line;
    }

    // The message of a search that finds nothing.
    std::string failedSearch(const std::string& name, int searchMode) {
        // Capturing starts before the search, so the message written on the way to the throw is
        // caught as well.
        CapturedOutput output;
        std::ifstream stream;
        try {
            OpenDataFile(stream, name, searchMode);
            // Reached only if the search returns. The failure is recorded without leaving the
            // function, so the checks of the captured output still run.
            ADD_FAILURE() << "found " << name;
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.m_status, -1);
        }
        // The message belongs on the error stream alone; standard output must stay empty.
        EXPECT_EQ(output.out.text(), "");
        return output.err.text();
    }

    // Only forms the path. The directory appears once a test writes a file below home/, so
    // OSTREL_HOME can name a place that does not exist yet.
    std::string home() const { return (m_scratch.path() / "home").string(); }

    // The order of these three members matters: the scratch directory must exist before m_work is
    // made in it, and m_work before the guard enters it. Destruction runs the other way, so the
    // guard goes before the directory it stands in.
    ScratchDirectory m_scratch;
    std::filesystem::path m_work = madeDirectory(m_scratch.path() / "work");
    WorkingDirectoryGuard m_cwd{m_work};
};

TEST_F(DataFileSearch, UserFilesAreSearchedInTheWorkingDirectoryThenLibThenTheDistribution) {
    EnvironmentGuard env("OSTREL_HOME", home());
    // Each copy holds the name of its own place, so the line read back tells which of the three
    // was opened.
    m_scratch.write("work/bins.dat", "working directory\n");
    m_scratch.write("work/lib/bins.dat", "./lib\n");
    m_scratch.write("home/lib/bins.dat", "distribution\n");
    EXPECT_EQ(openedFile("bins.dat", kUserFile), "working directory");
    // Removing the copy that won uncovers the next place in the order, while the later copies stay
    // as they were.
    std::filesystem::remove(m_work / "bins.dat");
    EXPECT_EQ(openedFile("bins.dat", kUserFile), "./lib");
    std::filesystem::remove(m_work / "lib" / "bins.dat");
    EXPECT_EQ(openedFile("bins.dat", kUserFile), "distribution");
}

TEST_F(DataFileSearch, DefaultFilesComeOnlyFromTheDistributionWhenItIsSet) {
    EnvironmentGuard env("OSTREL_HOME", home());
    // Two decoys in places a user file would be found in. The search must fail in spite of them,
    // and its message must name the distribution alone.
    m_scratch.write("work/dfltbins.dat", "working directory\n");
    m_scratch.write("work/lib/dfltbins.dat", "./lib\n");
    EXPECT_EQ(failedSearch("dfltbins.dat", kDistributionFile),
              "Unable to locate 'dfltbins.dat' in any of the following locations:\n"
              "   '" +
                  home() + "/lib' ($OSTREL_HOME/lib) \n");
    m_scratch.write("home/lib/dfltbins.dat", "distribution\n");
    EXPECT_EQ(openedFile("dfltbins.dat", kDistributionFile), "distribution");
}

TEST_F(DataFileSearch, DefaultFilesComeFromLibWithoutTheVariable) {
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    m_scratch.write("work/dfltbins.dat", "working directory\n");
    // The copy in the working directory is passed over here too: a default file is looked for in
    // ./lib, not in the current directory itself.
    EXPECT_EQ(failedSearch("dfltbins.dat", kDistributionFile),
              "Unable to locate 'dfltbins.dat' in any of the following locations:\n"
              "   './lib'\n"
              "Consider setting OSTREL_HOME environment variable to the location\n"
              " of the Ostrel distribution.\n");
    m_scratch.write("work/lib/dfltbins.dat", "./lib\n");
    EXPECT_EQ(openedFile("dfltbins.dat", kDistributionFile), "./lib");
}

TEST_F(DataFileSearch, AMissingUserFileListsEveryDirectory) {
    // The value is repeated in the message as given, with /lib added. Since the variable is set,
    // the advice to set it is missing from the expected text.
    EnvironmentGuard env("OSTREL_HOME", "/opt/x");
    EXPECT_EQ(failedSearch("mine.dat", kUserFile),
              "Unable to locate 'mine.dat' in any of the following locations:\n"
              "   '.'\n"
              "   './lib'\n"
              "   '/opt/x/lib' ($OSTREL_HOME/lib) \n");
}

TEST_F(DataFileSearch, AMissingUserFileWithoutTheVariableSuggestsSettingIt) {
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    EXPECT_EQ(failedSearch("mine.dat", kUserFile),
              "Unable to locate 'mine.dat' in any of the following locations:\n"
              "   '.'\n"
              "   './lib'\n"
              "Consider setting OSTREL_HOME environment variable to the location\n"
              " of the Ostrel distribution.\n");
}

TEST_F(DataFileSearch, AnEmptyVariableCountsAsUnset) {
    // Set but empty, unlike std::nullopt, which leaves the variable unset. Taken literally the
    // value would give the place "/lib"; the expected text has no such entry and ends with the
    // advice to set the variable.
    EnvironmentGuard env("OSTREL_HOME", "");
    EXPECT_EQ(failedSearch("dfltbins.dat", kDistributionFile),
              "Unable to locate 'dfltbins.dat' in any of the following locations:\n"
              "   './lib'\n"
              "Consider setting OSTREL_HOME environment variable to the location\n"
              " of the Ostrel distribution.\n");
}

// Without OSTREL_HOME the lib/ beside the data directory (OSTREL_DATA alone) serves the default
// files after ./lib, and is named where a file is found nowhere; with OSTREL_HOME it is not
// looked in.
TEST_F(DataFileSearch, WithoutTheVariableTheLibBesideTheDataServesAfterLib) {
    EnvironmentGuard legacy("OSTREL_LEGACYDATA", std::nullopt);
    EnvironmentGuard data("OSTREL_DATA", (m_scratch.path() / "dist" / "data").string());
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    // The expected place is a sibling of the data directory: dist/data leads to dist/lib.
    const std::string beside = (m_scratch.path() / "dist" / "lib").string();
    m_scratch.write("dist/data/Index", "CO60\n");
    m_scratch.write("dist/lib/dfltbrem.dat", "beside the data\n");
    EXPECT_EQ(openedFile("dfltbrem.dat", kDistributionFile), "beside the data");
    EXPECT_TRUE(DataFileExists("dfltbrem.dat", kDistributionFile));
    const std::vector<std::string> places = DefaultFilePlaces();
    // A lower bound, since further places may follow these two. It is fatal because the next lines
    // index the vector.
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[0], "./lib");
    EXPECT_EQ(places[1], beside + " (beside the data directory)");
    // Looks for the one entry instead of comparing the whole message, which leaves room for other
    // places in the list.
    EXPECT_NE(failedSearch("mine.dat", kUserFile)
                  .find("   '" + beside + "' (beside the data directory) \n"),
              std::string::npos);
    // A copy in ./lib now takes precedence over the one beside the data, which is still there.
    m_scratch.write("work/lib/dfltbrem.dat", "./lib\n");
    EXPECT_EQ(openedFile("dfltbrem.dat", kDistributionFile), "./lib");

    // A second guard on the same variable, destroyed before the first one. Its name hides the
    // fixture's home(), hence the this-> in these lines.
    EnvironmentGuard home("OSTREL_HOME", this->home());
    // Copies still exist in ./lib and beside the data directory, yet neither counts once the
    // variable is set.
    EXPECT_FALSE(DataFileExists("dfltbrem.dat", kDistributionFile));
    EXPECT_EQ(DefaultFilePlaces().front(), this->home() + "/lib ($OSTREL_HOME/lib)");
}

// A moved installation's program names its distribution at run time; its lib/ serves last.
TEST_F(DataFileSearch, TheInstalledDistributionGivenAtRunTimeServesLast) {
    // Given for this test only, even when a search throws.
    struct GivenDistribution {
        explicit GivenDistribution(const std::string& directory) {
            SetInstalledDistributionDir(directory);
        }
        // The directory is set through a free function and would carry over into later tests; the
        // empty string takes it back.
        ~GivenDistribution() { SetInstalledDistributionDir(""); }
    };
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    const std::string installed = (m_scratch.path() / "prefix" / "share" / "ostrel").string();
    m_scratch.write("prefix/share/ostrel/lib/dfltbins.dat", "installed\n");
    const GivenDistribution given(installed);
    EXPECT_EQ(openedFile("dfltbins.dat", kDistributionFile), "installed");
    // The installed place is listed last and without a note in brackets. The advice to set the
    // variable still follows, because OSTREL_HOME is unset.
    EXPECT_EQ(failedSearch("mine.dat", kUserFile),
              "Unable to locate 'mine.dat' in any of the following locations:\n"
              "   '.'\n"
              "   './lib'\n"
              "   '" +
                  installed +
                  "/lib'\n"
                  "Consider setting OSTREL_HOME environment variable to the location\n"
                  " of the Ostrel distribution.\n");
}

TEST_F(DataFileSearch, NamesAreTakenRelativeToEachDirectory) {
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    // The name has a directory part of its own, which is joined to the place searched: ./lib and
    // sub/bins.dat give ./lib/sub/bins.dat.
    m_scratch.write("work/lib/sub/bins.dat", "nested\n");
    EXPECT_EQ(openedFile("sub/bins.dat", kUserFile), "nested");
}

TEST_F(DataFileSearch, ADirectoryOfThatNameIsPassedOver) {
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    // A directory takes the name in the first place searched. On some platforms a file stream
    // opens a directory without an error, so a successful open alone would not prove that a file
    // was found.
    std::filesystem::create_directories(m_work / "bins.dat");
    m_scratch.write("work/lib/bins.dat", "./lib\n");
    EXPECT_EQ(openedFile("bins.dat", kUserFile), "./lib");
}

TEST_F(DataFileSearch, AnOpenStreamIsReopenedOnTheFoundFile) {
    EnvironmentGuard env("OSTREL_HOME", std::nullopt);
    m_scratch.write("work/a.dat", "a\n");
    m_scratch.write("work/b.dat", "b\n");
    std::ifstream stream;
    OpenDataFile(stream, "a.dat", kUserFile);
    // The stream is still open on a.dat. A plain open() on an open std::ifstream fails and leaves
    // the old file attached, so reading "b" shows that the search deals with the earlier file
    // first.
    OpenDataFile(stream, "b.dat", kUserFile);
    std::string line;
    std::getline(stream, line);
    EXPECT_EQ(line, "b");
}

}  // namespace
}  // namespace ostrel

// Tests of writing a data directory whole or not at all: staging, flushing, swapping in.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "convert_error.h"
#include "converter_test_support.h"
#include "data_directory_writer.h"
#include "legacy/data_library_info.h"
#include "legacy/legacy_convert.h"

namespace ostrel::convert {
namespace {

using testing::CScratchDirectory;
using testing::ReadText;
using testing::WriteText;
namespace fs = std::filesystem;

// A directory as the converter writes it: index, decay data files, README with its mark.
std::vector<SDataFile> Library(const std::string& tag, int files, std::size_t bytesEach) {
    std::vector<SDataFile> written;
    std::string index = std::string(kConverterIndexFirstLine) + "\n";
    for (int i = 0; i < files; ++i) {
        const std::string id = "X" + std::to_string(i);
        written.push_back({id + ".GAM", tag + std::string(bytesEach, 'x') + "\n"});
        index += id + "\n";
    }
    written.push_back({"Index", index});
    SDataFileCounts counts;
    counts.m_decayDataFiles = files;
    counts.m_bremFiles = 0;
    counts.m_indexIds = files;
    written.push_back(
        {"README", std::string(kConverterReadmeFirstLine) + "\n" + DataFilesLine(counts) + "\n"});
    return written;
}

// Nothing beside the target but the target itself: no staging directory was left behind.
std::vector<std::string> Siblings(const fs::path& parent) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(parent)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(DirectoryWriter, AFailedWriteLeavesTheOldDirectoryAsItWas) {
    const CScratchDirectory scratch;
    const std::string target = scratch / "data";
    WriteDataDirectory(Library("old", 3, 10), target);
    std::vector<SDataFile> broken = Library("new", 3, 10);
    // A name the staging directory cannot hold fails the write part-way.
    broken.insert(broken.begin() + 1, {"no/such/dir.GAM", "x"});
    EXPECT_THROW(WriteDataDirectory(broken, target), CConvertError);
    EXPECT_EQ(ReadText(target + "/X0.GAM"), "old" + std::string(10, 'x') + "\n");
    EXPECT_EQ(Siblings(scratch.path()), std::vector<std::string>{"data"});
    EXPECT_EQ(CheckDataDirectoryComplete(target, 3), "");
}

TEST(DirectoryWriter, ASecondWriteReplacesTheWholeDirectory) {
    const CScratchDirectory scratch;
    const std::string target = scratch / "data";
    WriteDataDirectory(Library("old", 4, 10), target);
    WriteDataDirectory(Library("new", 2, 10), target);
    EXPECT_FALSE(fs::exists(target + "/X3.GAM"));
    EXPECT_EQ(ReadText(target + "/X1.GAM"), "new" + std::string(10, 'x') + "\n");
    EXPECT_EQ(Siblings(scratch.path()), std::vector<std::string>{"data"});
    EXPECT_EQ(CheckDataDirectoryComplete(target, 2), "");
}

TEST(DirectoryWriter, AConverterDirectoryHoldingAFileOfTheUsersIsNotReplaced) {
    const CScratchDirectory scratch;
    const std::string target = scratch / "data";
    WriteDataDirectory(Library("old", 2, 10), target);
    WriteText(target + "/notes.txt", "mine");
    try {
        WriteDataDirectory(Library("new", 2, 10), target);
        FAIL() << "replaced";
    } catch (const CConvertError& error) {
        EXPECT_NE(std::string(error.what()).find("notes.txt"), std::string::npos);
    }
    EXPECT_EQ(ReadText(target + "/notes.txt"), "mine");
    EXPECT_EQ(ReadText(target + "/X0.GAM"), "old" + std::string(10, 'x') + "\n");
}

// A small tmpfs (root only); the test is skipped where mounting is not allowed.
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::mount("tmpfs", m_scratch.path().c_str(), "tmpfs", 0, "size=512k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (not root?): no full disk to test on";
        }
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            ::umount(m_scratch.path().c_str());
        }
    }

    CScratchDirectory m_scratch;
    bool m_mounted = false;
};

TEST_F(FullDisk, LeavesTheOldDirectoryAndNoPartialOne) {
    const std::string target = m_scratch / "data";
    WriteDataDirectory(Library("old", 3, 1000), target);
    // 40 files of 20 kB do not fit in 512 kB beside the old ones.
    EXPECT_THROW(WriteDataDirectory(Library("new", 40, 20000), target), CConvertError);
    EXPECT_EQ(ReadText(target + "/X0.GAM"), "old" + std::string(1000, 'x') + "\n");
    EXPECT_EQ(Siblings(m_scratch.path()), std::vector<std::string>{"data"});
    EXPECT_EQ(CheckDataDirectoryComplete(target, 3), "");
}

TEST(DirectoryWriter, AWriterKilledPartWayLeavesTheOldDirectoryWhole) {
    const CScratchDirectory scratch;
    const std::string target = scratch / "data";
    WriteDataDirectory(Library("old", 3, 10), target);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Thousands of flushed files: long enough to be killed in the middle.
        try {
            WriteDataDirectory(Library("new", 5000, 100), target);
        } catch (...) {
        }
        ::_exit(0);
    }
    ::usleep(50000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Either the old directory, untouched, or (had the child finished) the whole new one;
    // never a mixture, and the loader's check agrees.
    const std::string first = ReadText(target + "/X0.GAM");
    if (first == "old" + std::string(10, 'x') + "\n") {
        EXPECT_EQ(CheckDataDirectoryComplete(target, 3), "");
        EXPECT_FALSE(fs::exists(target + "/X3.GAM"));
    } else {
        EXPECT_EQ(CheckDataDirectoryComplete(target, 5000), "");
    }
    // The next write clears away what the killed one left beside the target.
    WriteDataDirectory(Library("next", 2, 10), target);
    EXPECT_EQ(Siblings(scratch.path()), std::vector<std::string>{"data"});
}

}  // namespace
}  // namespace ostrel::convert

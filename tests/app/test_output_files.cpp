// Tests of OutputFiles: files replaced whole or not at all, on failure, on a full disk, when the
// process is killed, over planted links, with the ordinary file mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "deck_test_support.h"
#include "output_files.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::ScratchDirectory;

// Every entry of the directory with its content: a run must leave exactly these.
std::map<std::string, std::string> Contents(const std::filesystem::path& directory) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        contents[entry.path().filename().string()] = text.str();
    }
    return contents;
}

class OutputFilesTest : public ::testing::Test {
  protected:
    // The previous run's files.
    void SetUp() override {
        m_scratch.write("output.lin", "previous listing\n");
        m_scratch.write("output.def", "previous recording\n");
        m_previous = Contents(dir());
    }

    std::string dir() const { return m_scratch.path().string(); }

    ScratchDirectory m_scratch;
    std::map<std::string, std::string> m_previous;
};

TEST_F(OutputFilesTest, FilesChangeOnlyWhenCommittedAndThenAllTogether) {
    OutputFiles files(dir());
    files.open("output.lin", "lines file") << "new listing\n";
    files.open("output.mci", "MCNP deck file") << "new deck\n";
    // Staged: the previous files stand, beside one temporary file for each new one.
    EXPECT_EQ(Contents(dir()).size(), m_previous.size() + 2);
    EXPECT_EQ(Contents(dir()).at("output.lin"), "previous listing\n");
    files.commit();
    const std::map<std::string, std::string> expected = {{"output.lin", "new listing\n"},
                                                         {"output.mci", "new deck\n"},
                                                         {"output.def", "previous recording\n"}};
    EXPECT_EQ(Contents(dir()), expected);
}

TEST_F(OutputFilesTest, ARunThatEndsWithoutCommittingLeavesThePreviousFiles) {
    try {
        OutputFiles files(dir());
        files.open("output.def", "recording file") << "new recording\n";
        files.open("output.lin", "lines file") << "half a listing";
        throw ProgramExit{-1};  // a later stage fails
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(Contents(dir()), m_previous);
}

// Renaming replaces the link itself; the file it pointed to is never written.
TEST_F(OutputFilesTest, APlantedLinkIsReplacedNotFollowed) {
    ScratchDirectory elsewhere;
    const std::filesystem::path target = elsewhere.write("precious", "precious\n");
    std::filesystem::remove(m_scratch.path() / "output.lin");
    std::filesystem::create_symlink(target, m_scratch.path() / "output.lin");
    OutputFiles files(dir());
    files.open("output.lin", "lines file") << "new listing\n";
    files.commit();
    EXPECT_FALSE(std::filesystem::is_symlink(m_scratch.path() / "output.lin"));
    EXPECT_EQ(Contents(dir()).at("output.lin"), "new listing\n");
    EXPECT_EQ(Contents(elsewhere.path()).at("precious"), "precious\n");
}

TEST_F(OutputFilesTest, FilesGetTheModeOfANewFileUnderTheUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        const mode_t saved = ::umask(mask);
        OutputFiles files(dir());
        files.open("output.zek", "ZEK deck file") << "deck\n";
        files.commit();
        ::umask(saved);
        struct stat status {};
        ASSERT_EQ(::stat((m_scratch.path() / "output.zek").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

// A directory in the way is found when the file is opened, with the old message, not at the end
// of the run; the lines file's message has never named the path.
TEST_F(OutputFilesTest, ADirectoryInTheWayCannotBeOpened) {
    std::filesystem::create_directory(m_scratch.path() / "output.mci");
    std::filesystem::create_directory(m_scratch.path() / "output.zek");
    OutputFiles files(dir());
    CapturedOutput output;
    EXPECT_THROW(files.open("output.mci", "MCNP deck file"), ProgramExit);
    EXPECT_THROW(files.open("output.zek", "lines file", false), ProgramExit);
    EXPECT_EQ(output.err.text(), "Unable to open MCNP deck file '" + dir() +
                                     "/output.mci'\nUnable to open lines file\n");
}

// The handler the first OutputFiles installs removes the temporary files of a process killed
// while writing; the previous files stay as they were.
TEST_F(OutputFilesTest, AProcessKilledWhileWritingLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFiles files(dir());
            std::ostream& listing = files.open("output.lin", "lines file");
            files.open("output.def", "recording file") << "new recording\n";
            for (int i = 0; i < 1000; ++i) {
                listing << "line " << i << "\n";
            }
            ::raise(signal);
            ::_exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Contents(dir()), m_previous);
    }
}

// A file too large for memory is written by its writer through the temporary's path, beside
// the final name and with its extension, and then put in place with the others.
TEST_F(OutputFilesTest, AFileWrittenThroughItsPathIsPutInPlaceWithTheOthers) {
    OutputFiles files(dir());
    files.open("output.lin", "lines file") << "new listing\n";
    const std::string temporary = files.openByPath("output.mcpl", "MCPL particle file");
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), m_scratch.path());
    EXPECT_EQ(std::filesystem::path(temporary).extension(), ".mcpl");
    std::ofstream(temporary, std::ios::binary) << "particles";
    EXPECT_EQ(Contents(dir()).at("output.lin"), "previous listing\n");
    files.commit();
    const std::map<std::string, std::string> expected = {{"output.lin", "new listing\n"},
                                                         {"output.mcpl", "particles"},
                                                         {"output.def", "previous recording\n"}};
    EXPECT_EQ(Contents(dir()), expected);
}

TEST_F(OutputFilesTest, AFileWrittenThroughItsPathGoesWithAFailedRunOrASignal) {
    {
        OutputFiles files(dir());
        std::ofstream(files.openByPath("output.mcpl", "MCPL particle file")) << "half";
    }
    EXPECT_EQ(Contents(dir()), m_previous);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFiles files(dir());
        std::ofstream(files.openByPath("output.mcpl", "MCPL particle file")) << "half";
        ::raise(SIGTERM);
        ::_exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(Contents(dir()), m_previous);
}

// Another run holding the directory's lock is putting its set in place: this run's renames
// wait for it, so the two sets never interleave.
TEST_F(OutputFilesTest, TheRenamesWaitForTheLockOfTheDirectory) {
    const int other = ::open(dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    OutputFiles files(dir());
    files.open("output.lin", "lines file") << "new listing\n";
    files.open("output.def", "recording file") << "new recording\n";
    std::atomic<bool> committed{false};
    std::thread run([&] {
        files.commit();
        committed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(committed);
    EXPECT_EQ(Contents(dir()).at("output.lin"), "previous listing\n");
    ::close(other);  // releases the lock
    run.join();
    EXPECT_TRUE(committed);
    EXPECT_EQ(Contents(dir()).at("output.lin"), "new listing\n");
    EXPECT_EQ(Contents(dir()).at("output.def"), "new recording\n");
}

// Names the program could write that this commit did not, yet found in the directory: the
// files of an earlier run, for the run to name.
TEST_F(OutputFilesTest, CommitNamesTheFilesOfAnEarlierRunItDidNotRewrite) {
    m_scratch.write("output.mci", "an earlier deck\n");
    m_scratch.write("notes.txt", "the user's own file\n");
    OutputFiles files(dir());
    files.open("output.lin", "lines file") << "new listing\n";
    const std::vector<std::string> earlier =
        files.commit({"output.def", "output.lin", "output.mci", "output.zek"});
    EXPECT_EQ(earlier, (std::vector<std::string>{"output.def", "output.mci"}));
    EXPECT_EQ(Contents(dir()).at("output.mci"), "an earlier deck\n");
}

// A small tmpfs stands for a full disk: the write is refused whole, nothing is renamed, no
// temporary file stays. Mounting needs privileges the machine may not give.
TEST_F(OutputFilesTest, AFullDiskLeavesThePreviousFiles) {
    ScratchDirectory mountPoint;
    const std::string point = mountPoint.path().string();
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN); full disk untested";
    }
    {
        std::ofstream(point + "/output.lin") << "previous listing\n";
        const std::map<std::string, std::string> previous = Contents(point);
        OutputFiles files(point);
        files.open("output.def", "recording file") << "new recording\n";
        files.open("output.lin", "lines file") << std::string(1 << 20, 'x');
        CapturedOutput output;
        EXPECT_THROW(files.commit(), ProgramExit);
        EXPECT_EQ(output.err.text(), "Unable to write lines file '" + point + "/output.lin'\n");
        EXPECT_EQ(Contents(point), previous);
    }
    ::umount(point.c_str());
}

}  // namespace
}  // namespace ostrel

// The library prints nothing: what loading and aging have to say comes back with the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "facade/ostrel.h"
#include "legacy/database_id.h"
#include "legacy/legacy_convert.h"
#include "nuclide/diagnostics.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Damages a copy of a small legacy library, loads and ages problems on it, and checks that the
// messages come back through getDiagnostics or getConfigError while stdout and stderr stay empty.
// SetUp prepares the directory; each test on it then converts that directory and binds its own
// COstrel to the resulting database, which must live as long as the facade is used. The last test
// works on CDiagnostics alone and needs no library.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The fixture library copied, with Ni-60's file garbage (so Co-60's daughter has no record) and
// Ba-137m given Cs-137's half-life (so Cs-137's path to it holds two equal rates).
class DamagedLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the directory's name, so the tests of this fixture do not
        // share a copy when they run side by side.
        m_dir = fs::temp_directory_path() /
                ("ostrel-diagnostics-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A copy left by a run that ended before TearDown has to go first, since fs::copy with its
        // default options fails on a file that already exists.
        fs::remove_all(m_dir);
        fs::copy(fs::path(OSTREL_FIXTURES_DIR) / "mini", m_dir);
        WriteText(m_dir / "NI60.GAM", "\x01\x02 not a decay data file\n");
        std::string cs137 = ReadText(m_dir / "CS137.GAM");
        // The text and its replacement are both 48 characters long: "153.12" with seven blanks and
        // "949252600" with four fill the same 13 columns. The file's size and the position of all
        // that follows stay as they were, so only the half-life changes.
        const std::string isomer = "Ba-137m   BA137MI.GAM  NO_FILE     153.12       ";
        const std::size_t at = cs137.find(isomer);
        // replace() at npos would throw, so a fixture whose text has changed stops here with a
        // plain failure.
        ASSERT_NE(at, std::string::npos);
        cs137.replace(at, isomer.size(), "Ba-137m   BA137MI.GAM  NO_FILE     949252600    ");
        WriteText(m_dir / "CS137.GAM", cs137);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(DamagedLibrary, LoadingAndAgingPrintNothingAndHandTheMessagesBack) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto database = ConvertLegacy(DatabaseId(0, m_dir.string()));
    COstrel source;
    source.getDecayComputer().initialize(database.get());
    std::istringstream problem("Cs137 100 age 1");
    const bool ran = source.loadConfig(problem);
    // Both captures end before the first assertion, so that a failure's own message is printed and
    // not swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    const CDiagnostics notes = source.getDiagnostics();
    // One entry comes from loading and one from aging, in that order. Ni-60 is not on the path of
    // Cs-137, so its unreadable file is noted but does not stop this problem.
    ASSERT_EQ(notes.entries().size(), 2u);
    const SDiagnostic& data = notes.entries()[0];
    EXPECT_EQ(data.m_topic, EDiagnosticTopic::DATA);
    EXPECT_EQ(data.m_message,
              (m_dir / "NI60.GAM").string() +
                  ": the decay data of Ni-60 cannot be read (missing, cut short, not a file, or "
                  "not laid out as its index says); a problem that reaches Ni-60 is refused");
    const SDiagnostic& aging = notes.entries()[1];
    EXPECT_EQ(aging.m_topic, EDiagnosticTopic::AGING);
    EXPECT_EQ(aging.m_message, "Error, halflives equal");
    // The path holds a single pair of equal rates, Cs-137 and Ba-137m, so the message arose once.
    EXPECT_EQ(aging.m_count, 1u);
}

// A problem that reaches the damaged nuclide is refused with the aging's reason, also without
// a word printed.
TEST_F(DamagedLibrary, AProblemReachingTheDamagedFileIsRefusedWithItsReason) {
    const auto database = ConvertLegacy(DatabaseId(0, m_dir.string()));
    COstrel source;
    source.getDecayComputer().initialize(database.get());
    std::istringstream problem("Co60 100 age 1");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(source.loadConfig(problem));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Co-60's own file is intact; the refusal comes from its daughter, and the reason names both
    // the nuclide without data and the parent that leads to it.
    EXPECT_EQ(source.getConfigError(),
              "no data for Ni-60, which Co-60 decays into, in the loaded library");
}

// Each distinct message once, with the times it arose: 504 equal-rate pairs cost one entry.
TEST(Diagnostics, KeepEachMessageOnceWithItsCount) {
    CDiagnostics notes;
    for (int i = 0; i < 504; ++i) {
        notes.add(EDiagnosticTopic::AGING, "Error, halflives equal");
    }
    notes.add(EDiagnosticTopic::DATA, "a file");
    CDiagnostics more;
    more.add(EDiagnosticTopic::DATA, "a file", 2);
    more.add(EDiagnosticTopic::DATA, "another file");
    // Merging adds the counts of a message both sides hold: "a file" goes from 1 to 1 + 2 = 3 and
    // keeps its place. "another file" is new and goes to the end, which makes it the third entry.
    notes.add(more);
    ASSERT_EQ(notes.entries().size(), 3u);
    EXPECT_EQ(notes.count("Error, halflives equal"), 504u);
    EXPECT_EQ(notes.count("a file"), 3u);
    EXPECT_EQ(notes.entries()[2].m_message, "another file");
    EXPECT_EQ(notes.count("nothing"), 0u);
}

}  // namespace
}  // namespace ostrel

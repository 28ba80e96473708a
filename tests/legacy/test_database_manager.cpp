// Tests of the process-wide database cache.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "legacy/database_manager.h"
#include "legacy/legacy_collection.h"
#include "legacy_test_support.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::Fixture;
using test::ScopedEnv;
using test::ScratchDir;

// Tests the process-wide cache that hands out isotope databases by type and directory. An empty
// path is resolved through the environment or the default directory first, so that it shares its
// entry with the same directory given by name. A database is read on the first request and
// returned by pointer afterwards. A directory whose data cannot be loaded may be remembered as
// null, while a missing index leaves no entry. The fixture deletes the manager around each test,
// so no test sees the databases of another.
constexpr const char* kNoDataMessage =
    "Unable to read legacy DB files; Check OSTREL_DATA or OSTREL_LEGACYDATA environment "
    "variable.\n";

// Every test starts from a fresh, empty manager and a known environment.
class DatabaseManager : public ::testing::Test {
  protected:
    // getDatabaseManager makes a manager when there is none, so there is something to delete here
    // in any case, and the next call starts with an empty one.
    void SetUp() override { delete CDatabaseManager::getDatabaseManager(); }
    void TearDown() override { delete CDatabaseManager::getDatabaseManager(); }

    static int cached() { return CDatabaseManager::getDatabaseManager()->getNDatabases(); }

    // Members are built before SetUp and destroyed after TearDown, so these settings also hold
    // while the manager is deleted.
    ScopedEnv m_legacy{"OSTREL_LEGACYDATA", std::nullopt};
    ScopedEnv m_data{"OSTREL_DATA", std::nullopt};
};

void CopyUranium(const ScratchDir& dir) {
    dir.copyFixture("uranium", "U238.GAM");
    dir.copyFixture("uranium", "TH234.GAM");
    dir.copyFixture("uranium", "Index");
}

TEST_F(DatabaseManager, TheInstanceIsCreatedOnceAndFreshAfterDestruction) {
    CDatabaseManager* first = CDatabaseManager::getDatabaseManager();
    EXPECT_EQ(CDatabaseManager::getDatabaseManager(), first);
    ASSERT_NE(CDatabaseManager::getIsotopeDatabase(0, Fixture("uranium")), nullptr);
    EXPECT_EQ(cached(), 1);
    delete first;
    // The count comes from a new manager, which cached() has just created; the uranium entry went
    // with the old one.
    EXPECT_EQ(cached(), 0);
}

TEST_F(DatabaseManager, RepeatedRequestsShareOneDatabaseReadOnce) {
    ScratchDir dir;
    CopyUranium(dir);
    const ScopedEnv legacy("OSTREL_LEGACYDATA", dir.str());
    const CIsotopeDatabase* first = CDatabaseManager::getIsotopeDatabase(0, "");
    ASSERT_NE(first, nullptr);
    // The files are gone: a second read would fail.
    std::filesystem::remove_all(dir.path());
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, ""), first);
    // The empty path was resolved to this same directory through OSTREL_LEGACYDATA, so both
    // requests have one key.
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, dir.str()), first);
    EXPECT_EQ(cached(), 1);
}

TEST_F(DatabaseManager, TheEmptyPathAndTheDefaultDirectoryShareTheirKey) {
    const char* const saved = DefaultLegacyDataDir;
    const std::string mini = Fixture("mini");
    // The global keeps a bare pointer into mini, so mini has to live until the old value is back.
    DefaultLegacyDataDir = mini.c_str();
    const CIsotopeDatabase* byDefault = CDatabaseManager::getIsotopeDatabase(0, "");
    const CIsotopeDatabase* byPath = CDatabaseManager::getIsotopeDatabase(0, mini);
    // Restored before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the global pointing into a destroyed string.
    DefaultLegacyDataDir = saved;
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byPath, byDefault);
    EXPECT_EQ(cached(), 1);
}

TEST_F(DatabaseManager, OtherTypesGetNothingAndAreNotCached) {
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(1, ""), nullptr);
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(-1, Fixture("mini")), nullptr);
    EXPECT_EQ(cached(), 0);
}

TEST_F(DatabaseManager, AMissingIndexIsRetriedOnTheNextRequest) {
    ScratchDir dir;
    dir.copyFixture("uranium", "U238.GAM");
    dir.copyFixture("uranium", "TH234.GAM");
    CerrCapture errors;
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, dir.str()), nullptr);
    // With no entry stored, the request after the index is copied looks at the directory again.
    EXPECT_EQ(cached(), 0);
    dir.copyFixture("uranium", "Index");
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, dir.str());
    ASSERT_NE(database, nullptr);
    // Two .GAM files give three isotopes, as the chain of U-238 also names Pa-234m, which has no
    // file of its own there.
    EXPECT_EQ(database->getNIsotopes(), 3);
    EXPECT_EQ(errors.text(), "");
}

TEST_F(DatabaseManager, ADirectoryWithoutDataIsRememberedAsNull) {
    CerrCapture errors;
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, Fixture("missing_files")), nullptr);
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, Fixture("missing_files")), nullptr);
    // The null result is itself an entry, and both requests share it.
    EXPECT_EQ(cached(), 1);
    // The reason is handed back, not printed.
    EXPECT_EQ(errors.text(), "");
    // getLoadError gives the text without its line end, so one is added for the comparison.
    EXPECT_EQ(CDatabaseManager::getLoadError(0, Fixture("missing_files")) + "\n", kNoDataMessage);
}

// Every refusal of a directory keeps its reason for the caller, in the words the program shows.
TEST_F(DatabaseManager, ARefusedDirectoryKeepsItsReason) {
    CerrCapture errors;
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, Fixture("no_index")), nullptr);
    EXPECT_EQ(CDatabaseManager::getLoadError(0, Fixture("no_index")), "");  // no data directory
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(2, Fixture("mini")), nullptr);
    EXPECT_NE(CDatabaseManager::getLoadError(2, Fixture("mini")).find("type 2"), std::string::npos);
    EXPECT_EQ(errors.text(), "");
}

TEST_F(DatabaseManager, TheEnvironmentIsConsultedOnEveryRequest) {
    // The optional lets the first setting end before the next ones are made in the same scope.
    std::optional<ScopedEnv> data;
    data.emplace("OSTREL_DATA", Fixture("uranium"));
    const CIsotopeDatabase* uranium = CDatabaseManager::getIsotopeDatabase(0, "");
    data.reset();
    const ScopedEnv legacy("OSTREL_LEGACYDATA", Fixture("branching"));
    // Both variables are set now, and OSTREL_LEGACYDATA has to win: the database of the branching
    // fixture is returned.
    const ScopedEnv other("OSTREL_DATA", Fixture("uranium"));
    const CIsotopeDatabase* branching = CDatabaseManager::getIsotopeDatabase(0, "");
    ASSERT_NE(uranium, nullptr);
    ASSERT_NE(branching, nullptr);
    EXPECT_NE(uranium, branching);
    EXPECT_EQ(uranium->getNIsotopes(), 3);
    EXPECT_EQ(cached(), 2);
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, Fixture("uranium")), uranium);
}

TEST_F(DatabaseManager, WithNoLoadableDirectoryTheDefaultRequestGetsNull) {
    const char* const saved = DefaultLegacyDataDir;
    const std::string none = Fixture("no-such-directory");
    DefaultLegacyDataDir = none.c_str();
    CerrCapture errors;
    EXPECT_EQ(CDatabaseManager::getIsotopeDatabase(0, ""), nullptr);
    DefaultLegacyDataDir = saved;
    EXPECT_EQ(errors.text(), "");
    // A default request that finds no directory leaves no entry behind.
    EXPECT_EQ(cached(), 0);
}

}  // namespace
}  // namespace ostrel

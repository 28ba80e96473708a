// Tests of the legacy collection: data location, file-name IDs and which files are read.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "legacy/legacy_collection.h"
#include "legacy_test_support.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::Fixture;
using test::ScopedEnv;
using test::ScratchDir;

// Checks how an empty database path is resolved to a directory and what a collection then loads
// from one. Resolution looks at environment variables, the default directory, the home data
// directory, the build tree and the installed distribution, in an order the tests pin down with
// scratch directories and stub Index files. Loading starts from the Index and goes on to files
// named by decay chains, which are treated differently when they cannot be read. The resolution
// tests change process-wide settings, so each puts them back before its assertions on the results.
// Loaded maps are compared by their keys, in map order.
std::vector<std::string> KeysOf(const std::map<std::string, CLegacyData>& data) {
    std::vector<std::string> keys;
    for (const auto& entry : data) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The same for spectra. std::map sorts by character code, so expected lists must be written in
// that order: "../OUT" comes before "/tmp/OUT" because '.' precedes '/'.
std::vector<std::string> KeysOf(const std::map<std::string, CLegacyBrem>& brem) {
    std::vector<std::string> keys;
    for (const auto& entry : brem) {
        keys.push_back(entry.first);
    }
    return keys;
}

// nullopt means the variable is unset, while an empty string means it is set to nothing; the cases
// need both. The expected text "./data" stands for the default directory and is turned into an
// absolute path by the test.
struct EnvCase {
    std::optional<std::string> legacyData;
    std::optional<std::string> data;
    std::string expected;
};

// The case as its test's name shows it.
void PrintTo(const EnvCase& c, std::ostream* os) {
    *os << "legacy " << ::testing::PrintToString(c.legacyData.value_or("unset")) << " data "
        << ::testing::PrintToString(c.data.value_or("unset"));
}

class CanonicalEmptyPath : public ::testing::TestWithParam<EnvCase> {};

// With both variables set, OSTREL_LEGACYDATA wins over OSTREL_DATA; the default is used when
// neither holds text.
TEST_P(CanonicalEmptyPath, FollowsTheEnvironmentThenTheDefault) {
    // The guards live until the end of the test and then restore the caller's environment.
    const ScopedEnv legacy("OSTREL_LEGACYDATA", GetParam().legacyData);
    const ScopedEnv data("OSTREL_DATA", GetParam().data);
    // Unset so that a home directory configured on the machine cannot become the answer.
    const ScopedEnv home("OSTREL_HOME", std::nullopt);
    DatabaseId id(0, "");
    // False is not a failure: it is the result for type 0, whose path has been filled in. Type 3,
    // tested further down, gives true.
    EXPECT_FALSE(CLegacyCollection::CanonicalizeId(id));
    // The relative default is made absolute against the working directory.
    const std::string expected = GetParam().expected == "./data"
                                     ? (std::filesystem::current_path() / "data").string()
                                     : GetParam().expected;
    EXPECT_EQ(id, DatabaseId(0, expected));
    // The free function and the static member must resolve the same input to the same path.
    DatabaseId viaFree(0, "");
    EXPECT_FALSE(CanonicalizeId(viaFree));
    EXPECT_EQ(viaFree, id);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, CanonicalEmptyPath,
    ::testing::Values(EnvCase{std::nullopt, std::string("/opt/d"), "/opt/d"},
                      EnvCase{std::string("/legacy"), std::string("/opt/d"), "/legacy"},
                      EnvCase{std::nullopt, std::nullopt, "./data"},
                      // An empty variable counts as unset: it would
                      // otherwise look for the index at /Index.
                      EnvCase{std::string(""), std::string("/opt/d"), "/opt/d"},
                      EnvCase{std::nullopt, std::string(""), "./data"},
                      EnvCase{std::string(""), std::string(""), "./data"}));

// $OSTREL_HOME/data comes after the default directory: the first of the two with an index wins,
// and the default stands when neither has one.
TEST(CanonicalizeId, LooksInTheHomeDataDirectoryAfterTheDefault) {
    // Resolves the empty path at three stages: with no index anywhere, with one in the home
    // directory, and with one in both. The expected answers are the default, home, and the default
    // again.
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::nullopt);
    // Set but empty, which counts as unset, so the search goes on to the default places.
    const ScopedEnv data("OSTREL_DATA", std::string(""));
    const ScratchDir scratch;
    const std::string fallback = scratch.str() + "/default";
    const ScopedEnv home("OSTREL_HOME", scratch.str());
    const char* const saved = DefaultLegacyDataDir;
    // The global keeps a bare pointer into fallback, so the string must stay alive and unchanged
    // until the saved pointer is put back.
    DefaultLegacyDataDir = fallback.c_str();
    DatabaseId neither(0, "");
    CanonicalizeId(neither);
    // Taken before either directory exists: the default and home places are listed whether or not
    // they hold an index.
    const std::vector<SDataPlace> places = DefaultDataPlaces();
    std::filesystem::create_directories(scratch.path() / "data");
    scratch.write("data/Index", "CO60\n");
    DatabaseId homeOnly(0, "");
    CanonicalizeId(homeOnly);
    std::filesystem::create_directories(fallback);
    scratch.write("default/Index", "CO60\n");
    DatabaseId both(0, "");
    CanonicalizeId(both);
    // Restored before the checks, because a failing ASSERT returns at once and would leave the
    // global pointing into a destroyed string.
    DefaultLegacyDataDir = saved;
    EXPECT_EQ(neither.second, fallback);
    EXPECT_EQ(homeOnly.second, scratch.str() + "/data");
    EXPECT_EQ(both.second, fallback);
    // Guards the indexing below; a shorter list would be read out of bounds.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].m_origin, "the default");
    EXPECT_EQ(places[1].m_path, scratch.str() + "/data");
    EXPECT_EQ(places[1].m_origin, "OSTREL_HOME");
}

// A variable the user set is the one place tried, so a wrong path is reported, not replaced.
TEST(CanonicalizeId, ASetVariableIsTheOnlyPlace) {
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::nullopt);
    const ScopedEnv data("OSTREL_DATA", std::string("/no/such/dir"));
    // A usable home setting is present too, yet it must not appear in the list.
    const ScopedEnv home("OSTREL_HOME", std::string("/opt/ostrel"));
    const std::vector<SDataPlace> places = DefaultDataPlaces();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].m_path, "/no/such/dir");
    EXPECT_EQ(places[0].m_origin, "OSTREL_DATA");
}

// An explicit path wins even over a set OSTREL_LEGACYDATA, and a type other than 0 is left alone
// with its empty path. The return value follows the type: false for 0, true for 3.
TEST(CanonicalizeId, NonEmptyPathsAndOtherTypesStayAsTheyAre) {
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::string("/legacy"));
    DatabaseId dir(0, "/my/dir");
    EXPECT_FALSE(CanonicalizeId(dir));
    EXPECT_EQ(dir, DatabaseId(0, "/my/dir"));
    DatabaseId other(3, "");
    EXPECT_TRUE(CanonicalizeId(other));
    EXPECT_EQ(other, DatabaseId(3, ""));
}

// The data of the build tree's source, given by the program run from its build tree, is tried
// after every other place, and only when it holds an index.
TEST(CanonicalizeId, TheSourceTreesDataIsTriedLast) {
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::nullopt);
    const ScopedEnv data("OSTREL_DATA", std::nullopt);
    const ScopedEnv home("OSTREL_HOME", std::nullopt);
    const ScratchDir scratch;
    const char* const saved = DefaultLegacyDataDir;
    const std::string fallback = scratch.str() + "/default";
    DefaultLegacyDataDir = fallback.c_str();
    // Process-wide like the default pointer; the empty text further down takes it back out of the
    // search.
    SetBuildTreeDataDir(scratch.str() + "/tree/data");
    // Listed while the tree has no Index yet. Unlike the default and home directories, this place
    // must then be absent from the list.
    const std::vector<SDataPlace> withoutIndex = DefaultDataPlaces();
    std::filesystem::create_directories(scratch.path() / "tree" / "data");
    scratch.write("tree/data/Index", "CO60\n");
    const std::vector<SDataPlace> places = DefaultDataPlaces();
    // The default directory was not created, so the search passes it and ends at the tree, which
    // has an index.
    DatabaseId id(0, "");
    CanonicalizeId(id);
    SetBuildTreeDataDir("");
    DefaultLegacyDataDir = saved;
    for (const SDataPlace& place : withoutIndex) {
        EXPECT_NE(place.m_path, scratch.str() + "/tree/data");
    }
    // A lower bound: the test fixes that the source tree is last, not how many places come before
    // it.
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places.back().m_path, scratch.str() + "/tree/data");
    EXPECT_EQ(places.back().m_origin, "the source tree of the program");
    EXPECT_EQ(id.second, scratch.str() + "/tree/data");
    EXPECT_EQ(BuildTreeDataDir(), "");
}

// The installed distribution given at run time (a moved installation) is the last place, and
// the empty text returns to the built-in one.
TEST(CanonicalizeId, TheInstalledDistributionGivenAtRunTimeIsTheLastPlace) {
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::nullopt);
    const ScopedEnv data("OSTREL_DATA", std::nullopt);
    const ScratchDir scratch;
    // This directory is not created, so home fills the second place in the list without being able
    // to win the search.
    const ScopedEnv home("OSTREL_HOME", scratch.str() + "/home");
    // Remembered to show at the end that setting the empty text brings this value back.
    const std::string builtIn = InstalledDistributionDir();
    const char* const saved = DefaultLegacyDataDir;
    const std::string fallback = scratch.str() + "/default";
    DefaultLegacyDataDir = fallback.c_str();
    std::filesystem::create_directories(scratch.path() / "moved" / "data");
    scratch.write("moved/data/Index", "CO60\n");
    SetInstalledDistributionDir(scratch.str() + "/moved");
    // Read before the reset below, which would otherwise hide what was set.
    const std::string given = InstalledDistributionDir();
    const std::vector<SDataPlace> places = DefaultDataPlaces();
    DatabaseId id(0, "");
    CanonicalizeId(id);
    SetInstalledDistributionDir("");
    DefaultLegacyDataDir = saved;
    EXPECT_EQ(given, scratch.str() + "/moved");
    // The three are the default, the home data directory and the moved installation; the first two
    // hold no index, so the third is chosen.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[2].m_path, scratch.str() + "/moved/data");
    EXPECT_EQ(places[2].m_origin, "the installed library");
    EXPECT_EQ(id.second, scratch.str() + "/moved/data");
    EXPECT_EQ(InstalledDistributionDir(), builtIn);
}

TEST(CanonicalizeId, TheDefaultDirectoryPointerCanBeChanged) {
    const ScopedEnv legacy("OSTREL_LEGACYDATA", std::nullopt);
    const ScopedEnv data("OSTREL_DATA", std::nullopt);
    const char* const saved = DefaultLegacyDataDir;
    // Changed just before the call and still seen by it, so the pointer is read at resolution
    // time. A string literal needs no care about its lifetime.
    DefaultLegacyDataDir = "/usr/share/ostrel/data";
    DatabaseId id(0, "");
    CanonicalizeId(id);
    DefaultLegacyDataDir = saved;
    EXPECT_EQ(id.second, "/usr/share/ostrel/data");
}

// A file name and the ID expected from it; the ID is empty when the name yields none.
struct FileIdCase {
    const char* fileName;
    const char* id;
};

// The case as its test's name shows it.
void PrintTo(const FileIdCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.fileName);
}

class FileIds : public ::testing::TestWithParam<FileIdCase> {};

// The cut goes by length, not by the dot: B.GAMX loses ".GAMX" less its dot and leaves "B.", while
// TH234.GAM leaves TH234. Names of up to four characters give an empty ID.
TEST_P(FileIds, DropTheLastFourCharacters) {
    EXPECT_EQ(LegacyFileToID(GetParam().fileName), GetParam().id);
}

// The bare word NO_FILE must give an empty ID, although cutting four of its seven characters would
// leave "NO_". As part of a longer name it is ordinary: NO_FILE.GAM gives NO_FILE.
INSTANTIATE_TEST_SUITE_P(Names, FileIds,
                         ::testing::Values(FileIdCase{"NO_FILE", ""}, FileIdCase{"A.GA", ""},
                                           FileIdCase{"", ""}, FileIdCase{".GAM", ""},
                                           FileIdCase{"B.GAMX", "B."},
                                           FileIdCase{"TH234.GAM", "TH234"},
                                           FileIdCase{"PA234M.BRM", "PA234M"},
                                           FileIdCase{"NO_FILE.GAM", "NO_FILE"}));

// TH23 is the start of an entry and TH2345 an extension of one, so a match by prefix in either
// direction would be caught. An empty list matches nothing.
TEST(LegacyFileHasChains, WholeCaseSensitiveMatchAnywhereInTheList) {
    const std::vector<std::string> index{"U238", "TH234", "CO60"};
    EXPECT_TRUE(LegacyFileHasChains("CO60", index));
    EXPECT_TRUE(LegacyFileHasChains("U238", index));
    EXPECT_FALSE(LegacyFileHasChains("co60", index));
    EXPECT_FALSE(LegacyFileHasChains("TH23", index));
    EXPECT_FALSE(LegacyFileHasChains("TH2345", index));
    EXPECT_FALSE(LegacyFileHasChains("U238", {}));
}

// TH234 is loaded with its three lines but no chains, while U238 has the chain that leads to it.
TEST(CLegacyCollection, ReadsTheIndexedFilesAndTheFilesTheirChainsName) {
    CLegacyCollection collection;
    collection.Read(DatabaseId(0, Fixture("uranium")));
    // Checked before the lookups below, because operator[] on the map would insert an empty entry
    // for a missing key and so change the list.
    EXPECT_EQ(KeysOf(collection.m_data), (std::vector<std::string>{"TH234", "U238"}));
    EXPECT_TRUE(collection.m_brem.empty());
    EXPECT_EQ(collection.m_data["U238"].m_chains.size(), 1u);
    EXPECT_TRUE(collection.m_data["TH234"].m_chains.empty());
    EXPECT_EQ(collection.m_data["TH234"].m_gammas.size(), 3u);
}

TEST(CLegacyCollection, ReadsTheWholeMiniLibrary) {
    CLegacyCollection collection;
    collection.Read(DatabaseId(0, Fixture("mini")));
    EXPECT_EQ(collection.m_data.size(), 34u);  // every .GAM file of the directory
    // Spectra have a map of their own, keyed by the spectrum file's ID, so these keys need not
    // match those of the gamma data.
    EXPECT_EQ(KeysOf(collection.m_brem),
              (std::vector<std::string>{"CO60B", "CS137B", "CS137G", "K40B"}));
    EXPECT_EQ(collection.m_brem["K40B"].m_nBins, 30);
}

// The first directory is one that loads with type 0, so the type alone causes that refusal. Both
// refusals throw and leave the collection empty, which lets the same object serve twice.
TEST(CLegacyCollection, RejectsOtherTypesAndMissingIndexes) {
    CLegacyCollection collection;
    EXPECT_THROW(collection.Read(DatabaseId(1, Fixture("uranium"))), COstrelException);
    EXPECT_TRUE(collection.m_data.empty());
    EXPECT_THROW(collection.Read(DatabaseId(0, Fixture("no_index"))), COstrelException);
    EXPECT_TRUE(collection.m_data.empty());
}

// A bad file behind an index entry costs just that entry. Unlike a missing Index, it does not make
// Read throw.
TEST(CLegacyCollection, DropsIndexEntriesWhoseFilesFail) {
    CLegacyCollection collection;
    CerrCapture quiet;
    collection.Read(DatabaseId(0, Fixture("rejects")));
    EXPECT_EQ(KeysOf(collection.m_data), (std::vector<std::string>{"GOOD"}));
    EXPECT_EQ(quiet.text(), "");
}

TEST(CLegacyCollection, AMissingIndexFileLeavesNoEntry) {
    ScratchDir dir;
    dir.copyFixture("uranium", "U238.GAM");
    dir.copyFixture("uranium", "TH234.GAM");
    // XX1 has no file here, and TH234 is left out of the Index on purpose: it must arrive through
    // the chain of U238.
    dir.write("Index", "U238 XX1\n");
    CLegacyCollection collection;
    collection.Read(DatabaseId(0, dir.str()));
    EXPECT_EQ(KeysOf(collection.m_data), (std::vector<std::string>{"TH234", "U238"}));
}

// The opposite of the rule for index entries: a file that a chain member names keeps its key when
// the read fails, with an empty record behind it. A key in the map is therefore no proof that data
// was loaded.
TEST(CLegacyCollection, FilesNamedByMembersStayEvenWhenUnreadable) {
    CLegacyCollection collection;
    CerrCapture errors;
    collection.Read(DatabaseId(0, Fixture("convert")));
    EXPECT_EQ(KeysOf(collection.m_data),
              (std::vector<std::string>{"CS134", "DUPA", "DUPB", "EMPTYCH", "I131", "MISSING",
                                        "RA226", "RA226A", "SR90", "SR90F", "XXHEAD"}));
    // An empty name and no lines are what tell such a placeholder from a loaded file.
    EXPECT_STREQ(collection.m_data["MISSING"].m_name, "");
    EXPECT_TRUE(collection.m_data["MISSING"].m_gammas.empty());
    EXPECT_EQ(KeysOf(collection.m_brem), (std::vector<std::string>{"MULTI", "NOBRM", "SHARED"}));
    // Spectra follow the same rule: no bins and no edges, but the key is there.
    EXPECT_EQ(collection.m_brem["NOBRM"].m_nBins, 0);
    EXPECT_TRUE(collection.m_brem["NOBRM"].m_binEdges.empty());
    // MULTI.BRM is named by two chains and read once: one warning, kept, not printed.
    EXPECT_EQ(errors.text(), "");
    // Asserted first because front() on an empty list is undefined.
    ASSERT_EQ(collection.m_diagnostics.entries().size(), 1u);
    EXPECT_EQ(collection.m_diagnostics.entries().front().m_message,
              "Warning: Multiple spectra in brem file not supported\n"
              "Only first spectrum read");
    EXPECT_EQ(collection.m_diagnostics.entries().front().m_count, 1u);
}

TEST(CLegacyCollection, AFileReadThroughAMemberIsReadAgainInItsIndexTurn) {
    // U-238's chain names TH234.GAM, which is also in the index: it is read with its chain
    // section (which it lacks) through the member, kept, then read again in its own turn,
    // fails again and is erased.
    ScratchDir dir;
    dir.copyFixture("uranium", "U238.GAM");
    dir.copyFixture("uranium", "TH234.GAM");
    // The order of the words is the point of this test: U238 comes first, so TH234 is reached
    // through its chain before its own turn.
    dir.write("Index", "U238 TH234\n");
    CLegacyCollection collection;
    collection.Read(DatabaseId(0, dir.str()));
    EXPECT_EQ(KeysOf(collection.m_data), (std::vector<std::string>{"U238"}));
    // In the other order TH234 fails first; U-238's member then reads it without a check.
    dir.write("Index", "TH234 U238\n");
    // A new collection, so nothing kept by the first read can affect the second.
    CLegacyCollection reversed;
    reversed.Read(DatabaseId(0, dir.str()));
    EXPECT_EQ(KeysOf(reversed.m_data), (std::vector<std::string>{"TH234", "U238"}));
    // The three lines show that TH234 was really loaded and is not an empty placeholder.
    EXPECT_EQ(reversed.m_data["TH234"].m_gammas.size(), 3u);
}

// Names that leave the directory are handled like files that cannot be read: as index words they
// vanish, as chain members they leave an empty entry.
TEST(CLegacyCollection, NamesWithPathSeparatorsAreUnreadable) {
    CLegacyCollection collection;
    collection.Read(DatabaseId(0, Fixture("escape/lib")));
    // The index words ../OUT, ..\OUT, sub/INNER and /tmp/OUT are dropped; the files HEAD's
    // members name outside the directory leave empty entries.
    EXPECT_EQ(KeysOf(collection.m_data), (std::vector<std::string>{"../OUT", "..\\OUT", "HEAD"}));
    // The key is the member's text unchanged, separators included, while the record behind it
    // stays unfilled.
    EXPECT_STREQ(collection.m_data["../OUT"].m_name, "");
    EXPECT_TRUE(collection.m_data["../OUT"].m_gammas.empty());
    EXPECT_EQ(KeysOf(collection.m_brem), (std::vector<std::string>{"../OUT", "/tmp/OUT"}));
    // Zero bins: the name was recorded but no spectrum was taken from outside the directory.
    EXPECT_EQ(collection.m_brem["../OUT"].m_nBins, 0);
}

}  // namespace
}  // namespace ostrel

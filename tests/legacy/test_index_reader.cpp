// Tests of the index file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/legacy_index_reader.h"
#include "legacy_test_support.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::Fixture;
using test::ScratchDir;
using Ids = std::vector<std::string>;

// Checks how the Index file of a data directory becomes a list of IDs. Words are split at white
// space, a word that starts with '#' drops the rest of its line, and the IDs are added to the
// caller's list in file order. A missing file throws, while a file of comments just gives no IDs.
TEST(ReadLegacyIndex, WordsAreIdsAndHashWordsCommentOutTheirLine) {
    Ids ids;
    ReadLegacyIndex(Fixture("index"), ids);
    // "U238 #comment two words", "TH232 A#B", comments, "CO60<tab>TAB", "#last" at the end.
    EXPECT_EQ(ids, (Ids{"U238", "TH232", "A#B", "CO60", "TAB"}));
}

TEST(ReadLegacyIndex, ACarriageReturnEndsACommentToo) {
    Ids ids;
    ReadLegacyIndex(Fixture("index_cr"), ids);
    EXPECT_EQ(ids, (Ids{"X1", "X2", "X3"}));
}

TEST(ReadLegacyIndex, AppendsInFileOrderAndKeepsDuplicates) {
    ScratchDir dir;
    dir.write("Index", "B A\nB\n");
    // The entry already in the list shows that the reader does not clear it first.
    Ids ids{"first"};
    ReadLegacyIndex(dir.str(), ids);
    EXPECT_EQ(ids, (Ids{"first", "B", "A", "B"}));
}

TEST(ReadLegacyIndex, CommentsOnlyGiveNoIds) {
    Ids ids;
    ReadLegacyIndex(Fixture("empty_index"), ids);
    EXPECT_TRUE(ids.empty());
}

TEST(ReadLegacyIndex, MissingIndexThrows) {
    Ids ids;
    EXPECT_THROW(ReadLegacyIndex(Fixture("no_index"), ids), COstrelException);
    EXPECT_THROW(ReadLegacyIndex(Fixture("no-such-directory"), ids), COstrelException);
    // The failed reads have added nothing to the list.
    EXPECT_TRUE(ids.empty());
}

TEST(ReadLegacyIndex, TheRealLibraryIndexIsReadWhole) {
    Ids ids;
    ReadLegacyIndex(Fixture("mini"), ids);
    EXPECT_EQ(ids,
              (Ids{"H3", "HE3", "K40", "CA40", "AR40", "CO60", "NI60", "CS137", "BA137M", "BA137",
                   "U238", "TH234", "PA234M", "PA234", "U234", "TH230", "U235", "TH231", "PA231"}));
}

}  // namespace
}  // namespace ostrel

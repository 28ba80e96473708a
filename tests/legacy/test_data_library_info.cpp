// Tests of ReadDataLibraryInfo: the library name and converter version of a data directory.
#include <gtest/gtest.h>

#include <string>

#include "legacy/data_library_info.h"
#include "legacy_test_support.h"

namespace ostrel {
namespace {

// Checks that the library name and the converter version are taken from a data directory's README,
// and that both stay empty when the README is missing or lacks the expected fields.
TEST(DataLibraryInfo, TheBundledDataNameTheirEvaluationAndConverter) {
    const SDataLibraryInfo info = ReadDataLibraryInfo(std::string(OSTREL_SOURCE_DIR) + "/data");
    EXPECT_EQ(info.m_evaluation, "ENDF/B-VIII.1 radioactive decay sublibrary");
    // Any non-empty version passes, so the bundled data can be converted anew without a change
    // here.
    EXPECT_FALSE(info.m_converterVersion.empty());
}

TEST(DataLibraryInfo, ADirectoryWithoutReadmeOrFieldsGivesEmptyFields) {
    const test::ScratchDir empty;
    const SDataLibraryInfo none = ReadDataLibraryInfo(empty.str());
    EXPECT_TRUE(none.m_evaluation.empty());
    EXPECT_TRUE(none.m_converterVersion.empty());

    const test::ScratchDir other;
    // This second line even begins with "Converter:", yet neither field may come from it.
    other.write("README", "My own data.\nConverter:    a script of mine\n");
    const SDataLibraryInfo own = ReadDataLibraryInfo(other.str());
    EXPECT_TRUE(own.m_evaluation.empty());
    EXPECT_TRUE(own.m_converterVersion.empty());
}

}  // namespace
}  // namespace ostrel

// Tests of how an installed program finds its distribution directory from its own place.
#include "installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "deck_test_support.h"

namespace ostrel {
namespace {

using testing::ScratchDirectory;

TEST(DistributionDirBeside, IsTheShareDirectoryOfTheProgramsInstallation) {
    const ScratchDirectory prefix;
    const std::filesystem::path program = prefix.path() / "bin" / "ostrel";
    EXPECT_EQ(DistributionDirBeside(program), "") << "no share directory yet";
    const std::filesystem::path share =
        (program.parent_path() / kShareDirFromProgramDir).lexically_normal();
    std::filesystem::create_directories(share);
    EXPECT_EQ(DistributionDirBeside(program), share.string());
    EXPECT_EQ(DistributionDirBeside(std::filesystem::path()), "");
}

// The program in the directory the build puts it in reads the data of its source tree; a
// copy anywhere else (an installation) does not.
TEST(SourceDataDirOf, IsTheSourceTreesDataForTheProgramOfTheBuildTree) {
    const std::filesystem::path data = std::filesystem::path(kBuildSourceDir) / "data";
    ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
    EXPECT_EQ(SourceDataDirOf(std::filesystem::path(kBuildProgramDir) / "ostrel"), data.string());
    const ScratchDirectory elsewhere;
    EXPECT_EQ(SourceDataDirOf(elsewhere.path() / "bin" / "ostrel"), "");
    EXPECT_EQ(SourceDataDirOf(std::filesystem::path()), "");
}

}  // namespace
}  // namespace ostrel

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

}  // namespace
}  // namespace ostrel

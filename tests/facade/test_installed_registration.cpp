// Tests of the share directory that the package configuration hands to the library.
#include <gtest/gtest.h>

#include <string>

#include "facade/ostrel.h"

namespace ostrel {
namespace {

// A global of the consumer's, built during static initialization after the header: it must
// already see the registered directory (a global COstrel looks for its data when it is built).
const std::string seenByAGlobal = InstalledDistributionDir();

TEST(InstalledDistributionRegistration, TheDefinedShareDirectoryIsRegisteredBeforeTheGlobals) {
    EXPECT_EQ(seenByAGlobal, OSTREL_SHARE_DIR);
    EXPECT_EQ(InstalledDistributionDir(), OSTREL_SHARE_DIR);
}

}  // namespace
}  // namespace ostrel

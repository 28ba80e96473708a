// Tests of the distribution's default bin structures and line list in lib/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bin_files.h"
#include "data_file.h"
#include "deck_options.h"
#include "deck_test_support.h"
#include "legacy/database_manager.h"

namespace ostrel {
namespace {

using testing::EnvironmentGuard;

class DefaultFile : public ::testing::TestWithParam<const char*> {
  protected:
    // Set before the test body runs, so that a name with kDistributionFile is looked up in the
    // source tree and not in an installed copy.
    EnvironmentGuard m_home{"OSTREL_HOME", std::string(OSTREL_SOURCE_DIR)};
};

// Every default binning covers the default window of the decks.
TEST_P(DefaultFile, BinsCoverTheDefaultWindow) {
    std::vector<double> edges;
    ReadBinFile(GetParam(), edges, kDistributionFile);
    // Stops here on a short list, since front and back below are undefined on an empty vector.
    ASSERT_GE(edges.size(), 10u);
    EXPECT_EQ(edges.front(), 90.0);
    EXPECT_EQ(edges.back(), 3300.0);
}

INSTANTIATE_TEST_SUITE_P(BinFiles, DefaultFile,
                         ::testing::Values(kDefaultGammaBinFile, kDefaultBremBinFile,
                                           kDefaultTallyBinFile));

TEST(DefaultLineList, HoldsDistinctEnergiesInAscendingOrder) {
    EnvironmentGuard home("OSTREL_HOME", std::string(OSTREL_SOURCE_DIR));
    std::vector<double> lines;
    ReadLineList(lines, kDefaultLineFile, kDistributionFile);
    ASSERT_GE(lines.size(), 50u);
    // is_sorted accepts equal neighbours, so adjacent_find is needed as well; together they demand
    // strictly rising energies.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
    EXPECT_GT(lines.front(), 40.0);
    EXPECT_LT(lines.back(), 3300.0);
    // A few lines every user meets, at their ENDF/B-VIII.1 energies.
    for (const double energy :
         {59.5409, 185.715, 661.657, 1001.03, 1173.228, 1332.492, 1460.822, 2614.511}) {
        // The match is exact: a list that rounds 661.657 to 661.66 fails.
        EXPECT_NE(std::find(lines.begin(), lines.end(), energy), lines.end()) << energy;
    }
}

// Each listed energy selects a line of the bundled data (which keeps the evaluation's line
// energies), within the selection width of 0.1 keV.
TEST(DefaultLineList, MatchesLinesOfTheBundledData) {
    const std::filesystem::path data = std::filesystem::path(OSTREL_SOURCE_DIR) / "data";
    // The comparison needs the data directory, so a tree without data/Index skips the test and
    // does not fail it.
    if (!std::filesystem::exists(data / "Index")) {
        GTEST_SKIP() << "no bundled data in " << data;
    }
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, data.string());
    ASSERT_NE(database, nullptr);
    // The set keeps the photon energies of all nuclides and decay modes sorted, as the lower_bound
    // search below requires.
    std::set<double> energies;
    for (auto entry = database->isotopesBegin(); entry != database->isotopesEnd(); ++entry) {
        const CIsotopeData& record = *entry->second;
        for (auto mode = record.decaysBegin(); mode != record.decaysEnd(); ++mode) {
            for (auto photon = mode->beginPhotons(); photon != mode->endPhotons(); ++photon) {
                energies.insert(photon->getEnergy());
            }
        }
    }
    EnvironmentGuard home("OSTREL_HOME", std::string(OSTREL_SOURCE_DIR));
    std::vector<double> lines;
    ReadLineList(lines, kDefaultLineFile, kDistributionFile);
    for (const double energy : lines) {
        // lower_bound gives the smallest energy at or above the lower limit, so if that one lies
        // past the upper limit, no line is inside. For 661.657 keV the limits are 661.557 and
        // 661.757. The end is tested first, because it must not be dereferenced.
        const auto nearest = energies.lower_bound(energy - 0.1);
        EXPECT_TRUE(nearest != energies.end() && *nearest <= energy + 0.1)
            << "no bundled line within 0.1 keV of " << energy << " keV";
    }
}

}  // namespace
}  // namespace ostrel

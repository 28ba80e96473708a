// Data directories whose chains would make a nuclide its own descendant.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_convert.h"

namespace ostrel {
namespace {

// Checks that a data directory whose chains loop back on themselves still gives a database without
// loops, and that such a database can be aged. The first test converts the directory directly,
// searches from each nuclide for a path back to itself, and then checks that the harmless links
// survived. The second obtains its database through CDatabaseManager and runs the decay
// calculation on it.
const std::string kLoopDir = OSTREL_SOURCE_DIR "/tests/bad_input/data/loop";

// Every nuclide reachable from `from` through the decay modes, `from` excluded unless a loop
// leads back to it.
bool isOwnDescendant(const CIsotopeDatabase& database, const CIsotope& start) {
    std::set<CIsotope> seen;
    std::vector<CIsotope> pending;
    // The search is seeded with the daughters and not with the start itself, which would match at
    // once and make every nuclide look like its own descendant.
    const CIsotopeData* record = database.getIsotopeData(start);
    for (auto mode = record->decaysBegin(); mode != record->decaysEnd(); ++mode) {
        pending.push_back(mode->getDaughter());
    }
    while (!pending.empty()) {
        const CIsotope isotope = pending.back();
        pending.pop_back();
        if (isotope == start) {
            return true;
        }
        // A nuclide reached a second time is not expanded again. This saves work where branches
        // meet again, and it ends the walk when a loop further down does not contain the start, as
        // in A to B to C to B.
        if (!seen.insert(isotope).second) {
            continue;
        }
        const CIsotopeData* next = database.getIsotopeData(isotope);
        for (auto mode = next->decaysBegin(); mode != next->decaysEnd(); ++mode) {
            pending.push_back(mode->getDaughter());
        }
    }
    return false;
}

TEST(ChainLoop, ConversionLeavesOutTheLinkThatClosesALoop) {
    const auto database = ConvertLegacy(DatabaseId(0, kLoopDir));
    ASSERT_NE(database, nullptr);
    for (auto it = database->isotopesBegin(); it != database->isotopesEnd(); ++it) {
        EXPECT_FALSE(isOwnDescendant(*database, it->first)) << it->first.toString();
    }
    // The links before the loop stay: Pb-212 -> Bi-212 -> Tl-208, and Co-60 -> Ni-60 after the
    // member that named Co-60 again.
    const CIsotopeData* lead = database->getIsotopeData(CIsotope(82, 212));
    const CIsotopeData* bismuth = database->getIsotopeData(CIsotope(83, 212));
    const CIsotopeData* thallium = database->getIsotopeData(CIsotope(81, 208));
    const CIsotopeData* cobalt = database->getIsotopeData(CIsotope(27, 60));
    // The assertion stops the test here if a record is missing, before the pointers are used
    // below.
    ASSERT_TRUE(lead && bismuth && thallium && cobalt);
    EXPECT_EQ(lead->getNDecayModes(), 1);
    EXPECT_EQ(bismuth->getNDecayModes(), 1);
    EXPECT_EQ(thallium->getNDecayModes(), 0);
    ASSERT_EQ(cobalt->getNDecayModes(), 1);
    EXPECT_EQ(cobalt->decaysBegin()->getDaughter(), CIsotope(28, 60));
}

TEST(ChainLoop, AgingADatabaseBuiltFromALoopingChainEnds) {
    const CIsotopeDatabase* database = CDatabaseManager::getIsotopeDatabase(0, kLoopDir);
    ASSERT_NE(database, nullptr);
    CDecayComputer decay;
    decay.initialize(database);
    decay.addInputItem(CIsotope(82, 212), 0.5);
    decay.addInputItem(CIsotope(27, 60), 0.5);
    decay.normalizeInputUnits();
    const CIsotopeMixture& aged = decay.ageMixture(1.0);
    double total = 0.0;
    for (const auto& entry : aged) {
        EXPECT_TRUE(std::isfinite(entry.second)) << entry.first.toString();
        total += entry.second;
    }
    // The inputs are 0.5 + 0.5 = 1. Decay only moves amounts from parent to daughter, so the sum
    // must stay 1 within rounding; a link followed twice or dropped during aging would shift it.
    EXPECT_NEAR(total, 1.0, 1e-9);
}

}  // namespace
}  // namespace ostrel

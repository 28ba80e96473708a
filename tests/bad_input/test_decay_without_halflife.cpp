// A nuclide that decays although its data give it no half-life (0 s): the conversion keeps
// such records (the last half-life written in the chain walk stands, and a head whose own
// chains have one member keeps 0), so aging must cope with them.
#include <gtest/gtest.h>

#include <cmath>

#include "decay/decay_computer.h"
#include "nuclide/database_builder.h"
#include "nuclide/isotope_database.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

// Cs-134 (half-life 0, decaying to Ba-134) and the stable Ba-134.
void buildDatabase(CIsotopeDatabase& database) {
    const CIsotope caesium(55, 134);
    const CIsotope barium(56, 134);
    CIsotopeData& parent = *database.accessIsotopeData(caesium);
    CDatabaseBuilder::setIsotope(parent, caesium);
    CDatabaseBuilder::setAtomicMass(parent, 133.9);
    CDatabaseBuilder::addDecayMode(parent, barium, 1.0);
    CIsotopeData& daughter = *database.accessIsotopeData(barium);
    CDatabaseBuilder::setIsotope(daughter, barium);
    CDatabaseBuilder::setAtomicMass(daughter, 133.9);
}

// Found by the conversion fuzz target: the exponential of a NaN rate difference was converted
// to an integer (undefined behaviour) and the amounts came out infinite.
TEST(DecayWithoutHalfLife, AgingGivesFiniteAmountsOrRefuses) {
    CIsotopeDatabase database;
    buildDatabase(database);
    CDecayComputer decay;
    decay.initialize(&database);
    decay.addInputItem(CIsotope(55, 134), 1.0);
    decay.normalizeInputUnits();
    try {
        const CIsotopeMixture& aged = decay.ageMixture(1.0);
        for (const auto& entry : aged) {
            EXPECT_TRUE(std::isfinite(entry.second) && entry.second >= 0.0)
                << entry.first.toString() << ": " << entry.second;
        }
    } catch (const COstrelException& error) {
        EXPECT_STREQ(error.what(), NoHalfLifeReason(CIsotope(55, 134)).c_str());
    }
}

}  // namespace
}  // namespace ostrel

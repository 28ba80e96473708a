// Tests of CIsotopeMixture: the amount-weighted atomic mass and database binding.
#include <gtest/gtest.h>

#include "nuclide/database_builder.h"
#include "nuclide/isotope_mixture.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

// Checks that a mixture's average mass is the sum of amount times atomic mass, and how a mixture
// is tied to its database. The fixture gives two nuclides simple masses, and each test binds its
// own mixtures to that database by pointer. The database is a fixture member, so it outlives the
// mixtures local to a test body.
class MixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        CDatabaseBuilder::setAtomicMass(*m_database.accessIsotopeData(m_light), 2.0);
        CDatabaseBuilder::setAtomicMass(*m_database.accessIsotopeData(m_heavy), 6.0);
    }
    CIsotopeDatabase m_database;
    CIsotope m_light{1, 2};
    CIsotope m_heavy{3, 6};
};

TEST_F(MixtureTest, WeightedSumWithoutDivision) {
    CIsotopeMixture mixture;
    mixture.setDatabase(&m_database);
    // Empty but bound gives 0.0, whereas the unbound mixture in the next test throws even though
    // it is empty too.
    EXPECT_EQ(mixture.computeAverageMass(), 0.0);
    mixture[m_light] = 0.25;
    mixture[m_heavy] = 0.75;
    // 0.25 * 2.0 + 0.75 * 6.0 = 5.0.
    EXPECT_DOUBLE_EQ(mixture.computeAverageMass(), 5.0);
    mixture[m_light] = 1.0;
    mixture[m_heavy] = 1.0;
    // 2.0 + 6.0 = 8.0; dividing by the total amount of 2.0 would give 4.0.
    EXPECT_DOUBLE_EQ(mixture.computeAverageMass(), 8.0);
}

TEST_F(MixtureTest, ThrowsWithoutDatabaseOrRecord) {
    CIsotopeMixture unbound;
    EXPECT_THROW(unbound.computeAverageMass(), COstrelException);
    CIsotopeMixture mixture;
    mixture.setDatabase(&m_database);
    mixture[m_light] = 1.0;
    mixture[CIsotope(92, 238)];  // subscript inserts 0.0, which still needs a record
    EXPECT_EQ(mixture.at(CIsotope(92, 238)), 0.0);
    EXPECT_THROW(mixture.computeAverageMass(), COstrelException);
}

TEST_F(MixtureTest, CopiesShareTheDatabaseNotTheAmounts) {
    CIsotopeMixture mixture;
    mixture.setDatabase(&m_database);
    mixture[m_light] = 1.0;
    CIsotopeMixture copy(mixture);
    EXPECT_EQ(copy.getDatabase(), &m_database);
    copy[m_light] = 0.5;
    EXPECT_EQ(mixture[m_light], 1.0);
    CIsotopeMixture assigned;
    assigned = mixture;
    EXPECT_EQ(assigned.getDatabase(), &m_database);
    // Assigned to itself through another name, as a caller's alias would.
    const CIsotopeMixture& same = assigned;
    // An assignment that cleared its target before copying would lose the single entry here.
    assigned = same;
    EXPECT_EQ(assigned.size(), 1u);
}

}  // namespace
}  // namespace ostrel

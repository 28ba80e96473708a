// Tests of CBatemanSolution and Exp.
#include <gtest/gtest.h>

#include <cmath>

#include "decay/bateman_solution.h"
#include "decay_test_support.h"
#include "nuclide/emission_constants.h"

namespace ostrel {
namespace {

using testing::Iso;

// Treats the solution first as a store and then as a function of time. Contributions go into a map
// keyed by nuclide and chain parents into a set, and eval turns the stored rates and coefficients
// into a sum of exponentials. Rates are per second but eval takes years, so expected values
// convert with kSecondsPerYear.
TEST(BatemanSolution, StartsEmpty) {
    const CBatemanSolution solution;
    EXPECT_FALSE(solution.getIsotope().isValid());
    EXPECT_TRUE(solution.getChainParents().empty());
    EXPECT_TRUE(solution.getContributions().empty());
    EXPECT_EQ(solution.eval(3.0), 0.0);
}

TEST(BatemanSolution, ContributionsOfOneMemberAddUp) {
    CBatemanSolution solution;
    solution.setIsotope(Iso("Rn222"));
    solution.addContribution({Iso("Ra226"), 1.37e-11, 0.25});
    // Same nuclide as the call before, so the coefficients merge under one key: 0.25 + 0.5 = 0.75,
    // and three calls leave two entries.
    solution.addContribution({Iso("Ra226"), 1.37e-11, 0.5});
    solution.addContribution({Iso("Rn222"), 2.1e-6, -0.75});
    EXPECT_EQ(solution.getIsotope(), Iso("Rn222"));
    ASSERT_EQ(solution.getContributions().size(), 2u);
    const SContribution& radium = solution.getContributions().at(Iso("Ra226"));
    EXPECT_EQ(radium.m_isotope, Iso("Ra226"));
    EXPECT_EQ(radium.m_decayRate, 1.37e-11);
    EXPECT_EQ(radium.m_coefficient, 0.75);
}

TEST(BatemanSolution, ChainParentsHaveNoDuplicates) {
    CBatemanSolution solution;
    solution.addChainParent(Iso("U238"));
    solution.addChainParent(Iso("U234"));
    solution.addChainParent(Iso("U238"));
    EXPECT_EQ(solution.getChainParents(), (std::set<CIsotope>{Iso("U234"), Iso("U238")}));
}

TEST(BatemanSolution, EvalSumsTheExponentialsInYears) {
    CBatemanSolution solution;
    const double l1 = 1e-9;
    const double l2 = 0.0;
    solution.addContribution({Iso("Cs137"), l1, -2.0});
    solution.addContribution({Iso("Ba137"), l2, 2.0});
    // The zero rate makes the second term a constant 2.0, so the sum is 0 at age 0, grows with age
    // and turns negative at -4 years.
    for (const double years : {0.0, 1.0, 30.0, -4.0}) {
        EXPECT_DOUBLE_EQ(solution.eval(years), 2.0 - 2.0 * std::exp(-l1 * years * kSecondsPerYear));
    }
}

TEST(BatemanSolution, ExpIsTheExponential) {
    // Near -745 the exponential is a subnormal number, so a result flushed to zero would fail the
    // exact comparison.
    for (const double x : {0.0, 1.0, -745.0, 20.5}) {
        EXPECT_EQ(Exp(x), std::exp(x));
    }
}

}  // namespace
}  // namespace ostrel

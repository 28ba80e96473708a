// Tests of mixture aging: amounts, Bateman solutions, failures, equal rates and negative ages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "decay_test_support.h"
#include "endf_chains.h"
#include "nuclide/ostrel_exception.h"
#include "reference_aging.h"

namespace ostrel {
namespace {

using testing::AddNuclide;
using testing::Iso;
using testing::Rate;

constexpr double kYear = CDecayComputer::m_secs_per_year;

// Relative difference, for amounts that must keep all their digits.
double Relative(double value, double expected) {
    return std::fabs(value - expected) / std::fabs(expected);
}

class Aging : public ::testing::Test {
  protected:
    void SetUp() override { computer.initialize(&database); }

    double aged(const char* name) const { return computer.getAgedMixture().at(Iso(name)); }

    CIsotopeDatabase database;
    CDecayComputer computer;
};

TEST_F(Aging, StableNuclideKeepsItsAmount) {
    AddNuclide(database, "Pb208", 0.0);
    computer.addInputItem(Iso("Pb208"), 0.4);
    for (const double years : {0.0, 1e-6, 1e9, -5.0}) {
        computer.ageMixture(years);
        EXPECT_EQ(aged("Pb208"), 0.4) << years;
        const CBatemanSolution* solution = computer.getSolution(Iso("Pb208"));
        ASSERT_NE(solution, nullptr);
        ASSERT_EQ(solution->getContributions().size(), 1u);
        const SContribution& term = solution->getContributions().at(Iso("Pb208"));
        EXPECT_EQ(term.m_decayRate, 0.0);
        EXPECT_EQ(term.m_coefficient, 0.4);
        EXPECT_EQ(solution->getChainParents(), std::set<CIsotope>{Iso("Pb208")});
    }
}

// One radioactive nuclide over a stable daughter, at ages where the daughter holds from 1e-17
// of the input to almost all of it: both amounts to full relative accuracy.
class SingleDecay : public Aging, public ::testing::WithParamInterface<double> {};

TEST_P(SingleDecay, ParentAndDaughterExact) {
    const double halflife = 1.6634e8;  // Co-60
    AddNuclide(database, "Co60", halflife, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 0.5);
    const double years = GetParam();
    computer.ageMixture(years);
    const double x = -Rate(halflife) * years * kYear;
    EXPECT_LT(Relative(aged("Co60"), 0.5 * std::exp(x)), 1e-14);
    EXPECT_LT(Relative(aged("Ni60"), -0.5 * std::expm1(x)), 1e-13);
    EXPECT_EQ(computer.getAge(), years * kYear);
}

INSTANTIATE_TEST_SUITE_P(Ages, SingleDecay, ::testing::Values(1e-9, 1e-6, 1.0, 5.27, 100.0));

TEST_F(Aging, AgeZeroKeepsInputsAndListsDescendantsEmpty) {
    AddNuclide(database, "Ra226", 5.049e10, {{"Rn222", 1.0}});
    AddNuclide(database, "Rn222", 3.3035e5, {{"Po218", 1.0}});
    computer.addInputItem(Iso("Ra226"), 1.0);
    computer.ageMixture(0.0);
    EXPECT_EQ(aged("Ra226"), 1.0);
    EXPECT_EQ(aged("Rn222"), 0.0);
    EXPECT_EQ(aged("Po218"), 0.0);
    EXPECT_EQ(computer.getAgedMixture().size(), 3u);
}

TEST_F(Aging, BranchingSharesTheDecays) {
    AddNuclide(database, "Cu64", 45721.0, {{"Ni64", 0.6}, {"Zn64", 0.4}});
    computer.addInputItem(Iso("Cu64"), 2.0);
    computer.ageMixture(1.0);
    EXPECT_DOUBLE_EQ(aged("Ni64"), 1.2);
    EXPECT_DOUBLE_EQ(aged("Zn64"), 0.8);
    EXPECT_LT(Relative(aged("Cu64"), 2.0 * std::exp2(-1.0 * kYear / 45721.0)), 1e-12);
}

TEST_F(Aging, SingleModePassesOnItsRecordedShare) {
    // Cf-254 fissions in 99.69 % of its decays; only its alpha decays reach Cm-250.
    AddNuclide(database, "Cf254", 5.227e6, {{"Cm250", 0.0031}});
    computer.addInputItem(Iso("Cf254"), 1.0);
    computer.ageMixture(10.0);
    EXPECT_NEAR(aged("Cm250"), 0.0031, 1e-15);
    // A share that is missing (0) or not below 1 passes every decay on.
    AddNuclide(database, "Pu242", 1.17868e13, {{"U238", 0.0}});
    AddNuclide(database, "Th234", 2.08224e6, {{"Pa234m", 1.0}});
    computer.clear();
    computer.addInputItem(Iso("Pu242"), 1.0);
    computer.addInputItem(Iso("Th234"), 1.0);
    computer.ageMixture(1e9);
    EXPECT_DOUBLE_EQ(aged("U238") + aged("Pu242"), 1.0);
    EXPECT_DOUBLE_EQ(aged("Pa234m"), 1.0);
}

TEST_F(Aging, DescendantInTheInputAddsUp) {
    const double parent = 2.4e4;
    const double daughter = 3.6e3;
    AddNuclide(database, "Pa234", parent, {{"U234", 1.0}});
    AddNuclide(database, "Pa234m", daughter, {{"Pa234", 1.0}});
    AddNuclide(database, "U234", 0.0);
    computer.addInputItem(Iso("Pa234m"), 0.3);
    computer.addInputItem(Iso("Pa234"), 0.7);
    const double t = 1000.0;
    computer.ageMixture(t / kYear);
    const double l1 = Rate(daughter);
    const double l2 = Rate(parent);
    const double fed = 0.3 * l1 / (l2 - l1) * (std::exp(-l1 * t) - std::exp(-l2 * t));
    EXPECT_LT(Relative(aged("Pa234"), 0.7 * std::exp(-l2 * t) + fed), 1e-13);
    const CBatemanSolution* solution = computer.getSolution(Iso("Pa234"));
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->getChainParents(), (std::set<CIsotope>{Iso("Pa234"), Iso("Pa234m")}));
    EXPECT_EQ(computer.getSolution(Iso("U234"))->getChainParents().size(), 2u);
}

TEST_F(Aging, EvalAtTheAgedAgeGivesTheAgedAmount) {
    testing::AddEndfChains(database);
    computer.addInputItem(Iso("Th232"), 1.0);
    const double years = 30.0;
    computer.ageMixture(years);
    // (Pb-208, still a billionth of the input, is where the sum of exponentials cancels.)
    for (const char* name : {"Th232", "Ra228", "Ac228", "Th228", "Ra224", "Pb212", "Tl208"}) {
        EXPECT_LT(Relative(computer.getSolution(Iso(name))->eval(years), aged(name)), 1e-9) << name;
    }
}

TEST_F(Aging, ContributionsAreTheBatemanCoefficients) {
    const double h1 = 1000.0;
    const double h2 = 100.0;
    AddNuclide(database, "Mo99", h1, {{"Tc99m", 0.9}, {"Tc99", 0.1}});
    AddNuclide(database, "Tc99m", h2, {{"Tc99", 1.0}});
    computer.addInputItem(Iso("Mo99"), 2.0);
    computer.ageMixture(1e-5);
    const double l1 = Rate(h1);
    const double l2 = Rate(h2);
    const CBatemanSolution::ContributionMap& terms =
        computer.getSolution(Iso("Tc99m"))->getContributions();
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_DOUBLE_EQ(terms.at(Iso("Mo99")).m_coefficient, 2.0 * 0.9 * l1 / (l2 - l1));
    EXPECT_DOUBLE_EQ(terms.at(Iso("Tc99m")).m_coefficient, 2.0 * 0.9 * l1 / (l1 - l2));
    EXPECT_EQ(terms.at(Iso("Tc99m")).m_decayRate, l2);
    // Tc-99 is reached by two paths; the Mo-99 terms of both add up, and the stable term
    // carries everything that ends there.
    const CBatemanSolution::ContributionMap& stable =
        computer.getSolution(Iso("Tc99"))->getContributions();
    EXPECT_DOUBLE_EQ(stable.at(Iso("Tc99")).m_coefficient, 2.0);
    EXPECT_DOUBLE_EQ(stable.at(Iso("Mo99")).m_coefficient, -2.0 * 0.1 - 2.0 * 0.9 * l2 / (l2 - l1));
}

TEST_F(Aging, AMissingRecordIsRefusedNamingItAndKeepsTheAge) {
    AddNuclide(database, "Co60", 1.6634e8, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 1.0);
    computer.ageMixture(2.0);
    AddNuclide(database, "Sr90", 9.1e8);
    CDatabaseBuilder::addDecayMode(*database.accessIsotopeData(Iso("Sr90")), Iso("Y90"), 1.0);
    computer.addInputItem(Iso("Sr90"), 1.0);
    try {
        computer.ageMixture(7.0);
        FAIL() << "no exception";
    } catch (const COstrelException& error) {
        EXPECT_STREQ(error.what(),
                     "no data for Y-90, which Sr-90 decays into, in the loaded library");
    }
    EXPECT_EQ(computer.getAge(), 2.0 * kYear);
}

// A record with decay modes but half-life 0 (which the conversion of a legacy data directory
// can leave behind) has no decay rate: aging refuses it like a nuclide without a record.
TEST_F(Aging, DecayWithoutHalflifeIsRefusedNamingIt) {
    AddNuclide(database, "Cs134", 0.0, {{"Ba134", 1.0}});
    computer.addInputItem(Iso("Cs134"), 1.0);
    try {
        computer.ageMixture(1.0);
        FAIL() << "no exception";
    } catch (const COstrelException& error) {
        EXPECT_STREQ(error.what(),
                     "Cs-134 decays, but its data give it no half-life (0, or not "
                     "a positive finite number)");
    }
    EXPECT_EQ(computer.computeDecayChains(Iso("Cs134")).size(), 1u);
}

TEST_F(Aging, NoDatabaseChangesNothing) {
    AddNuclide(database, "Co60", 1.6634e8, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 1.0);
    computer.ageMixture(2.0);
    CDecayComputer unbound = computer;
    unbound.initialize(nullptr);
    EXPECT_THROW(unbound.ageMixture(3.0), COstrelException);
    EXPECT_TRUE(unbound.getAgedMixture().empty());
    EXPECT_EQ(unbound.getAge(), 0.0);
}

// 1 - (1 + x) e^(-x), by its Taylor series where the closed form cancels.
double OneMinusOnePlusXTimesExp(double x) {
    if (x > 0.1) {
        return 1.0 - (1.0 + x) * std::exp(-x);
    }
    double sum = 0.0;
    double power = x;
    for (int n = 2; n < 30; ++n) {
        power *= -x / n;  // (-1)^(n+1) x^n / n!
        sum -= (n - 1) * power;
    }
    return sum;
}

// Two members with exactly equal rates: N2 = a lambda t e^(-lambda t), and the stable end
// a (1 - (1 + lambda t) e^(-lambda t)); the message comes back once, nothing is printed, the
// amounts stay exact.
class EqualRates : public Aging, public ::testing::WithParamInterface<double> {};

TEST_P(EqualRates, AnalyticSolution) {
    const double halflife = 3600.0;
    AddNuclide(database, "Sn125", halflife, {{"Sb125", 1.0}});
    AddNuclide(database, "Sb125", halflife, {{"Te125", 1.0}});
    computer.addInputItem(Iso("Sn125"), 0.8);
    const double lt = GetParam();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    computer.ageMixture(lt / Rate(halflife) / kYear);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(computer.getDiagnostics().count("Error, halflives equal"), 1u);
    const double lambdaT = Rate(halflife) * computer.getAge();
    EXPECT_LT(Relative(aged("Sb125"), 0.8 * lambdaT * std::exp(-lambdaT)), 1e-12);
    const double stable = 0.8 * OneMinusOnePlusXTimesExp(lambdaT);
    EXPECT_LT(Relative(aged("Te125"), stable), 1e-12);
    // The solutions stay finite and right at age 0.
    for (const char* name : {"Sn125", "Sb125", "Te125"}) {
        const CBatemanSolution* solution = computer.getSolution(Iso(name));
        EXPECT_TRUE(std::isfinite(solution->eval(computer.getAge() / kYear))) << name;
        EXPECT_NEAR(solution->eval(0.0), name == std::string("Sn125") ? 0.8 : 0.0, 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(LambdaT, EqualRates, ::testing::Values(1e-8, 1e-3, 0.5, 1.0, 30.0));

// Three members with one rate: the amounts are those of a Poisson process, N_k = a x^k / k! e^-x
// with x = lambda t, and the stable end a (1 - e^-x (1 + x + x^2 / 2)); they need terms t^2
// e^(-lambda t). The message counts once for every earlier member of a path that has the rate
// of its last: once for Sb-125, twice for Te-125.
class ThreeEqualRates : public Aging, public ::testing::WithParamInterface<double> {};

TEST_P(ThreeEqualRates, PoissonAmounts) {
    const double halflife = 3600.0;
    AddNuclide(database, "Sn125", halflife, {{"Sb125", 1.0}});
    AddNuclide(database, "Sb125", halflife, {{"Te125", 1.0}});
    AddNuclide(database, "Te125", halflife, {{"I125", 1.0}});
    computer.addInputItem(Iso("Sn125"), 0.5);
    const double x = GetParam();
    ::testing::internal::CaptureStdout();
    computer.ageMixture(x / Rate(halflife) / kYear);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(computer.getDiagnostics().count("Error, halflives equal"), 3u);
    const double lambdaT = Rate(halflife) * computer.getAge();
    EXPECT_LT(Relative(aged("Sb125"), 0.5 * lambdaT * std::exp(-lambdaT)), 1e-10);
    EXPECT_LT(Relative(aged("Te125"), 0.5 * lambdaT * lambdaT / 2.0 * std::exp(-lambdaT)), 1e-10);
    // 1 - e^-x (1 + x + x^2/2) = e^-x sum_{k>=3} x^k / k!, summed without cancellation.
    double tail = 0.0;
    double power = lambdaT * lambdaT * lambdaT / 6.0;
    for (int k = 3; k < 400 && power > 1e-40 * tail; ++k) {
        tail += power;
        power *= lambdaT / (k + 1);
    }
    EXPECT_LT(Relative(aged("I125"), 0.5 * std::exp(-lambdaT) * tail), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(LambdaT, ThreeEqualRates, ::testing::Values(1e-6, 0.01, 1.0, 20.0));

// Decay modes that lead back to where they started have no order to age them in: refused, and
// nothing is aged, rather than walked forever.
TEST_F(Aging, DecayModesInALoopAreRefused) {
    AddNuclide(database, "Co60", 1.6634e8, {{"Ni60", 1.0}});
    AddNuclide(database, "Ni60", 1e9, {{"Co60", 1.0}});
    computer.addInputItem(Iso("Co60"), 1.0);
    try {
        computer.ageMixture(1.0);
        ADD_FAILURE() << "no exception";
    } catch (const COstrelException& error) {
        EXPECT_STREQ(error.what(),
                     "the decay modes of Co-60 lead back to it: a loop has no order to age in");
    }
    EXPECT_TRUE(computer.getAgedMixture().empty());
    EXPECT_EQ(computer.getSolution(Iso("Co60")), nullptr);
}

TEST_F(Aging, NearlyEqualRatesApproachTheEqualLimit) {
    const double halflife = 3600.0;
    AddNuclide(database, "Sn125", halflife, {{"Sb125", 1.0}});
    AddNuclide(database, "Sb125", halflife * (1.0 + 1e-13), {{"Te125", 1.0}});
    computer.addInputItem(Iso("Sn125"), 1.0);
    computer.ageMixture(2.0 * halflife / kYear);
    const double lambdaT = Rate(halflife) * computer.getAge();
    EXPECT_LT(Relative(aged("Sb125"), lambdaT * std::exp(-lambdaT)), 1e-11);
}

TEST_F(Aging, BackInTimeUndoesForwardAging) {
    // Pu-241 over Am-241 over Np-237 (taken as stable here), aged 10 years and back.
    AddNuclide(database, "Pu241", 4.509581e8, {{"Am241", 1.0}});
    AddNuclide(database, "Am241", 1.365180e10, {{"Np237", 1.0}});
    computer.addInputItem(Iso("Pu241"), 1.0);
    const double years = 10.0;
    const CIsotopeMixture forward = computer.ageMixture(years);
    computer.clear();
    for (const auto& entry : forward) {
        computer.addInputItem(entry.first, entry.second);
    }
    computer.ageMixture(-years);
    EXPECT_LT(Relative(aged("Pu241"), 1.0), 1e-14);
    // The daughters, fed and then taken back, cancel to rounding; a negative residue is cut
    // to 0. (Cut per path, as the textbook step does, Am-241 would keep its own amount.)
    for (const char* name : {"Am241", "Np237"}) {
        EXPECT_LT(aged(name), 1e-16) << name;
        EXPECT_GE(aged(name), 0.0) << name;
    }
}

TEST_F(Aging, BackInTimeSingleNuclideGrows) {
    const double halflife = 1e6;
    AddNuclide(database, "Co60", halflife, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 0.5);
    computer.ageMixture(-1.0);
    EXPECT_LT(Relative(aged("Co60"), 0.5 * std::exp(Rate(halflife) * kYear)), 1e-13);
    // The daughter's path amount is negative: no past state of Co-60 alone decays into it.
    EXPECT_EQ(aged("Ni60"), 0.0);
}

// The textbook sum, kept as the reference of the benchmark, loses small amounts entirely:
// Pb-206 a millionth of a year below U-238 is about 1e-89 (two-sided bound from the Gamma
// sojourn argument), the plain sum gives tens of orders of magnitude more.
TEST_F(Aging, PlainSumReferenceShowsTheCancellation) {
    testing::AddEndfChains(database);
    computer.addInputItem(Iso("U238"), 1.0);
    computer.ageMixture(1e-6);
    const double exact = aged("Pb206");
    EXPECT_GT(exact, 1e-95);
    EXPECT_LT(exact, 1e-85);
    const SPlainAging plain = PlainSumAging(database, computer.getInputMixture(), 1e-6);
    EXPECT_GT(plain.m_aged.at(Iso("Pb206")), 1e-40);
    computer.ageMixture(1e-6);
    EXPECT_EQ(aged("Pb206"), exact);
}

// What aging keeps from one age to the next belongs to the input: further ages of the same
// mixture give what a new computer gives, and a changed input or database is walked anew.
class AgingAgain : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::AddEndfChains(database);
        computer.initialize(&database);
    }

    static void Fill(CDecayComputer& target, const std::vector<const char*>& names) {
        for (const char* name : names) {
            target.addInputItem(Iso(name), 1.0 / static_cast<double>(names.size()));
        }
    }

    // The aged mixture and solutions of a new computer on the same database and input.
    void ExpectSameAsNew(const std::vector<const char*>& names, double years) {
        CDecayComputer fresh;
        fresh.initialize(&database);
        Fill(fresh, names);
        const CIsotopeMixture& expected = fresh.ageMixture(years);
        const CIsotopeMixture& aged = computer.getAgedMixture();
        ASSERT_EQ(aged.size(), expected.size()) << years;
        for (const auto& [isotope, amount] : expected) {
            ASSERT_EQ(aged.count(isotope), 1u) << isotope.toString();
            if (std::isfinite(amount)) {
                EXPECT_NEAR(aged.at(isotope), amount, 1e-13 * amount) << isotope.toString();
            } else {
                EXPECT_EQ(aged.at(isotope), amount) << isotope.toString();  // far back in time
            }
            const CBatemanSolution* solution = computer.getSolution(isotope);
            ASSERT_NE(solution, nullptr) << isotope.toString();
            EXPECT_EQ(solution->getChainParents(), fresh.getSolution(isotope)->getChainParents());
            EXPECT_EQ(solution->getContributions().size(),
                      fresh.getSolution(isotope)->getContributions().size());
        }
    }

    CIsotopeDatabase database;
    CDecayComputer computer;
};

TEST_F(AgingAgain, FurtherAgesMatchANewComputer) {
    const std::vector<const char*> names = {"U238", "Th232", "Np237", "Cs137"};
    Fill(computer, names);
    for (const double years : {10.0, 1e-6, 1e9, 10.0, 3.5, -1.0}) {
        computer.ageMixture(years);
        ExpectSameAsNew(names, years);
    }
}

TEST_F(AgingAgain, ChangedInputIsWalkedAnew) {
    Fill(computer, {"Cs137"});
    computer.ageMixture(10.0);
    EXPECT_EQ(computer.getAgedMixture().count(Iso("Pb206")), 0u);
    Fill(computer, {"Cs137", "U238"});  // adds U-238, sets Cs-137 to half
    computer.ageMixture(10.0);
    ExpectSameAsNew({"Cs137", "U238"}, 10.0);
    computer.clear();
    Fill(computer, {"Th232"});
    computer.ageMixture(10.0);
    ExpectSameAsNew({"Th232"}, 10.0);
    EXPECT_EQ(computer.getSolution(Iso("Cs137")), nullptr);
    EXPECT_EQ(computer.getAgedMixture().count(Iso("U238")), 0u);
}

// The plan compares the input with the one it was built for: shares converted in place (mass
// to atom fractions, which changes no nuclide) are walked anew.
TEST_F(AgingAgain, InputConvertedInPlaceIsWalkedAnew) {
    Fill(computer, {"Cs137", "U238"});
    const CIsotopeMixture atomShares = computer.ageMixture(10.0);
    computer.setInputUnits(CDecayComputer::MASS_FRACTIONS);
    computer.normalizeInputUnits();
    ASSERT_NE(computer.getInputMixture().at(Iso("U238")), 0.5);
    const CIsotopeMixture& aged = computer.ageMixture(10.0);
    CDecayComputer fresh;
    fresh.initialize(&database);
    for (const auto& [isotope, share] : computer.getInputMixture()) {
        fresh.addInputItem(isotope, share);
    }
    EXPECT_EQ(aged, fresh.ageMixture(10.0));
    EXPECT_NE(aged.at(Iso("U238")), atomShares.at(Iso("U238")));
}

TEST_F(AgingAgain, NewDatabaseIsWalkedAnew) {
    Fill(computer, {"Cs137"});
    computer.ageMixture(10.0);
    CIsotopeDatabase other;
    AddNuclide(other, "Cs137", 10.0 * kYear, {{"Ba137", 1.0}});
    AddNuclide(other, "Ba137", 0.0);
    computer.initialize(&other);
    computer.ageMixture(10.0);
    EXPECT_NEAR(computer.getAgedMixture().at(Iso("Cs137")), 0.5, 1e-15);
}

// The message of exactly equal rates comes with every aging, as each aging meets the path; a
// mixture without equal rates ages with none, and the plain reference sum counts them alike.
TEST_F(Aging, EqualRatesAreReportedAtEveryAging) {
    AddNuclide(database, "Sn125", 3600.0, {{"Sb125", 1.0}});
    AddNuclide(database, "Sb125", 3600.0, {{"Te125", 1.0}});
    computer.addInputItem(Iso("Sn125"), 1.0);
    for (const double years : {1e-4, 2e-4, 2e-4}) {
        ::testing::internal::CaptureStdout();
        computer.ageMixture(years);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << years;
        ASSERT_EQ(computer.getDiagnostics().entries().size(), 1u) << years;
        const SDiagnostic& note = computer.getDiagnostics().entries().front();
        EXPECT_EQ(note.m_message, "Error, halflives equal");
        EXPECT_EQ(note.m_topic, EDiagnosticTopic::AGING);
        EXPECT_EQ(note.m_count, 1u);
    }
    const SPlainAging plain = PlainSumAging(database, computer.getInputMixture(), 1e-4);
    EXPECT_EQ(plain.m_diagnostics.count("Error, halflives equal"), 1u);
    computer.clear();
    AddNuclide(database, "Co60", 1.6634e8, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 1.0);
    computer.ageMixture(1.0);
    EXPECT_TRUE(computer.getDiagnostics().empty());
}

}  // namespace
}  // namespace ostrel

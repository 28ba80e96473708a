// Tests of ChainAmount against closed forms that hold without cancellation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decay/chain_amount.h"
#include "reference_aging.h"

namespace ostrel {
namespace {

struct SChainCase {
    std::string m_name;
    std::vector<double> m_rates;
    std::vector<double> m_branches;
    double m_time;
    double m_expected;
};

std::ostream& operator<<(std::ostream& stream, const SChainCase& chainCase) {
    return stream << chainCase.m_name;
}

// n equal rates: (lambda t)^(n-1) / (n-1)! e^(-lambda t).
double EqualRates(int n, double lambdaT) {
    double value = std::exp(-lambdaT);
    for (int k = 1; k < n; ++k) {
        value *= lambdaT / k;
    }
    return value;
}

// Two members, distinct rates, written without cancellation:
// l1 / (l2 - l1) (e^(-l1 t) - e^(-l2 t)) = l1 t e^(-l1 t) (1 - e^(-(l2 - l1) t)) / ((l2 - l1) t).
double TwoMembers(double l1, double l2, double t) {
    const double d = (l2 - l1) * t;
    return l1 * t * std::exp(-l1 * t) * (-std::expm1(-d) / d);
}

std::vector<SChainCase> Cases() {
    return {
        {"OneMember", {2e-3}, {}, 100.0, std::exp(-0.2)},
        {"OneMemberBackInTime", {2e-3}, {}, -100.0, std::exp(0.2)},
        {"StableEndTinyAge", {1e-20, 0.0}, {1.0}, 1.0, -std::expm1(-1e-20)},
        {"TwoDistinct", {1e-3, 3e-3}, {1.0}, 700.0, TwoMembers(1e-3, 3e-3, 700.0)},
        {"TwoNearlyEqual",
         {1e-3, 1e-3 * (1 + 1e-9)},
         {1.0},
         2000.0,
         TwoMembers(1e-3, 1e-3 * (1 + 1e-9), 2000.0)},
        {"TwoEqual", {1e-3, 1e-3}, {1.0}, 2000.0, EqualRates(2, 2.0)},
        {"FiveEqualYoung", {1.0, 1.0, 1.0, 1.0, 1.0}, {1, 1, 1, 1}, 1e-6, EqualRates(5, 1e-6)},
        {"TwentyEqualOld", std::vector<double>(20, 1.0), std::vector<double>(19, 1.0), 25.0,
         EqualRates(20, 25.0)},
        {"ThreeEqualBackInTime", {1.0, 1.0, 1.0}, {1, 1}, -2.0, EqualRates(3, -2.0)},
        {"Branching", {1e-3, 1e-3}, {0.25}, 2000.0, 0.25 * EqualRates(2, 2.0)},
        {"BlockedBranch", {1e-3, 1e-2, 0.0}, {0.0, 1.0}, 1e4, 0.0},
        {"StiffEquilibrium", {1e-18, 1e3}, {1.0}, 1e9, TwoMembers(1e-18, 1e3, 1e9)},
        {"ZeroAge", {1e-3, 1e-2}, {1.0}, 0.0, 0.0},
    };
}

class ChainAmountCases : public ::testing::TestWithParam<SChainCase> {};

TEST_P(ChainAmountCases, MatchesClosedForm) {
    const SChainCase& chainCase = GetParam();
    const double amount = ChainAmount(chainCase.m_rates, chainCase.m_branches, chainCase.m_time);
    if (chainCase.m_expected == 0.0) {
        EXPECT_EQ(amount, 0.0);
    } else {
        EXPECT_NEAR(amount / chainCase.m_expected, 1.0, 1e-13);
    }
}

INSTANTIATE_TEST_SUITE_P(Closed, ChainAmountCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.m_name; });

// A stiff chain in secular equilibrium: slow head, fast members, stable end. Each fast member
// holds lambda_head / lambda_member of the head; the stable end holds lambda_head t.
TEST(ChainAmount, StiffChainInEquilibrium) {
    const std::vector<double> rates = {1e-17, 1e5, 3e2, 7e8, 0.0};
    const std::vector<double> branches(4, 1.0);
    const double t = 1e6;
    for (std::size_t n = 2; n < rates.size(); ++n) {
        const std::vector<double> path(rates.begin(), rates.begin() + n);
        EXPECT_NEAR(ChainAmount(path, branches, t) / (rates[0] / rates[n - 1]), 1.0, 1e-9) << n;
    }
    // 1e-11 of the head has decayed; all but a few 1e-5 of it passed through the fast ones.
    const double stable = ChainAmount(rates, branches, t);
    EXPECT_NEAR(stable / (rates[0] * t), 1.0, 1e-4);
}

TEST(ChainAmount, EmptyChainIsZero) {
    EXPECT_EQ(ChainAmount({}, {}, 10.0), 0.0);
}

TEST(ChainAmount, SignAlternatesBackInTime) {
    const std::vector<double> rates = {1e-3, 2e-3, 5e-3, 0.0};
    const std::vector<double> branches(3, 1.0);
    for (std::size_t n = 1; n <= rates.size(); ++n) {
        const std::vector<double> path(rates.begin(), rates.begin() + n);
        const double amount = ChainAmount(path, branches, -100.0);
        EXPECT_EQ(amount > 0.0, n % 2 == 1) << n;
    }
}

TEST(ChainAmount, FarBackInTimeOverflowsToInfinity) {
    EXPECT_EQ(ChainAmount({1.0}, {}, -1e6), HUGE_VAL);
    EXPECT_EQ(ChainAmount({1.0, 2.0}, {1.0}, -1e6), -HUGE_VAL);
}

}  // namespace
}  // namespace ostrel

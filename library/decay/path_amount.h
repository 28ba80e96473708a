// Bateman step of a decay path: coefficients and amount of the path's last member.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "decay/chain_amount.h"
#include "decay/decay_computer.h"
#include "decay/divided_difference.h"

namespace ostrel {

// Both functions take a path whose members before the last already went through the same
// function (they reuse those members' coefficients), fill the last member's Bateman
// coefficients (one per member, per unit input amount) and return its amount per unit input
// amount after `time` seconds.

// The diagnostic of an aging whose decay paths hold two exactly equal rates (the Bateman sum
// has no term for them); it counts every path and every earlier member whose rate equals the
// last one's.
constexpr const char* kEqualHalflivesMessage = "Error, halflives equal";

// The amount to full relative accuracy at any age, negative ages included (not cut to 0).
// The evaluator's scratch space is reused from call to call.
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path,
                          CChainAmount& evaluator);
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

// Fills the last member's exact Bateman coefficients (each to a few units of rounding) and its
// m_repeatedRates, from the earlier members'; returns how many earlier members have the last
// one's rate.
std::size_t ExactCoefficients(std::vector<CDecayComputer::CPathInfo>& path);

// The plain Bateman sum v = sum_i c_i e^(-lambda_i t) of a path of k members without repeated
// rates, kept in `amount` when a rigorous bound of its rounding error shows it exact (then true;
// else false and the divided differences are needed). term(i) gives member i's coefficient
// c_i, its survival e^(-lambda_i t) and its rate lambda_i. The bound: each coefficient carries
// at most 5k roundings, each e^(-lambda t) a relative error of lambda |t| eps from the rounded
// exponent plus one of exp itself, and a subnormal exponential an absolute error of one
// subnormal unit.
struct SPathTerm {
    double m_coefficient;
    double m_survival;
    double m_decayRate;
};
template <class TermOf>
bool ExactPlainSum(double time, std::size_t k, TermOf termOf, double& amount) {
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    const double roundings = 5.0 * static_cast<double>(k) + 2.0;
    const double age = std::fabs(time);
    double v = 0.0;
    double relativeBound = 0.0;
    double absoluteBound = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
        const SPathTerm t = termOf(i);
        const double term = t.m_coefficient * t.m_survival;
        v += term;
        relativeBound += std::fabs(term) * (roundings + t.m_decayRate * age);
        if (t.m_survival < std::numeric_limits<double>::min()) {
            absoluteBound += std::fabs(t.m_coefficient) * kSubnormalError;
        }
    }
    const double bound = kEpsilon * relativeBound + absoluteBound;
    amount = v;
    return BoundShowsExact(v, bound);
}

// The textbook Bateman sum, cut to 0 when negative; exact only where its terms do not cancel.
// Kept as the reference that benchmarks and accuracy tests compare with. Adds to equalRates
// the number of earlier members whose rate equals the last one's (their terms are left out).
double PlainPathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path,
                       std::uint64_t& equalRates);
double PlainPathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

}  // namespace ostrel

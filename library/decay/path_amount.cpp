// Bateman step of a decay path: the exact coefficients of its last member.
#include "decay/path_amount.h"

#include <algorithm>
#include <cstddef>

#include "decay/wide_number.h"

namespace ostrel {

namespace {

using PathInfo = CDecayComputer::CPathInfo;

// Bateman coefficient of member i (0-based) in a path of k members, all rates distinct from
// lambda_i: prod_{j<k-1} (lambda_j b_j) / prod_{j != i} (lambda_j - lambda_i) (H. Bateman,
// Proc. Cambridge Phil. Soc. 15 (1910) 423). Both products are kept with a separate exponent,
// so that neither leaves the range of double before the quotient is taken.
double ProductCoefficient(const std::vector<PathInfo>& path, std::size_t i) {
    const std::size_t k = path.size();
    CWide numerator(1.0);
    CWide denominator(1.0);
    for (std::size_t j = 0; j < k; ++j) {
        if (j + 1 < k) {
            numerator = numerator * (path[j].m_decayRate * path[j].m_branchFraction);
        }
        if (j != i) {
            denominator = denominator * (path[j].m_decayRate - path[i].m_decayRate);
        }
    }
    return (numerator / denominator).toDouble();
}

// Coefficients of a path whose members include exactly equal rates. A rate mu shared by
// several members stands in the solution for a term p(t) e^(-mu t) with a polynomial p, which
// a sum of plain exponentials cannot hold. Every member with a rate of its own gets its exact
// coefficient; of the members sharing a rate, the first takes what makes the amount at age 0
// right (minus the sum of the other coefficients, the constant term p(0) when one rate is
// shared), the others 0. So CBatemanSolution::eval stays finite and exact at age 0, and the
// long-time limit is right while the slowest rate is unshared; the aged amounts themselves do
// not come from these coefficients.
void RepeatedRateCoefficients(const std::vector<PathInfo>& path, std::vector<double>& result) {
    const std::size_t k = path.size();
    result.assign(k, 0.0);
    std::vector<bool> shared(k, false);
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            if (j != i && path[j].m_decayRate == path[i].m_decayRate) {
                shared[i] = true;
            }
        }
    }
    double ownSum = 0.0;
    std::size_t firstShared = k;
    for (std::size_t i = 0; i < k; ++i) {
        if (shared[i]) {
            firstShared = std::min(firstShared, i);
        } else {
            result[i] = ProductCoefficient(path, i);
            ownSum += result[i];
        }
    }
    if (firstShared < k) {
        result[firstShared] = -ownSum;
    }
}

}  // namespace

std::size_t ExactCoefficients(std::vector<PathInfo>& path) {
    const std::size_t k = path.size();
    PathInfo& last = path.back();
    std::vector<double>& c = last.m_coefficients;
    if (k == 1) {
        last.m_repeatedRates = false;
        c.assign(1, 1.0);
        return 0;
    }
    const PathInfo& before = path[k - 2];
    bool repeated = before.m_repeatedRates;
    std::size_t reports = 0;
    for (std::size_t i = 0; i + 1 < k; ++i) {
        if (path[i].m_decayRate == last.m_decayRate) {
            ++reports;
            repeated = true;
        }
    }
    last.m_repeatedRates = repeated;
    if (repeated) {
        RepeatedRateCoefficients(path, c);
    } else {
        c.assign(k, 0.0);
        const double feed = before.m_decayRate * before.m_branchFraction;
        for (std::size_t i = 0; i + 1 < k; ++i) {
            c[i] = before.m_coefficients[i] * feed / (last.m_decayRate - path[i].m_decayRate);
        }
        c[k - 1] = ProductCoefficient(path, k - 1);
    }
    return reports;
}

}  // namespace ostrel

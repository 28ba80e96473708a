// Divided differences of the exponential: recurrence and Taylor steps, bounds, negligible amounts.
//
// With nodes x_i = -lambda_i t, the Bateman sum of a linear chain is
//   N_n(t) = prod_{j<n} (lambda_j b_j t) * exp[x_1, ..., x_n],
// where exp[...] is the divided difference of the exponential over the nodes (the Opitz /
// Newton form of the matrix exponential of the chain's bidiagonal rate matrix; see N. J.
// Higham, Functions of Matrices, SIAM 2008, sections 4.6 and 10.4). The two ways to compute one
// follow A. McCurdy, K. C. Ng and B. N. Parlett, "Accurate computation of divided differences of
// the exponential function", Math. Comp. 43 (1984) 501-528:
//  - a set whose nodes spread by at most 1 is summed as a Taylor series (below);
//  - a wider set uses the recurrence
//      exp[S] = (exp[S - a] - exp[S - b]) / (x_b - x_a),
//    whose two terms are positive, the one without the smaller node the larger (divided
//    differences of exp increase in every node). Each value carries a first-order bound of its
//    relative rounding error; a subtraction that would take the bound above kMaxRelativeError
//    is not made, and the set is summed as a Taylor series instead.
// The Taylor series is taken about the set's smallest node, so that every term is positive and
// the sum has full relative accuracy whatever the spread:
//   exp[x_0..x_{m-1}] = e^{x_0} sum_{q>=0} h_q(z) / (m - 1 + q)!,  z_p = x_p - x_0 >= 0,
// with h_q the complete homogeneous symmetric polynomial of degree q of the m shifted nodes
// (the Hermite-Genocchi formula expanded in powers; C. de Boor, "Divided differences", Surveys
// in Approximation Theory 1 (2005) 46-69).
//
// Divided differences of many widely spaced nodes leave the range of double long before the
// amount does, so the values are kept as a double mantissa with a separate binary exponent.
#include "decay/divided_difference.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Safety bound on the number of Taylor terms; the widest sets the recurrence hands over need a
// few hundred.
constexpr int kMaxTaylorTerms = 4000;

}  // namespace

// With G_q(p) = h_q(z_0..z_p) / (p + q)!, exp[x_0..x_p] = e^{lowest} sum_q G_q(p), and
//   G_q(p) = (G_q(p-1) + z_p G_{q-1}(p)) / (p + q),  G_0(p) = 1 / p!,  G_q(-1) = 0 (q > 0),
// from h_q(z_0..z_p) = h_q(z_0..z_p-1) + z_p h_{q-1}(z_0..z_p).
void TaylorPrefixes(const double* nodes, std::size_t m, double lowest, STaylorScratch& scratch,
                    SDividedDifference* result) {
    std::vector<double>& shifted = scratch.m_shifted;
    std::vector<double>& series = scratch.m_series;
    std::vector<double>& sums = scratch.m_sums;
    shifted.resize(m);
    double widest = 0.0;
    for (std::size_t p = 0; p < m; ++p) {
        shifted[p] = nodes[p] - lowest;
        widest = std::max(widest, shifted[p]);
    }
    series.resize(m);
    sums.resize(m);
    double factorial = 1.0;
    for (std::size_t p = 0; p < m; ++p) {
        factorial /= static_cast<double>(std::max<std::size_t>(p, 1));
        series[p] = factorial;
        sums[p] = factorial;
    }
    int terms = 0;
    for (int q = 1; q <= kMaxTaylorTerms; ++q) {
        terms = q;
        double previous = 0.0;
        bool converged = true;
        for (std::size_t p = 0; p < m; ++p) {
            const double term = (previous + shifted[p] * series[p]) / static_cast<double>(p + q);
            series[p] = term;
            sums[p] += term;
            converged = converged && term <= 0.25 * kEpsilon * sums[p];
            previous = term;
        }
        // Past q + 1 > 2 x widest each term is at most half the one before, so the tail is
        // below the last term. A sum that is no number (from input that is none) stops too.
        if ((converged && static_cast<double>(q + 1) > 2.0 * widest) ||
            !std::isfinite(sums[m - 1])) {
            break;
        }
    }
    const CWide scale = CWide::exp(lowest);
    // All terms positive: each carries a rounding per step of its recurrence, and a relative
    // change of the shifted nodes by one rounding moves a term of degree q by q roundings.
    const double error = 2.0 * static_cast<double>(m + terms) + widest + 2.0;
    for (std::size_t p = 0; p < m; ++p) {
        result[p].m_value = scale * sums[p];
        result[p].m_error = error;
    }
}

// Forward in time, the amount of the n-th member is at most the chance that n exponential
// sojourns of rates at least lambda_min last longer than t together, which is at most that of a
// Gamma(n, lambda_min) variable: e^(-y) sum_{r<n} y^r / r! <= n y^(n-1) e^(-y), y = lambda_min t
// = -top (stochastic comparison of the sojourns with exponentials of rate lambda_min; the sum
// of n of those is Gamma(n, lambda_min): W. Feller, An Introduction to Probability Theory and
// Its Applications II, 2nd ed., 1971, on the gamma distributions).
bool IsNegligible(double top, std::size_t n) {
    const double y = -top;
    if (!(y >= 1000.0)) {
        return false;
    }
    if (std::isinf(y)) {
        return true;
    }
    const double logBound =
        -y + static_cast<double>(n - 1) * std::log(y) + std::log(static_cast<double>(n));
    return logBound < std::log(kNegligibleAmount);
}

}  // namespace ostrel

// ChainAmount: Bateman amounts as scaled divided differences of the exponential.
//
// With nodes x_i = -lambda_i t, the Bateman sum of a linear chain is
//   N_n(t) = prod_{j<n} (lambda_j b_j t) * exp[x_1, ..., x_n],
// where exp[...] is the divided difference of the exponential over the nodes (the Opitz /
// Newton form of the matrix exponential of the chain's bidiagonal rate matrix; see N. J.
// Higham, Functions of Matrices, SIAM 2008, sections 4.6 and 10.4). Divided differences are
// symmetric in their nodes, so the nodes are sorted and the table is built over runs of
// neighbouring nodes, following A. McCurdy, K. C. Ng and B. N. Parlett, "Accurate computation
// of divided differences of the exponential function", Math. Comp. 43 (1984) 501-528:
//  - a run whose nodes spread by at most 1 is summed as a Taylor series (below);
//  - a wider run uses the recurrence
//      exp[x_i..x_j] = (exp[x_i+1..x_j] - exp[x_i..x_j-1]) / (x_j - x_i),
//    whose two terms are positive with the first the larger (divided differences of exp
//    increase in every node). The subtraction is accepted only when the second term is at
//    most kRecurrenceRatio of the first, which bounds the growth of relative error per level
//    by (1 + r) / (1 - r); otherwise the run is summed as a Taylor series as well.
// The Taylor series is taken about the run's smallest node, so that every term is positive
// and the sum has full relative accuracy whatever the spread:
//   exp[x_i..x_j] = e^{x_i} sum_{q>=0} h_q(z) / (m - 1 + q)!,  z_p = x_p - x_i >= 0,
// with h_q the complete homogeneous symmetric polynomial of degree q of the m shifted nodes
// (the Hermite-Genocchi formula expanded in powers; de Boor, "Divided differences", Surveys in
// Approximation Theory 1 (2005), section 7).
//
// Divided differences of many widely spaced nodes under- and overflow long before the amount
// does, so the table holds them scaled: E[i][j] = exp[x_i..x_j] * prod_{p=i}^{j-1} u_p with
// u_p = max(x_p+1 - x_p, 1). The scale is divided out again, together with the product of the
// lambda_j b_j t, in binary exponent and mantissa parts so that no intermediate leaves the
// range of double.
#include "decay/chain_amount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace ostrel {

namespace {

// Largest ratio of the subtracted term to the leading term that the recurrence accepts; each
// accepted level multiplies the relative error by at most (1 + r) / (1 - r) = 9/7.
constexpr double kRecurrenceRatio = 0.125;
// Runs of nodes spreading by at most this much are always summed as a Taylor series.
constexpr double kTaylorSpread = 1.0;
// Below this exponent e^x is formed from a rescaled sum, not multiplied in directly, so that
// the prefactor does not underflow before the (possibly large) series multiplies it.
constexpr double kSafeExponent = -700.0;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Safety bound on the number of Taylor terms; the widest runs the recurrence hands over need a
// few hundred.
constexpr int kMaxTaylorTerms = 4000;

// A double kept as mantissa x 2^exponent, for products whose partial results leave the range
// of double although the final value does not.
class CScaledProduct {
public:
    explicit CScaledProduct(double value) { absorb(value); }
    void multiply(double factor) { absorb(m_mantissa * factor); }
    void divide(double divisor) { absorb(m_mantissa / divisor); }
    double value() const { return std::ldexp(m_mantissa, m_exponent); }
    bool isZero() const { return m_mantissa == 0.0; }
    void scaleByPowerOfTwo(int power) { m_exponent += power; }

private:
    void absorb(double value) {
        int exponent = 0;
        m_mantissa = std::frexp(value, &exponent);
        m_exponent += exponent;
    }

    double m_mantissa = 0.0;
    int m_exponent = 0;
};

// result x e^x, with e^x split as 2^k e^(x - k ln 2) so that it cannot under- or overflow
// before the product does.
void MultiplyByExp(CScaledProduct& result, double x) {
    // Far beyond the range of double either way, e^x decides the result alone.
    constexpr double kFarExponent = 1e6;
    if (x > kFarExponent || x < -kFarExponent) {
        result.multiply(std::exp(x));
        return;
    }
    const double k = std::nearbyint(x / std::log(2.0));
    result.multiply(std::exp(x - k * std::log(2.0)));
    result.scaleByPowerOfTwo(static_cast<int>(k));
}

// Forward in time, the amount of the n-th member is at most the chance that n exponential
// sojourns of rates at least lambda_min last longer than t together, which is at most that of a
// Gamma(n, lambda_min) variable: e^(-y) sum_{r<n} y^r / r! <= n y^(n-1) e^(-y), y = lambda_min t
// = -top (W. Feller, An Introduction to Probability Theory and Its Applications II, 1971, I.3).
// Below 1e-300 the amount is negligible.
bool IsNegligible(double top, std::size_t n) {
    const double y = -top;
    if (y < 1000.0) {
        return false;
    }
    const double logBound =
        -y + static_cast<double>(n - 1) * std::log(y) + std::log(static_cast<double>(n));
    return logBound < std::log(1e-300);
}

// Scaled divided-difference table of the exponential over sorted nodes.
class CDividedDifferences {
public:
    explicit CDividedDifferences(std::vector<double> sortedNodes)
        : m_nodes(std::move(sortedNodes)),
          m_size(m_nodes.size()),
          m_table(m_size * m_size, std::numeric_limits<double>::quiet_NaN()),
          m_scales(m_size, 1.0) {
        for (std::size_t p = 0; p + 1 < m_size; ++p) {
            m_scales[p] = std::max(m_nodes[p + 1] - m_nodes[p], 1.0);
        }
    }

    // E[i][j] for the run of nodes i ... j (inclusive).
    double scaled(std::size_t i, std::size_t j) {
        double& entry = m_table[i * m_size + j];
        if (std::isnan(entry)) {
            entry = compute(i, j);
        }
        return entry;
    }

    // The scale factors u_p, p = 0 ... n-2.
    const std::vector<double>& scales() const { return m_scales; }

private:
    double compute(std::size_t i, std::size_t j) {
        const double spread = m_nodes[j] - m_nodes[i];
        if (i == j || spread <= kTaylorSpread) {
            return taylor(i, j);
        }
        const double leading = scaled(i + 1, j) * m_scales[i];
        const double subtracted = scaled(i, j - 1) * m_scales[j - 1];
        if (!std::isfinite(leading)) {
            // Back in time beyond the range of double: the difference is as large.
            return leading;
        }
        if (subtracted <= kRecurrenceRatio * leading) {
            return (leading - subtracted) / spread;
        }
        return taylor(i, j);
    }

    // Taylor series about the run's smallest node, all terms positive; scaled by the run's u_p.
    double taylor(std::size_t i, std::size_t j) {
        const std::size_t m = j - i + 1;
        std::vector<double> shifted(m);
        for (std::size_t p = 0; p < m; ++p) {
            shifted[p] = m_nodes[i + p] - m_nodes[i];
        }
        const double widest = shifted[m - 1];
        // g[p] holds h_q(z_0..z_p) / (m - 1 + q)! for the current degree q.
        double first = 1.0;
        for (std::size_t f = 2; f < m; ++f) {
            first /= static_cast<double>(f);
        }
        std::vector<double> g(m, first);
        double sum = first;
        for (int q = 1; q <= kMaxTaylorTerms; ++q) {
            const double divisor = static_cast<double>(m - 1 + static_cast<std::size_t>(q));
            double previous = 0.0;
            for (std::size_t p = 0; p < m; ++p) {
                g[p] = previous + shifted[p] * g[p] / divisor;
                previous = g[p];
            }
            const double term = g[m - 1];
            sum += term;
            // Past q + 1 > 2 x widest each term is at most half the one before, so the tail
            // is below the last term.
            if (static_cast<double>(q + 1) > 2.0 * widest && term <= 0.25 * kEpsilon * sum) {
                break;
            }
        }
        for (std::size_t p = i; p < j; ++p) {
            sum *= m_scales[p];
        }
        const double lowest = m_nodes[i];
        if (lowest >= kSafeExponent || sum == 0.0 || !std::isfinite(sum)) {
            return std::exp(lowest) * sum;
        }
        int exponent = 0;
        const double mantissa = std::frexp(sum, &exponent);
        return std::exp(lowest + exponent * std::log(2.0)) * mantissa;
    }

    std::vector<double> m_nodes;
    std::size_t m_size;
    std::vector<double> m_table;
    std::vector<double> m_scales;
};

}  // namespace

double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time) {
    const std::size_t n = rates.size();
    if (n == 0) {
        return 0.0;
    }
    // prod_{j<n} lambda_j b_j t, kept scaled.
    CScaledProduct result(1.0);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        result.multiply(rates[j] * branches[j] * time);
    }
    if (result.isZero()) {
        return 0.0;
    }
    std::vector<double> nodes(n);
    for (std::size_t i = 0; i < n; ++i) {
        nodes[i] = -rates[i] * time;
    }
    std::sort(nodes.begin(), nodes.end());
    const double top = nodes.back();
    if (time > 0.0 && IsNegligible(top, n)) {
        return 0.0;
    }
    // exp[x_1..x_n] = e^top exp[x_1 - top, ..., x_n - top]: with the largest node at 0 the
    // entries that matter stay far from under- and overflow.
    for (double& node : nodes) {
        node -= top;
    }
    CDividedDifferences table(std::move(nodes));
    result.multiply(table.scaled(0, n - 1));
    for (std::size_t p = 0; p + 1 < n; ++p) {
        result.divide(table.scales()[p]);
    }
    MultiplyByExp(result, top);
    return result.value();
}

}  // namespace ostrel

// ChainAmount: Bateman amounts as divided differences of the exponential.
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
// (the Hermite-Genocchi formula expanded in powers; C. de Boor, "Divided differences", Surveys
// in Approximation Theory 1 (2005) 46-69).
//
// Divided differences of many widely spaced nodes, and the products of the lambda_j b_j t,
// leave the range of double long before the amount does, so the table and the products are
// kept as a double mantissa with a separate binary exponent.
#include "decay/chain_amount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ostrel {

namespace {

// Largest ratio of the subtracted term to the leading term that the recurrence accepts; each
// accepted level multiplies the relative error by at most (1 + r) / (1 - r) = 9/7.
constexpr double kRecurrenceRatio = 0.125;
// Runs of nodes spreading by at most this much are always summed as a Taylor series.
constexpr double kTaylorSpread = 1.0;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Safety bound on the number of Taylor terms; the widest runs the recurrence hands over need a
// few hundred.
constexpr int kMaxTaylorTerms = 4000;
// Runs wider than this always take the recurrence: their Taylor sums would leave the range of
// double, and with at most a few dozen nodes the recurrence is well conditioned there.
constexpr double kWidestTaylorSpread = 500.0;

// A positive or negative number m x 2^e with a double mantissa m (0.5 <= |m| < 1, or 0) and
// a 64-bit exponent: double precision without under- or overflow.
class CWide {
  public:
    CWide() = default;
    explicit CWide(double value) { set(value, 0); }

    // e^x; for |x| beyond kFarExponent, an infinity or 0 as double would give.
    static CWide exp(double x) {
        constexpr double kFarExponent = 1e15;
        if (x > kFarExponent || x < -kFarExponent) {
            return CWide(std::exp(x));
        }
        const double k = std::nearbyint(x / std::log(2.0));
        CWide result(std::exp(x - k * std::log(2.0)));
        result.m_exponent += static_cast<std::int64_t>(k);
        return result;
    }

    CWide operator*(double factor) const { return make(m_mantissa * factor, m_exponent); }
    CWide operator/(double divisor) const { return make(m_mantissa / divisor, m_exponent); }
    CWide operator*(const CWide& other) const {
        return make(m_mantissa * other.m_mantissa, m_exponent + other.m_exponent);
    }
    // Difference of two numbers, this one the larger in magnitude.
    CWide minus(const CWide& smaller) const {
        return make(m_mantissa - smaller.aligned(m_exponent), m_exponent);
    }
    // this / other as a double, for comparisons of size; other must not be 0.
    double ratio(const CWide& other) const { return aligned(other.m_exponent) / other.m_mantissa; }
    bool isZero() const { return m_mantissa == 0.0; }
    double toDouble() const { return aligned(0); }

  private:
    static CWide make(double mantissa, std::int64_t exponent) {
        CWide result;
        result.set(mantissa, exponent);
        return result;
    }

    void set(double mantissa, std::int64_t exponent) {
        int shift = 0;
        m_mantissa = std::frexp(mantissa, &shift);
        m_exponent = std::isfinite(mantissa) && mantissa != 0.0 ? exponent + shift : 0;
    }

    // The mantissa expressed on the scale 2^exponent, as a double (0 or an infinity when far
    // off that scale).
    double aligned(std::int64_t exponent) const {
        constexpr std::int64_t kFar = 100000;
        const std::int64_t shift = std::clamp(m_exponent - exponent, -kFar, kFar);
        return std::ldexp(m_mantissa, static_cast<int>(shift));
    }

    double m_mantissa = 0.0;
    std::int64_t m_exponent = 0;
};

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

// Divided-difference table of the exponential over sorted nodes, filled on demand.
class CDividedDifferences {
  public:
    explicit CDividedDifferences(std::vector<double> sortedNodes)
        : m_nodes(std::move(sortedNodes)),
          m_size(m_nodes.size()),
          m_table(m_size * m_size),
          m_known(m_size * m_size, false) {}

    // exp[x_i .. x_j] (inclusive).
    const CWide& entry(std::size_t i, std::size_t j) {
        const std::size_t index = i * m_size + j;
        if (!m_known[index]) {
            m_table[index] = compute(i, j);
            m_known[index] = true;
        }
        return m_table[index];
    }

  private:
    CWide compute(std::size_t i, std::size_t j) {
        const double spread = m_nodes[j] - m_nodes[i];
        if (i == j || spread <= kTaylorSpread) {
            return taylor(i, j);
        }
        const CWide leading = entry(i + 1, j);
        const CWide subtracted = entry(i, j - 1);
        if (leading.isZero() || subtracted.isZero() ||
            subtracted.ratio(leading) <= kRecurrenceRatio || spread > kWidestTaylorSpread) {
            return leading.minus(subtracted) / spread;
        }
        return taylor(i, j);
    }

    // Taylor series about the run's smallest node, all terms positive.
    CWide taylor(std::size_t i, std::size_t j) const {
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
        return CWide::exp(m_nodes[i]) * sum;
    }

    std::vector<double> m_nodes;
    std::size_t m_size;
    std::vector<CWide> m_table;
    std::vector<bool> m_known;
};

}  // namespace

double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time) {
    const std::size_t n = rates.size();
    if (n == 0) {
        return 0.0;
    }
    CWide result(1.0);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        result = result * (rates[j] * branches[j] * time);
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
    // nodes near it, which carry the result, keep their digits.
    for (double& node : nodes) {
        node -= top;
    }
    CDividedDifferences table(std::move(nodes));
    return (result * table.entry(0, n - 1) * CWide::exp(top)).toDouble();
}

}  // namespace ostrel

// Divided differences of the exponential: the recurrence and Taylor steps with their error bounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "decay/wide_number.h"

namespace ostrel {

// exp[x_1, ..., x_m], the divided difference of the exponential over a set of nodes, with a
// first-order bound of its relative rounding error in units of rounding
// (std::numeric_limits<double>::epsilon()). Divided differences of exp over real nodes are
// positive and increase in every node.
struct SDividedDifference {
    CWide m_value;
    double m_error = 0.0;
};

// Amounts (per unit input amount) below this are below anything the results distinguish: an
// amount known to be below it is taken as 0, and a sum whose value and error bound together stay
// below it needs no closer look.
constexpr double kNegligibleAmount = 1e-300;
// A sum is kept when a rigorous bound of its rounding error is below this share of its value:
// an order of magnitude below the 1e-10 the amounts are held to.
constexpr double kExactSumTolerance = 0x1p-37;  // about 7.3e-12
// The smallest positive double: the absolute error of a product that underflows.
constexpr double kSubnormalError = std::numeric_limits<double>::denorm_min();

// Whether a sum `value` with a rigorous rounding-error bound `bound` is exact enough to keep.
inline bool BoundShowsExact(double value, double bound) {
    const bool small = bound <= kExactSumTolerance * std::fabs(value) ||
                       std::fabs(value) + bound < kNegligibleAmount;
    return small && std::isfinite(bound) && std::isfinite(value);
}

// Largest relative rounding error, in units of the rounding unit, that an entry made by the
// recurrence may carry (2^16 units, about 7e-12).
constexpr double kMaxRelativeError = 65536.0;
// Sets of nodes spreading by at most this much are always summed as a Taylor series.
constexpr double kTaylorSpread = 1.0;
// Sets wider than this always take the recurrence: their Taylor sums would leave the range of
// double, and with at most a few dozen nodes the recurrence is well conditioned there.
constexpr double kWidestTaylorSpread = 500.0;

// The recurrence: for two nodes a, b of a set S, exp[S] = (exp[S - a] - exp[S - b]) / (x_b - x_a).
// `leading` is the larger of the two (the one without the smaller node), `gap` > 0 the distance
// of the two nodes. The bound of L - S with relative errors e_L, e_S is (e_L L + e_S S) / (L - S),
// plus the roundings of the subtraction and the division. Unless `always`, a difference whose
// bound would exceed kMaxRelativeError is not made: false, and `result` is left alone.
// Defined here, where the table code's inner loop can inline it.
inline bool Difference(const SDividedDifference& leading, const SDividedDifference& subtracted,
                       double gap, bool always, SDividedDifference& result) {
    const double l = leading.m_value.mantissa();
    const double s = subtracted.m_value.onScaleOf(leading.m_value);
    const double d = l - s;
    double error = std::max(leading.m_error, subtracted.m_error) + 1.0;
    if (l != 0.0 && s != 0.0) {
        const double weighted = leading.m_error * l + subtracted.m_error * s;
        if (!always && !(d > 0.0 && weighted <= (kMaxRelativeError - 3.0) * d)) {
            return false;
        }
        error = d > 0.0 ? weighted / d + 3.0 : std::numeric_limits<double>::infinity();
    }
    result.m_value = CWide::fromParts(d / gap, leading.m_value.exponent());
    result.m_error = error;
    return true;
}

// The scratch space of TaylorPrefixes, kept from one call to the next.
struct STaylorScratch {
    std::vector<double> m_shifted;
    std::vector<double> m_series;
    std::vector<double> m_sums;
};

// exp[x_0..x_p] for p = 0 ... m - 1 (into result[0 ... m - 1]) by the Taylor series about the
// set's smallest node `lowest` (every x_p >= lowest; the nodes need not be sorted).
void TaylorPrefixes(const double* nodes, std::size_t m, double lowest, STaylorScratch& scratch,
                    SDividedDifference* result);

// exp[a, b] = (e^a - e^b) / (a - b), the divided difference over two nodes, as
// e^max(a, b) expm1(d) / d with d = min(a, b) - max(a, b) <= 0 (e^a for a == b), which keeps its
// relative accuracy however close the nodes: expm1 has no cancellation, and expm1(d) / d has a
// logarithmic derivative of at most 1 in magnitude for d <= 0, so errors of the nodes carry
// over to it at most one for one.
inline double TwoNodeDifference(double a, double b) {
    const double top = std::max(a, b);
    const double d = std::min(a, b) - top;
    return d == 0.0 ? std::exp(top) : std::exp(top) * (std::expm1(d) / d);
}

// The relative error of TwoNodeDifference(a, b), in units of rounding, that the roundings of its
// nodes (each exact to one unit) carry: |top| from e^top, and (|a| + |b|) |h'/h| from
// h(d) = expm1(d) / d, where |h'(d) / h(d)| = |1/|d| - 1 / (e^|d| - 1)| <= min(1/2, 1/|d|).
inline double TwoNodeError(double a, double b) {
    const double gap = std::fabs(a - b);
    return std::fabs(std::max(a, b)) + (std::fabs(a) + std::fabs(b)) * std::min(0.5, 1.0 / gap) +
           2.0;
}

// Forward in time, a bound, in units of rounding, of the relative change of exp[x_1..x_n],
// x_k = -lambda_k t, when each node is rounded (by at most |x_k| units). The derivative in x_k is
// exp[x_1..x_n, x_k], the difference with x_k once more, and the recurrence over x_k and the
// largest node x_max gives exp[S, x_k] = (exp[S] - exp[S, x_k without x_max]) / (x_max - x_k)
// <= exp[S] / (x_max - x_k), while exp[S, x_k] <= exp[S] always (the Hermite-Genocchi formula
// weighs x_k by a share between 0 and 1; C. de Boor, Surveys in Approximation Theory 1 (2005)
// 46-69). So node k adds at most |x_k| min(1, 1 / (x_max - x_k)) units.
inline double NodeRoundingError(const std::vector<double>& rates, double time) {
    const double slowest = *std::min_element(rates.begin(), rates.end());
    double units = 0.0;
    for (const double rate : rates) {
        const double node = rate * time;
        const double gap = (rate - slowest) * time;
        units += gap > 1.0 ? node / gap : node;
    }
    return units;
}

// Forward in time, whether the amount of the n-th member of a chain whose slowest rate gives
// the node `top` = -lambda_min t is below 1e-300, where nothing distinguishes it from 0.
bool IsNegligible(double top, std::size_t n);

}  // namespace ostrel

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
//    increase in every node). Each table entry carries a first-order bound of its relative
//    rounding error; a subtraction that would take the bound above kMaxRelativeError is not
//    made, and the run is summed as a Taylor series instead.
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

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Largest relative rounding error, in units of the rounding unit, that an entry made by the
// recurrence may carry (2^16 units, about 7e-12).
constexpr double kMaxRelativeError = 65536.0;
// Runs of nodes spreading by at most this much are always summed as a Taylor series.
constexpr double kTaylorSpread = 1.0;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Safety bound on the number of Taylor terms; the widest runs the recurrence hands over need a
// few hundred.
constexpr int kMaxTaylorTerms = 4000;
// Runs wider than this always take the recurrence: their Taylor sums would leave the range of
// double, and with at most a few dozen nodes the recurrence is well conditioned there.
constexpr double kWidestTaylorSpread = 500.0;

// Forward in time, the amount of the n-th member is at most the chance that n exponential
// sojourns of rates at least lambda_min last longer than t together, which is at most that of a
// Gamma(n, lambda_min) variable: e^(-y) sum_{r<n} y^r / r! <= n y^(n-1) e^(-y), y = lambda_min t
// = -top (stochastic comparison of the sojourns with exponentials of rate lambda_min; the sum
// of n of those is Gamma(n, lambda_min): W. Feller, An Introduction to Probability Theory and
// Its Applications II, 2nd ed., 1971, on the gamma distributions).
// Below 1e-300 the amount is negligible.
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
    return logBound < std::log(1e-300);
}

}  // namespace

// The entry of run i..j, looked up in the known tables for runs without new nodes (and then
// kept in this table too, so that the next look-up is direct).
const CChainAmount::SEntry& CChainAmount::entry(STable& table, std::size_t i, std::size_t j) {
    SEntry& local = table.m_entries[i * table.m_nodes.size() + j];
    if (local.m_stamp == table.m_generation) {
        return local;
    }
    if (table.m_knownDepth != 0 && table.m_newBefore[j + 1] == table.m_newBefore[i]) {
        local =
            entry(m_tables[table.m_knownDepth - 1], table.m_knownIndex[i], table.m_knownIndex[j]);
        local.m_stamp = table.m_generation;
        return local;
    }
    compute(table, i, j);
    return local;
}

// The entry of run i..j if it is computed already, else nullptr; found in a known table, it is
// kept in this one too.
const CChainAmount::SEntry* CChainAmount::known(STable& table, std::size_t i, std::size_t j) {
    SEntry& local = table.m_entries[i * table.m_nodes.size() + j];
    if (local.m_stamp == table.m_generation) {
        return &local;
    }
    if (table.m_knownDepth == 0 || table.m_newBefore[j + 1] != table.m_newBefore[i]) {
        return nullptr;
    }
    const SEntry* found =
        known(m_tables[table.m_knownDepth - 1], table.m_knownIndex[i], table.m_knownIndex[j]);
    if (found == nullptr) {
        return nullptr;
    }
    local = *found;
    local.m_stamp = table.m_generation;
    return &local;
}

// The error bound of a difference L - S of two positive numbers with relative errors e_L and
// e_S (units of rounding) is (e_L L + e_S S) / (L - S), plus the roundings of the subtraction
// and the division.
bool CChainAmount::difference(STable& table, SEntry& result, const SEntry& leading,
                              const SEntry& subtracted, double gap, bool always) {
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
    result.m_stamp = table.m_generation;
    return true;
}

// Any two nodes a, b of a set S give exp[S] = (exp[S - a] - exp[S - b]) / (x_b - x_a). The
// sorted table takes its run's two ends. In a table that has one node p more than the known
// table, a run holding p may take p and the end farther from it: S - p is a run of the known
// table, and only S minus that end is new, so the new entries form a chain of n rather than a
// block of n^2 / 4. That is done when the known run is at hand and the difference is exact
// enough; else the run's ends are taken.
void CChainAmount::compute(STable& table, std::size_t i, std::size_t j) {
    const std::vector<double>& nodes = table.m_nodes;
    SEntry& result = table.m_entries[i * nodes.size() + j];
    const double spread = nodes[j] - nodes[i];
    if (i < j && spread > kTaylorSpread) {
        const std::size_t p = table.m_inserted;
        const SEntry* without = p != kNone && i <= p && p <= j
                                    ? known(m_tables[table.m_knownDepth - 1], i, j - 1)
                                    : nullptr;
        if (without != nullptr) {
            const SEntry withoutCopy = *without;
            if (j == p || (i < p && nodes[p] - nodes[i] >= nodes[j] - nodes[p])) {
                const SEntry leading = entry(table, i + 1, j);
                if (difference(table, result, leading, withoutCopy, nodes[p] - nodes[i], false)) {
                    return;
                }
            } else {
                const SEntry subtracted = entry(table, i, j - 1);
                if (difference(table, result, withoutCopy, subtracted, nodes[j] - nodes[p],
                               false)) {
                    return;
                }
            }
        }
        const SEntry leading = entry(table, i + 1, j);
        const SEntry subtracted = entry(table, i, j - 1);
        if (difference(table, result, leading, subtracted, spread, spread > kWidestTaylorSpread)) {
            return;
        }
    }
    taylorRow(table, i, j);
}

// Taylor series about node i, all terms positive, for the runs i..i, i..i+1, ..., i..j at once:
// with G_q(p) = h_q(z_0..z_p) / (p + q)!, exp[x_i..x_i+p] = e^{x_i} sum_q G_q(p), and
//   G_q(p) = (G_q(p-1) + z_p G_{q-1}(p)) / (p + q),  G_0(p) = 1 / p!,  G_q(-1) = 0 (q > 0),
// from h_q(z_0..z_p) = h_q(z_0..z_p-1) + z_p h_{q-1}(z_0..z_p). Fills the entries of all those
// runs that are not computed yet.
void CChainAmount::taylorRow(STable& table, std::size_t i, std::size_t j) {
    const std::vector<double>& nodes = table.m_nodes;
    const std::size_t m = j - i + 1;
    m_shifted.resize(m);
    for (std::size_t p = 0; p < m; ++p) {
        m_shifted[p] = nodes[i + p] - nodes[i];
    }
    const double widest = m_shifted[m - 1];
    m_series.resize(m);
    m_sums.resize(m);
    double factorial = 1.0;
    for (std::size_t p = 0; p < m; ++p) {
        factorial /= static_cast<double>(std::max<std::size_t>(p, 1));
        m_series[p] = factorial;
        m_sums[p] = factorial;
    }
    int terms = 0;
    for (int q = 1; q <= kMaxTaylorTerms; ++q) {
        terms = q;
        double previous = 0.0;
        bool converged = true;
        for (std::size_t p = 0; p < m; ++p) {
            const double term =
                (previous + m_shifted[p] * m_series[p]) / static_cast<double>(p + q);
            m_series[p] = term;
            m_sums[p] += term;
            converged = converged && term <= 0.25 * kEpsilon * m_sums[p];
            previous = term;
        }
        // Past q + 1 > 2 x widest each term is at most half the one before, so the tail is
        // below the last term. A sum that is no number (from input that is none) stops too.
        if ((converged && static_cast<double>(q + 1) > 2.0 * widest) ||
            !std::isfinite(m_sums[m - 1])) {
            break;
        }
    }
    const CWide scale = CWide::exp(nodes[i]);
    // All terms positive: each carries a rounding per step of its recurrence, and a relative
    // change of the shifted nodes by one rounding moves a term of degree q by q roundings.
    const double error = 2.0 * static_cast<double>(m + terms) + widest + 2.0;
    for (std::size_t p = 0; p < m; ++p) {
        SEntry& entry = table.m_entries[i * nodes.size() + i + p];
        if (entry.m_stamp != table.m_generation) {
            entry.m_value = scale * m_sums[p];
            entry.m_error = error;
            entry.m_stamp = table.m_generation;
        }
    }
}

// Sorts the nodes of the rates into the table and links it to the table of depth knownDepth
// (over the first rates' nodes), whose runs it shares.
void CChainAmount::build(STable& table, const std::vector<double>& rates, double time,
                         std::size_t knownDepth) {
    const std::size_t n = rates.size();
    table.m_nodes.resize(n);
    table.m_entries.resize(n * n);
    ++table.m_generation;
    table.m_built = true;
    table.m_knownDepth = knownDepth;
    table.m_inserted = kNone;
    if (knownDepth == 0) {
        for (std::size_t i = 0; i < n; ++i) {
            table.m_nodes[i] = -rates[i] * time;
        }
        std::sort(table.m_nodes.begin(), table.m_nodes.end());
        return;
    }
    // The known nodes are sorted already; the new ones are merged in.
    const STable& known = m_tables[knownDepth - 1];
    const std::size_t size = known.m_nodes.size();
    m_fresh.resize(n - size);
    for (std::size_t i = size; i < n; ++i) {
        m_fresh[i - size] = -rates[i] * time;
    }
    std::sort(m_fresh.begin(), m_fresh.end());
    table.m_knownIndex.resize(n);
    table.m_newBefore.resize(n + 1);
    table.m_newBefore[0] = 0;
    for (std::size_t r = 0, o = 0, f = 0; r < n; ++r) {
        const bool old = f == m_fresh.size() || (o < size && known.m_nodes[o] <= m_fresh[f]);
        table.m_nodes[r] = old ? known.m_nodes[o] : m_fresh[f];
        table.m_knownIndex[r] = old ? o++ : kNone;
        if (!old) {
            ++f;
            table.m_inserted = r;
        }
        table.m_newBefore[r + 1] = table.m_newBefore[r] + (old ? 0 : 1);
    }
    if (n - size != 1) {
        table.m_inserted = kNone;
    }
}

// The table of the first rates.size() rates forward in time, reusing the tables of the last
// path where its first members are the same.
CChainAmount::STable& CChainAmount::forwardTable(const std::vector<double>& rates, double time) {
    const std::size_t n = rates.size();
    if (time != m_pathTime) {
        m_pathTime = time;
        m_pathRates.clear();
    }
    std::size_t common = 0;
    while (common < n && common < m_pathRates.size() && rates[common] == m_pathRates[common]) {
        ++common;
    }
    for (std::size_t d = common; d < m_tables.size(); ++d) {
        m_tables[d].m_built = false;
    }
    m_pathRates.assign(rates.begin(), rates.end());
    if (m_tables.size() < n) {
        m_tables.resize(n);
    }
    STable& table = m_tables[n - 1];
    if (!table.m_built) {
        // Every depth from the deepest table at hand gets its table, one new node at a time:
        // entries are then made in the shallowest table that holds their nodes, where the
        // paths that part from this one below that depth find them too.
        std::size_t known = 0;
        for (std::size_t d = std::min(common, n - 1); d > 0 && known == 0; --d) {
            if (m_tables[d - 1].m_built) {
                known = d;
            }
        }
        for (std::size_t d = known + 1; d <= n; ++d) {
            m_prefix.assign(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(d));
            build(m_tables[d - 1], m_prefix, time, d - 1);
        }
    }
    return table;
}

double CChainAmount::operator()(const std::vector<double>& rates,
                                const std::vector<double>& branches, double time) {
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
    if (time > 0.0) {
        const double slowest = *std::min_element(rates.begin(), rates.end());
        if (IsNegligible(-slowest * time, n)) {
            return 0.0;
        }
        STable& table = forwardTable(rates, time);
        return (result * entry(table, 0, n - 1).m_value).toDouble();
    }
    // Back in time the nodes are positive and grow without bound: with the largest node moved
    // to 0, exp[x_1..x_n] = e^top exp[x_1 - top, ..., x_n - top], no entry overflows.
    build(m_backInTime, rates, time, 0);
    const double top = m_backInTime.m_nodes.back();
    for (double& node : m_backInTime.m_nodes) {
        node -= top;
    }
    return (result * entry(m_backInTime, 0, n - 1).m_value * CWide::exp(top)).toDouble();
}

double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time) {
    CChainAmount evaluator;
    return evaluator(rates, branches, time);
}

}  // namespace ostrel

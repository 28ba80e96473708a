// CChainAmount: the reuse of divided-difference tables along a decay path and across paths.
//
// The amount is prod_{j<n} (lambda_j b_j t) * exp[x_1, ..., x_n] with nodes x_i = -lambda_i t
// (divided_difference.cpp holds the arithmetic and its sources). Divided differences are
// symmetric in their nodes, so the nodes are sorted and a table holds the runs of neighbouring
// nodes; the tables of one path, one per depth, share the runs they have in common, and a path
// that shares its first members with the last one met reuses every entry over nodes it shares.
// The products of the lambda_j b_j t leave the range of double long before the amount does, so
// they are kept as a double mantissa with a separate binary exponent.
#include "decay/chain_amount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ostrel {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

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

// Difference, stamped as an entry of the table.
bool CChainAmount::difference(STable& table, SEntry& result, const SEntry& leading,
                              const SEntry& subtracted, double gap, bool always) {
    if (!Difference(leading, subtracted, gap, always, result)) {
        return false;
    }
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

// The Taylor series about node i for the runs i..i, i..i+1, ..., i..j at once; fills the entries
// of all those runs that are not computed yet.
void CChainAmount::taylorRow(STable& table, std::size_t i, std::size_t j) {
    const std::vector<double>& nodes = table.m_nodes;
    const std::size_t m = j - i + 1;
    m_row.resize(m);
    TaylorPrefixes(&nodes[i], m, nodes[i], m_taylor, m_row.data());
    for (std::size_t p = 0; p < m; ++p) {
        SEntry& entry = table.m_entries[i * nodes.size() + i + p];
        if (entry.m_stamp != table.m_generation) {
            static_cast<SDividedDifference&>(entry) = m_row[p];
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

double CChainAmount::operator()(const std::vector<double>& rates, const CWide& feeds, double time) {
    const std::size_t n = rates.size();
    m_lastError = 0.0;
    if (n == 0) {
        return 0.0;
    }
    if (feeds.isZero()) {
        return 0.0;
    }
    // The roundings of the feeds' product and of the last product and conversion.
    const double productRoundings = static_cast<double>(n) + 2.0;
    if (time > 0.0) {
        const double slowest = *std::min_element(rates.begin(), rates.end());
        if (IsNegligible(-slowest * time, n)) {
            return 0.0;
        }
        STable& table = forwardTable(rates, time);
        const SEntry& difference = entry(table, 0, n - 1);
        m_lastError = difference.m_error + productRoundings;
        return (feeds * difference.m_value).toDouble();
    }
    // Back in time the nodes are positive and grow without bound: with the largest node moved
    // to 0, exp[x_1..x_n] = e^top exp[x_1 - top, ..., x_n - top], no entry overflows.
    build(m_backInTime, rates, time, 0);
    const double top = m_backInTime.m_nodes.back();
    for (double& node : m_backInTime.m_nodes) {
        node -= top;
    }
    const SEntry& difference = entry(m_backInTime, 0, n - 1);
    // e^top to within |top| + 1 units (the rounding of its argument, and exp's own).
    m_lastError = difference.m_error + productRoundings + std::fabs(top) + 1.0;
    return (feeds * difference.m_value * CWide::exp(top)).toDouble();
}

}  // namespace ostrel

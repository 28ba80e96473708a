// CChainAmount: the amount of the last member of a linear decay chain, to full relative accuracy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decay/divided_difference.h"
#include "decay/wide_number.h"

namespace ostrel {

// Amount of the last of n chain members after `time` seconds, per unit amount of the first
// member at time 0 (the others start empty): the Bateman solution
//   N_n(t) = prod_{j<n} (lambda_j b_j) * sum_i exp(-lambda_i t) / prod_{j!=i} (lambda_j -
//   lambda_i),
// evaluated without the cancellation of that sum, so that the result keeps its relative
// accuracy however small it is, for any spread of the rates (stiff chains included), for equal
// and nearly equal rates, and for negative times (decay correction back in time). lambda_j are
// the total decay rates per second (0 for a stable last member), b_j the fraction of member j's
// decays that lead to member j+1. The evaluator keeps its scratch space from one call to the
// next.
class CChainAmount {
  public:
    // The amount from the rates lambda_1 ... lambda_n in any order (divided differences are
    // symmetric in their nodes) and `feeds`, the product of lambda_j b_j t over every member but
    // the last. The tables of one call are reused by the next whose first rates are the same.
    double operator()(const std::vector<double>& rates, const CWide& feeds, double time);
    // A bound of the relative rounding error of the last result, in units of rounding, taking
    // its nodes -lambda t as exact (their own roundings move it by at most sum |x_k| units:
    // each derivative d/dx_k of a divided difference of exp is at most the difference itself).
    // An amount cut to 0 as negligible (below 1e-300) has an error of that size instead.
    double lastError() const { return m_lastError; }

  private:
    // exp[x_i..x_j] and its error bound.
    struct SEntry : SDividedDifference {
        std::uint64_t m_stamp = 0;  // the table generation that wrote it
    };

    // A divided-difference table over sorted nodes. A table built from a known table (over
    // part of the same nodes) holds only the runs with new nodes; the other runs are the known
    // table's, reached through m_knownIndex.
    struct STable {
        std::vector<double> m_nodes;    // sorted nodes -lambda t
        std::vector<SEntry> m_entries;  // run i..j at i * n + j, valid when stamped current
        std::uint64_t m_generation = 0;
        bool m_built = false;
        std::size_t m_knownDepth = 0;           // depth of the table it was built from, 0 for none
        std::vector<std::size_t> m_knownIndex;  // rank in the known table, or -1 for new nodes
        std::vector<std::size_t> m_newBefore;   // number of new nodes below each rank
        std::size_t m_inserted = 0;             // rank of its only new node, or -1
    };

    STable& forwardTable(const std::vector<double>& rates, double time);
    void build(STable& table, const std::vector<double>& rates, double time,
               std::size_t knownDepth);
    const SEntry& entry(STable& table, std::size_t i, std::size_t j);
    const SEntry* known(STable& table, std::size_t i, std::size_t j);
    void compute(STable& table, std::size_t i, std::size_t j);
    bool difference(STable& table, SEntry& result, const SEntry& leading, const SEntry& subtracted,
                    double gap, bool always);
    void taylorRow(STable& table, std::size_t i, std::size_t j);

    // Forward in time, the tables of the last path met, one per depth: a path that shares its
    // first members with that one reuses every entry whose nodes it shares.
    double m_pathTime = 0.0;
    std::vector<double> m_pathRates;
    std::vector<STable> m_tables;  // m_tables[d - 1] over the first d rates of m_pathRates
    STable m_backInTime;           // back in time, one table per call
    double m_lastError = 0.0;
    std::vector<double> m_fresh;            // scratch of build
    std::vector<double> m_prefix;           // scratch of forwardTable
    STaylorScratch m_taylor;                // scratch of taylorRow
    std::vector<SDividedDifference> m_row;  // scratch of taylorRow
};

}  // namespace ostrel

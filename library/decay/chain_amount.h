// CChainAmount: the amount of the last member of a linear decay chain, to full relative accuracy.
#pragma once

#include <cstddef>
#include <vector>

#include "decay/wide_number.h"

namespace ostrel {

// Amount of the last of n chain members after `time` seconds, per unit amount of the first
// member at time 0 (the others start empty): the Bateman solution
//   N_n(t) = prod_{j<n} (lambda_j b_j) * sum_i exp(-lambda_i t) / prod_{j!=i} (lambda_j -
//   lambda_i),
// evaluated without the cancellation of that sum, so that the result keeps its relative
// accuracy however small it is, for any spread of the rates (stiff chains included), for equal
// and nearly equal rates, and for negative times (decay correction back in time).
//   rates:    lambda_1 ... lambda_n, total decay rates per second (0 for a stable last member);
//   branches: b_1 ... b_{n-1}, the fraction of member j's decays that lead to member j+1
//             (further entries are ignored).
// The evaluator keeps its scratch space from one call to the next.
class CChainAmount {
  public:
    double operator()(const std::vector<double>& rates, const std::vector<double>& branches,
                      double time);

    // The same for a decay path whose members carry m_decayRate and m_branchFraction.
    template <class Member>
    double operator()(const std::vector<Member>& path, double time) {
        m_rates.resize(path.size());
        m_branches.resize(path.size());
        for (std::size_t i = 0; i < path.size(); ++i) {
            m_rates[i] = path[i].m_decayRate;
            m_branches[i] = path[i].m_branchFraction;
        }
        return (*this)(m_rates, m_branches, time);
    }

  private:
    // A divided-difference table over sorted nodes.
    struct STable {
        std::vector<double> m_nodes;   // sorted nodes -lambda t
        std::vector<CWide> m_values;   // exp[x_i..x_j] at i * n + j; NaN until computed
        std::vector<double> m_errors;  // bound of each entry's relative error, rounding units
        bool m_built = false;
    };

    STable& forwardTable(const std::vector<double>& rates, double time);
    void build(STable& table, const std::vector<double>& rates, double time, const STable* known);
    const CWide& entry(std::size_t i, std::size_t j);
    void compute(std::size_t i, std::size_t j);
    void taylorRow(std::size_t i, std::size_t j);

    std::vector<double> m_rates;     // path input of the template form
    std::vector<double> m_branches;  // path input of the template form
    // Forward in time, the tables of the last path met, one per depth: a path that shares its
    // first members with that one reuses every entry whose nodes it shares.
    double m_pathTime = 0.0;
    std::vector<double> m_pathRates;
    std::vector<STable> m_tables;           // m_tables[d - 1] over the first d rates of m_pathRates
    STable m_backInTime;                    // back in time, one table per call
    STable* m_table = nullptr;              // the table being filled
    std::vector<std::size_t> m_knownIndex;  // scratch of build
    std::vector<double> m_fresh;            // scratch of build
    std::vector<double> m_shifted;          // scratch of taylorRow
    std::vector<double> m_series;           // scratch of taylorRow
    std::vector<double> m_sums;             // scratch of taylorRow
};

// One evaluation with a fresh evaluator.
double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time);

}  // namespace ostrel

// CAgingPlan: what aging a mixture needs that does not depend on the age, built once per mixture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "decay/bateman_solution.h"
#include "decay/chain_amount.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"
#include "nuclide/isotope_mixture.h"

namespace ostrel {

// The integer aging throws when a path reaches a nuclide without decay data: no record in the
// database, or decay modes without a half-life.
constexpr int kMissingRecord = 0;

// The decay paths of every nuclide of an input mixture, flattened into the list of their
// members in the order the aging walks them (depth first, earlier decay modes first), each
// with its exact Bateman coefficients; and the Bateman solutions those coefficients make. Each
// aging then costs one exponential per nuclide reached, the plain sums and their bounds, and
// the divided differences of the members whose plain sum is not exact at that age.
// The database is read-only while a plan made from it lives.
class CAgingPlan {
  public:
    using Solutions = std::map<CIsotope, CBatemanSolution>;

    // Walks the paths of the mixture's nuclides and fills `solutions` (emptied first). Throws
    // the integer 0 when a nuclide on a path has no record, or has decay modes but no
    // half-life; "Error, halflives equal" is printed for every pair of exactly equal rates on a
    // path, as the walk meets it.
    void build(const CIsotopeDatabase& database, const CIsotopeMixture& input,
               Solutions& solutions);

    // Fills `aged` (emptied first) with every reached nuclide's amount after `time` seconds, the
    // sum over its path members in the order of the walk; no cut to 0. Prints the equal-rate
    // messages again when the plan is aged more than once, as every aging reports them.
    void age(double time, CChainAmount& evaluator, CIsotopeMixture& aged);

  private:
    struct SNuclide {
        CIsotope m_isotope;
        std::size_t m_firstChild = 0;  // its decay modes in m_children
        std::size_t m_children = 0;
        bool m_resolved = false;  // record read
    };
    struct SChild {
        std::uint32_t m_nuclide;
        double m_branchFraction;  // share of the parent's decays passed on along the path
    };
    struct SMember {
        std::uint32_t m_nuclide;
        std::uint32_t m_head;     // nuclide of the path's first member
        std::size_t m_parent;     // the member before it on the path (kNoParent for a head)
        std::size_t m_depth;      // members on the path up to this one
        std::size_t m_firstTerm;  // its m_depth terms, head first, in m_coefficients
        double m_amount;          // input amount of the head
        double m_branchFraction;  // share of the parent's decays that reach it
        bool m_repeatedRates;
    };

    std::uint32_t indexOf(const CIsotope& isotope);
    void resolve(const CIsotopeDatabase& database, std::uint32_t nuclide);
    void walk(const CIsotopeDatabase& database, std::uint32_t head, double amount);
    void fillSolutions(Solutions& solutions) const;
    double memberAmount(std::size_t member, double time, CChainAmount& evaluator);

    std::vector<SNuclide> m_nuclides;
    std::map<CIsotope, std::uint32_t> m_index;  // nuclide -> place in m_nuclides
    std::vector<SChild> m_children;
    std::vector<SMember> m_members;
    std::vector<double> m_coefficients;         // per unit input amount
    std::vector<std::uint32_t> m_termNuclides;  // the nuclide of each coefficient's member
    // Per nuclide, apart from m_nuclides so that the agings' sums read them densely: per
    // second, 0 for a nuclide without decay modes.
    std::vector<double> m_decayRates;
    std::size_t m_equalRateReports = 0;
    bool m_agedOnce = false;
    // Scratch space of the agings.
    std::vector<double> m_survival;  // e^(-lambda t) per nuclide
    std::vector<double> m_totals;    // aged amount per nuclide
    std::vector<double> m_rates;     // one path's rates, for the divided differences
    std::vector<double> m_branches;  // one path's branch fractions
};

}  // namespace ostrel

// CAgingPlan: what aging a mixture needs that does not depend on the age, built once per mixture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decay/bateman_solution.h"
#include "decay/cancel_check.h"
#include "decay/chain_amount.h"
#include "decay/isotope_index.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"
#include "nuclide/isotope_mixture.h"

namespace ostrel {

// The reasons of the COstrelException aging throws when a path reaches a nuclide without decay
// data: no record in the database ("no data for Co-60 in the loaded library", with the nuclide
// that decays into it when it is no input nuclide), or decay modes without a half-life.
std::string NoDataReason(const CIsotope& isotope, const CIsotope* parent = nullptr);
std::string NoHalfLifeReason(const CIsotope& isotope);

// The decay network of an input mixture: every nuclide its paths reach, in an order where each
// comes after all nuclides that feed it, and per nuclide the Bateman solution of its amount,
//   N_j(t) = sum_i c_ji t^r e^(-lambda_i t)   (r > 0 only where a path holds equal rates),
// one term per nuclide i on a path to j (j itself included), each coefficient already summed
// over every path and input amount, with a rigorous bound of its rounding error. An aging costs
// one exponential per nuclide and one product per term. Where the bound shows a sum inexact (its
// terms cancel: young members of slow chains), the amount comes from the first of these whose
// bound holds: the parents' terms carried one step further; the paths back to the nearest
// members whose sums are exact, with those members' terms; every path to the nuclide, each by
// its divided differences (CChainAmount), exact at any age. Amounts are kept within
// kExactSumTolerance (2^-37) of their value, or below kNegligibleAmount (BoundShowsExact). The
// database is read-only while a plan made from it lives.
class CAgingPlan {
  public:
    // Reads the records the mixture's paths reach and works out the solutions. Throws
    // COstrelException when a nuclide on a path has no record, or has decay modes but no
    // half-life, and when the decay modes form a loop.
    void build(const CIsotopeDatabase& database, const CIsotopeMixture& input);

    // Whether the last build was for this very input: the same nuclides, the same amounts.
    bool isBuiltFor(const CIsotopeMixture& input) const;

    // Fills `aged` (emptied first) with every reached nuclide's amount after `time` seconds; no
    // cut to 0.
    void age(double time, CChainAmount& evaluator, CIsotopeMixture& aged);

    // How many times a path and a pair of exactly equal rates on it meet: once for every path
    // and every earlier member whose rate equals the last one's (each one "Error, halflives
    // equal" of the aging).
    std::uint64_t equalRateCount() const { return m_equalRateReports; }

    // The Bateman solution of a nuclide the paths reach (its input nuclides and its terms), or
    // nothing for a nuclide they do not reach.
    std::optional<CBatemanSolution> solution(const CIsotope& isotope) const;
    // The check that build, age and solution ask now and then; a check that says stop ends
    // them with CCancelled, the plan then to be built again.
    void setCancelCheck(CancelCheck check) { m_cancelCheck = std::move(check); }

  private:
    struct SEdge {
        std::uint32_t m_nuclide;  // the daughter (in m_children) or the parent (in m_parents)
        double m_branchFraction;  // share of the parent's decays passed on along the path
    };
    // A term c t^power e^(-lambda t) of a solution: the nuclide whose rate lambda is, the
    // coefficient (per the input's amounts) and the bound of its absolute rounding error.
    struct STerm {
        std::uint32_t m_nuclide;
        std::uint32_t m_power;
        double m_coefficient;
        double m_error;
    };
    struct SSurvival {
        double m_value;      // e^(-lambda t)
        double m_roundings;  // its relative error bound and a product's, in units of rounding
    };
    struct SNuclide {
        CIsotope m_isotope;
        std::size_t m_firstChild = 0;  // its decay modes and fission products in m_childEdges
        std::size_t m_children = 0;
        std::size_t m_firstParent = 0;  // the edges that feed it in m_parentEdges
        std::size_t m_parents = 0;
        std::size_t m_firstTerm = 0;  // its solution's terms in m_term*
        std::size_t m_terms = 0;
        double m_inputAmount = 0.0;
        bool m_input = false;
        bool m_resolved = false;  // record read
        // A path to it holds two exactly equal rates: its solution is no plain sum of
        // exponentials, and CBatemanSolution gets the per-path convention for it.
        bool m_repeatedRates = false;
        bool m_poweredTerms = false;  // its solution has terms c t^r e^(-lambda t) with r > 0
        bool m_poweredAbove = false;  // it or a nuclide on a path to it has such terms
    };

    std::uint32_t indexOf(const CIsotope& isotope);
    const CIsotope* parentOf(std::uint32_t nuclide) const;
    void resolve(const CIsotopeDatabase& database, std::uint32_t nuclide);
    void reachAll(const CIsotopeDatabase& database);
    void orderByFeeds();
    std::uint32_t memberOfALoop(const std::vector<std::uint32_t>& feedsLeft) const;
    void linkParents();
    void fillTerms(std::uint32_t nuclide);
    void feedTerm(std::uint32_t nuclide, std::uint32_t power, double fc, double feed, double error,
                  double gap);
    void addTerm(std::uint32_t nuclide, std::uint32_t power, double term, double carried,
                 double roundings);
    std::uint64_t equalRateReports(std::uint32_t ancestor, std::uint32_t nuclide);
    bool plainAmount(std::uint32_t nuclide, double time, double& amount) const;
    bool amountOverEdges(std::uint32_t nuclide, double time, double& amount) const;
    bool amountOverCut(std::uint32_t nuclide, double time, bool cutPowered, CChainAmount& evaluator,
                       double& amount);
    double amountOverPaths(std::uint32_t nuclide, double time, CChainAmount& evaluator);
    template <class Arrive, class Enter, class Leave>
    void walkBack(std::uint32_t nuclide, Arrive arrive, Enter enter, Leave leave) const;
    void enterPathEdge(const SEdge& edge, double time);
    void leavePathEdge();
    template <class Visit>
    void forEachPath(std::uint32_t nuclide, Visit visit) const;
    void addPathCoefficients(std::uint32_t nuclide, CBatemanSolution& solution) const;

    std::vector<SNuclide> m_nuclides;
    CIsotopeIndex m_index;                                     // -> place in m_nuclides
    std::vector<std::pair<CIsotope, std::uint32_t>> m_sorted;  // m_index in nuclide order
    std::vector<SEdge> m_childEdges;
    std::vector<SEdge> m_parentEdges;
    std::vector<std::uint32_t> m_order;  // every nuclide after those that feed it
    // Per nuclide, apart from m_nuclides so that the agings' sums read them densely: per
    // second, 0 for a nuclide without decay modes.
    std::vector<double> m_decayRates;
    std::vector<STerm> m_terms;  // the solutions' terms, each nuclide's together
    std::uint64_t m_equalRateReports = 0;
    std::size_t m_inputs = 0;  // the first m_inputs nuclides, in the input's order
    CancelCheck m_cancelCheck;
    // Scratch space of the builds and agings.
    // Per nuclide, the term of its rate being summed, together so that a term's sum is one
    // look-up (it is the builds' inner loop).
    struct SSum {
        double m_coefficient;
        double m_error;
        double m_rate;
        std::uint32_t m_seenBy;  // the nuclide whose terms last touched it
    };
    std::vector<SSum> m_sums;
    std::vector<std::uint32_t> m_touched;
    std::vector<STerm> m_poweredSums;         // the sums of the terms with a power of t
    std::vector<std::uint64_t> m_pathCounts;  // paths from the inputs to each nuclide
    std::vector<std::uint64_t> m_onward;      // paths on from one nuclide; 0 between counts
    std::vector<std::uint32_t> m_rank;        // place of each nuclide in m_order
    std::vector<SSurvival> m_survival;        // per nuclide
    std::vector<double> m_totals;             // aged amount per nuclide
    std::vector<char> m_plainExact;           // whether its own terms' sum is exact
    std::vector<double> m_rates;              // one path's rates, last member first
    std::vector<CWide> m_feeds;               // its products of lambda b t, by depth
};

}  // namespace ostrel

// Reference agings for the accuracy tests and benchmarks: the textbook Bateman sum of every
// path, and the exact amount of one decay path at a time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "decay/bateman_solution.h"
#include "decay/chain_amount.h"
#include "decay/decay_computer.h"
#include "nuclide/diagnostics.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"
#include "nuclide/isotope_mixture.h"

namespace ostrel {

// What the textbook Bateman sum makes of a mixture: the age in seconds, the aged amounts (each
// nuclide's total cut to 0 when negative, as the engine cuts them), every reached nuclide's
// solution, and the diagnostic of exactly equal rates the engine gives for the same paths.
struct SPlainAging {
    double m_age = 0.0;
    CIsotopeMixture m_aged;
    std::map<CIsotope, CBatemanSolution> m_solutions;
    CDiagnostics m_diagnostics;
};

// Ages `input` (atom fractions) by `years` with the textbook Bateman sum alone, every path walked
// and summed: the reference of the benchmarks and accuracy tests, which loses every digit of
// small amounts. Refuses what CDecayComputer::ageMixture refuses (a nuclide without a record,
// one that decays without a half-life), with the same COstrelException.
SPlainAging PlainSumAging(const CIsotopeDatabase& database, const CIsotopeMixture& input,
                          double years);

// The textbook Bateman sum of a path's last member, cut to 0 when negative; exact only where its
// terms do not cancel. The path's members before the last went through it already (their
// coefficients are reused); it fills the last member's coefficients and adds to equalRates the
// number of earlier members whose rate equals the last one's (their terms are left out).
double PlainPathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path,
                       std::uint64_t& equalRates);
double PlainPathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

// Amount of the last of n chain members after `time` seconds per unit amount of the first
// (CChainAmount's Bateman solution), from the rates lambda_1 ... lambda_n and the branches
// b_1 ... b_{n-1}, the fraction of member j's decays that lead to member j+1 (further entries
// are ignored).
double ChainAmount(CChainAmount& evaluator, const std::vector<double>& rates,
                   const std::vector<double>& branches, double time);
// One evaluation with a fresh evaluator.
double ChainAmount(const std::vector<double>& rates, const std::vector<double>& branches,
                   double time);

// CChainAmount over decay paths, with the scratch space of their rates and branches kept from
// one call to the next.
class CPathChainAmount {
  public:
    double operator()(const std::vector<CDecayComputer::CPathInfo>& path, double time);

  private:
    CChainAmount m_evaluator;
    std::vector<double> m_rates;
    std::vector<double> m_branches;
};

// The amount of a path's last member to full relative accuracy at any age, negative ages
// included (not cut to 0): its exact Bateman coefficients, then their plain sum where a
// rigorous bound of its rounding error shows it exact, else the divided differences. As for
// PlainPathAmount, the earlier members went through it already.
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path,
                          CPathChainAmount& evaluator);
double AccuratePathAmount(double time, std::vector<CDecayComputer::CPathInfo>& path);

}  // namespace ostrel

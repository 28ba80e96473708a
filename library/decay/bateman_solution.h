// CBatemanSolution: the sum of exponentials that gives one nuclide's amount at any age.
#pragma once

#include <map>
#include <set>

#include "nuclide/isotope.h"

namespace ostrel {

// One exponential term of a Bateman solution.
struct SContribution {
    CIsotope m_isotope;          // the path member whose decay rate is the term's rate
    double m_decayRate = 0.0;    // lambda of that member, per second
    double m_coefficient = 0.0;  // amount coefficient, already multiplied by the input amount
};

// e^x; every exponential of the aging goes through it.
double Exp(double x);

class CBatemanSolution {
  public:
    using ContributionMap = std::map<CIsotope, SContribution>;

    CBatemanSolution() = default;

    void setIsotope(const CIsotope& isotope) { m_isotope = isotope; }
    const CIsotope& getIsotope() const { return m_isotope; }
    void addChainParent(const CIsotope& parent) { m_chainParents.insert(parent); }
    // Adds the contribution's coefficient to the term of its nuclide (a new term starts at 0).
    void addContribution(const SContribution& contribution);
    // Adds the term of a nuclide that follows every nuclide of the terms already held.
    void appendContribution(const SContribution& contribution) {
        m_contributions.emplace_hint(m_contributions.end(), contribution.m_isotope, contribution);
    }
    // The input nuclides whose decay paths reach this nuclide.
    const std::set<CIsotope>& getChainParents() const { return m_chainParents; }
    const ContributionMap& getContributions() const { return m_contributions; }

    // Sum over the terms of coefficient x Exp(-lambda x years x kSecondsPerYear); no clamping. The
    // terms are the textbook Bateman coefficients: where the amount is small against them
    // (deep members and stable ends at young ages) the sum cancels and eval keeps few digits;
    // the aged mixture is computed without that loss. Members that share an exactly equal
    // decay rate stand for a term p(t) e^(-lambda t), which a sum of exponentials cannot
    // hold: the first of them carries the constant p(0) (so eval is finite and right at age
    // 0), the others 0.
    double eval(double years) const;

  private:
    std::set<CIsotope> m_chainParents;
    ContributionMap m_contributions;
    CIsotope m_isotope;
};

}  // namespace ostrel

// CDecayComputer: the decay engine; holds an input mixture and ages it along its decay chains.
#pragma once

#include <map>
#include <vector>

#include "decay/bateman_solution.h"
#include "decay/chain_amount.h"
#include "nuclide/decay_mode.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_data.h"
#include "nuclide/isotope_database.h"
#include "nuclide/isotope_mixture.h"

namespace ostrel {

// The share of the parent's decays that one of its decay modes passes on along a decay path:
// the mode's branch fraction at a branching; for a nuclide with a single mode, that mode's
// fraction when it lies in (0, 1) (the rest are decays without a single daughter, such as
// spontaneous fission), otherwise 1. For one of the parent's fission products, the fission
// branch times the product's independent yield per fission.
double PathBranchFraction(const CIsotopeData& parent, const CDecayMode& mode);

class CDecayComputer {
  public:
    // Seconds per year (365 days): ages are years at every interface, seconds inside.
    static constexpr double m_secs_per_year = 3.1536e7;

    // One member of a decay chain: the nuclide and the mode by which it turns into the next
    // member (nullptr for the last member, a nuclide without decay modes).
    struct CDecay {
        CIsotope m_isotope;
        const CDecayMode* m_decayMode = nullptr;
    };
    using DecayChain = std::vector<CDecay>;
    using DecayChains = std::vector<DecayChain>;

    // One member of the decay path being followed while aging.
    class CPathInfo {
      public:
        void setInfo(const CIsotope& isotope, double decayRate, double branchFraction) {
            m_isotope = isotope;
            m_decayRate = decayRate;
            m_branchFraction = branchFraction;
        }

        std::vector<double> m_coefficients;
        CIsotope m_isotope;
        double m_decayRate = 0.0;       // total rate, per second; 0 for a stable nuclide
        double m_branchFraction = 0.0;  // share of this member's decays that reach the next
        double m_survival = 1.0;        // e^(-decay rate x age), shared by the deeper members
        bool m_repeatedRates = false;   // two members up to this one have exactly equal rates
    };

    // Binds to the default database of the database manager (nullptr when there is none).
    CDecayComputer();

    // Sets the database, forgets the last aging; the input mixture is kept.
    void initialize(const CIsotopeDatabase* database);
    // Input amount of a nuclide, as an atom fraction; replaces an earlier amount.
    void addInputItem(const CIsotope& isotope, double amount);
    // Empties the input mixture.
    void clear();

    const CIsotopeDatabase* getDatabase() const { return m_database; }
    const CIsotopeData* getIsotopeData(const CIsotope& isotope) const;
    const CIsotopeMixture& getInputMixture() const { return m_inputMixture; }
    const CIsotopeMixture& getAgedMixture() const { return m_agedMixture; }
    // Age of the last aging, seconds.
    double getAge() const { return m_age; }
    // The Bateman solution of a nuclide reached by the last aging, or nullptr.
    const CBatemanSolution* getSolution(const CIsotope& isotope) const;

    // Every decay path from the nuclide to a stable end, depth first: paths through an earlier
    // decay mode come first at every branching, then those through the fission products in
    // their order. Throws the integer 0 when a nuclide on a path
    // (the nuclide itself included) has no record in the database, and COstrelException when
    // there is no database.
    DecayChains computeDecayChains(const CIsotope& isotope) const;

    // Accepts input unit code 0 (atom fractions); throws COstrelException for any other.
    void normalizeInputUnits();
    // Ages the whole input mixture by the given number of years (negative ages decay-correct
    // back in time). Throws COstrelException without a database, and the integer 0 when a
    // nuclide on a path has no record, or has decay modes but no half-life. Every path member's
    // amount keeps its relative accuracy at any age, however small it is; each nuclide's total is
    // cut to 0 when it is negative (back in time, a mixture no past state decays into).
    const CIsotopeMixture& ageMixture(double years);

    // Makes ageMixture use the textbook Bateman sum alone, as a reference for benchmarks and
    // accuracy tests; that sum loses every digit of small amounts.
    friend void UsePlainBatemanSum(CDecayComputer& computer, bool plain) {
        computer.m_plainSum = plain;
    }

  private:
    void buildAgingChain(double time, std::vector<CPathInfo>& path, CIsotope isotope,
                         double amount);
    // Follows every branch of a nuclide that has more than one (or fissions): the path so far
    // ends with the nuclide.
    void followBranches(double time, std::vector<CPathInfo>& path, const CIsotopeData& data,
                        double amount);
    void computeAddAgedIsotope(double time, const CIsotope& isotope, double amount,
                               std::vector<CPathInfo>& path);

    CIsotopeMixture m_inputMixture;
    CIsotopeMixture m_agedMixture;
    std::map<CIsotope, CBatemanSolution> m_solutions;
    const CIsotopeDatabase* m_database = nullptr;
    int m_inputUnits = 0;
    double m_age = 0.0;
    bool m_plainSum = false;
    CChainAmount m_chainAmount;  // scratch space of the path amounts
};

}  // namespace ostrel

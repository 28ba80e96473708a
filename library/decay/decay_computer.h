// CDecayComputer: the decay engine; holds an input mixture and ages it along its decay chains.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "decay/aging_plan.h"
#include "decay/bateman_solution.h"
#include "decay/cancel_check.h"
#include "decay/chain_amount.h"
#include "nuclide/decay_mode.h"
#include "nuclide/diagnostics.h"
#include "nuclide/emission_constants.h"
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

// The reason the decay engine refuses to work without a database.
constexpr const char* kNoDatabase = "no nuclear data loaded: the decay engine has no database";

// The power the decays of a mixture deposit, W per gram of the input (or W for a whole mass),
// by component of the evaluation's mean decay energies (ENDF-6 MF 8, MT 457). The energy the
// neutrinos carry away is not in those energies and is left out.
struct CDecayPower {
    double m_heavyParticles = 0.0;   // alphas, recoils, fission fragments (E_HP)
    double m_lightParticles = 0.0;   // electrons and positrons (E_LP)
    double m_electromagnetic = 0.0;  // gamma rays, X-rays, annihilation photons (E_EM)
    double total() const { return m_heavyParticles + m_lightParticles + m_electromagnetic; }
};

class CDecayComputer;

// Why the decay power of the aged mixture is not given (the aged nuclides whose data give no
// mean decay energies, the first few named); empty when it is.
std::string DecayPowerUnavailableReason(const CDecayComputer& decay);

// How the decay power is counted, for the outputs that show it.
constexpr const char* kDecayPowerNote =
    "mean decay energies of the data: alpha and heavy particles, electrons and light particles, "
    "photons; the energy carried away by neutrinos is not included";

class CDecayComputer {
  public:
    // Seconds per year of the emission constants (365 days).
    static constexpr double m_secs_per_year = kSecondsPerYear;
    // Avogadro's number of the emission constants: with a mixture's mean atomic mass it turns
    // amounts per atom into amounts per gram.
    static constexpr double m_avogadro = kAvogadro;
    // The curie, 3.7e10 decays per second by definition (NIST SP 811, appendix B.8).
    static constexpr double m_becquerels_per_curie = 3.7e10;

    // Codes of the unit of the input amounts given to addInputItem. normalizeInputUnits turns
    // every code into ATOM_FRACTIONS, which aging and everything after it work with.
    enum EInputUnits : int {
        ATOM_FRACTIONS = 0,  // atoms of the nuclide per atom of the mixture (0.95 for 95 %)
        MASS_FRACTIONS = 1,  // grams of the nuclide per gram of the mixture (0.95 for 95 %)
        BECQUERELS = 2,      // the nuclide's activity, decays per second (any total)
        CURIES = 3,          // the nuclide's activity in curies (any total)
    };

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

    // Sets the database, forgets the last aging; the input mixture is kept. The database is
    // read-only while it is set: what aging builds from it is kept for the next agings.
    void initialize(const CIsotopeDatabase* database);
    // Input amount of a nuclide, in the input units (an atom fraction unless setInputUnits said
    // otherwise); replaces an earlier amount.
    void addInputItem(const CIsotope& isotope, double amount);
    // The unit of the input amounts (an EInputUnits code); initialize resets it to
    // ATOM_FRACTIONS. A code outside EInputUnits is refused by normalizeInputUnits.
    void setInputUnits(int code) { m_inputUnits = code; }
    int getInputUnits() const { return m_inputUnits; }
    // Grams of the input material, when known: set by the caller for atom or mass fractions,
    // computed by normalizeInputUnits from activities. Absent, every answer is per gram.
    void setInputMass(std::optional<double> grams) { m_inputMass = grams; }
    bool hasInputMass() const { return m_inputMass.has_value(); }
    // Grams of the input material; 0 when no mass is known.
    double getInputMass() const { return m_inputMass.value_or(0.0); }
    // Empties the input mixture.
    void clear();
    // The check the long loops of aging and of the photon engine bound to this computer ask
    // now and then (see CancelCheck); a check that says stop ends them with CCancelled, and an
    // aging so ended leaves no aged mixture. Empty by default. Set it before the computer is
    // shared among threads.
    void setCancelCheck(CancelCheck check);
    const CancelCheck& getCancelCheck() const { return m_cancelCheck; }

    const CIsotopeDatabase* getDatabase() const { return m_database; }
    const CIsotopeData* getIsotopeData(const CIsotope& isotope) const;
    const CIsotopeMixture& getInputMixture() const { return m_inputMixture; }
    const CIsotopeMixture& getAgedMixture() const { return m_agedMixture; }
    // Age of the last aging, seconds.
    double getAge() const { return m_age; }
    // Counts the agings and initializations so far: a photon engine that built its line table
    // from an earlier count knows that table is stale.
    std::uint64_t getAgingCount() const { return m_agingCount; }
    // The Bateman solution of a nuclide reached by the last aging, or nullptr. Made when first
    // asked for, and then kept until the input or the database changes; safe to ask from several
    // threads at once.
    const CBatemanSolution* getSolution(const CIsotope& isotope) const;
    // What the last aging has to say about its result (kEqualHalflivesMessage with the number
    // of paths and equal-rate pairs that met); empty before the first aging and after a failed
    // one begins.
    const CDiagnostics& getDiagnostics() const { return m_diagnostics; }

    // Every decay path from the nuclide to a stable end, depth first: paths through an earlier
    // decay mode come first at every branching, then those through the fission products in
    // their order. Throws COstrelException when a nuclide on a path (the nuclide itself
    // included) has no record in the database (NoDataReason), and when there is no database.
    DecayChains computeDecayChains(const CIsotope& isotope) const;

    // Turns the input amounts into atom fractions and sets the input units to ATOM_FRACTIONS
    // (so a second call changes nothing):
    // - ATOM_FRACTIONS: kept as they are;
    // - MASS_FRACTIONS: x = W (w/M) / sum(w/M), with M the atomic masses and W the sum of the
    //   mass fractions w, so the total (for the 99.9 %-100 % check) is the one given;
    // - BECQUERELS, CURIES: atoms N = A / lambda with lambda the decay rate, then x = N / sum N
    //   (total 1); the input mass becomes sum(N M) / m_avogadro grams.
    // Throws COstrelException for any other code, for a nuclide without a record or (mass
    // fractions, activities) without an atomic mass, for a nuclide given as an activity that
    // has no half-life, and for amounts whose sums exceed the range of double. Nothing is
    // changed when it throws.
    void normalizeInputUnits();
    // Ages the whole input mixture by the given number of years (negative ages decay-correct
    // back in time). Throws COstrelException without a database, when the decay modes form a
    // loop, and when a nuclide on a path has no record (NoDataReason), or has decay modes but
    // no half-life (NoHalfLifeReason). Every nuclide's amount keeps its relative accuracy at any
    // age, however small it is (CAgingPlan); each nuclide's total is cut to 0 when it is negative
    // (back in time, a mixture no past state decays into).
    const CIsotopeMixture& ageMixture(double years);

    // Activities of the aged mixture, decays per second per gram of the input material
    // (lambda x N_A / M, with x the aged atom fraction and M the input's mean atomic mass,
    // computeAverageMass), one entry per aged nuclide (0 for a stable one). Empty before aging;
    // throws COstrelException when the input weighs nothing (no mass to count per).
    std::map<CIsotope, double> getActivities() const;
    // The same for the input mixture, the activities before aging (the atom fractions the
    // shares were turned into, per gram of the input): empty for an empty input; same refusal.
    std::map<CIsotope, double> getInputActivities() const;
    // One nuclide's activity per gram of input (0 when the aging did not reach it), and the sum
    // over the aged mixture; same units and refusals as getActivities.
    double getActivity(const CIsotope& isotope) const;
    double getTotalActivity() const;
    // The same for the whole input mass, decays per second; throw COstrelException when no
    // mass is known (hasInputMass).
    double getAbsoluteActivity(const CIsotope& isotope) const;
    double getTotalAbsoluteActivity() const;

    // Decay power of the aged mixture, W per gram of the input: per nuclide, the activity
    // (getActivities) times each mean energy per decay, for every aged nuclide that decays and
    // whose data give mean decay energies; and their sum. Same refusals as getActivities.
    std::map<CIsotope, CDecayPower> getDecayPowers() const;
    CDecayPower getDecayPower() const;
    // The same for the whole input mass, W; COstrelException when no mass is known.
    CDecayPower getAbsoluteDecayPower() const;
    // The aged nuclides of some activity whose data give no mean decay energies (an older data
    // directory): their power is not available and is not in getDecayPower.
    std::vector<CIsotope> getNuclidesWithoutDecayEnergies() const;

  private:
    // The input's mean atomic mass; COstrelException when the input weighs nothing.
    double meanInputMass() const;
    // lambda x N_A / M for every nuclide of the mixture, as getActivities describes.
    std::map<CIsotope, double> activitiesOf(const CIsotopeMixture& mixture) const;
    double inputMassOrThrow() const;

    CIsotopeMixture m_inputMixture;
    CIsotopeMixture m_agedMixture;
    // The solutions asked for so far, made under the guard so that engines sharing this
    // computer may ask from several threads; a copy of the computer (a result aged again)
    // takes them under the guard too.
    struct SSolutions {
        SSolutions() = default;
        SSolutions(const SSolutions& other) : m_map(other.copy()) {}
        SSolutions& operator=(const SSolutions& other) {
            if (this != &other) {
                std::map<CIsotope, CBatemanSolution> map = other.copy();
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_map = std::move(map);
            }
            return *this;
        }
        std::map<CIsotope, CBatemanSolution> copy() const {
            const std::lock_guard<std::mutex> lock(m_mutex);
            return m_map;
        }
        std::map<CIsotope, CBatemanSolution> m_map;
        mutable std::mutex m_mutex;
    };
    mutable SSolutions m_solutions;
    const CIsotopeDatabase* m_database = nullptr;
    int m_inputUnits = ATOM_FRACTIONS;
    double m_age = 0.0;
    std::optional<double> m_inputMass;
    std::uint64_t m_agingCount = 0;
    CDiagnostics m_diagnostics;  // of the last aging
    CChainAmount m_chainAmount;  // scratch space of the path amounts
    // The paths, coefficients and solutions of the input mixture, kept from one aging to the
    // next until the input or the database changes.
    CAgingPlan m_plan;
    bool m_planBuilt = false;
    CancelCheck m_cancelCheck;
};

}  // namespace ostrel

// CIsotopeData: everything the data give about one nuclide.
#pragma once

#include <vector>

#include "nuclide/decay_mode.h"
#include "nuclide/isotope.h"

namespace ostrel {

class CDatabaseBuilder;

// The evaluation's mean energies released per decay (ENDF-6 MF 8, MT 457, the first LIST after
// the half-life), eV: light particles (electrons, positrons; E_LP), electromagnetic radiation
// (gamma and X-rays, annihilation photons; E_EM) and heavy particles (alphas, recoils, fission
// fragments, neutrons, protons; E_HP). The neutrino energy is not among them.
struct SMeanDecayEnergies {
    double lightParticles = 0.0;
    double electromagnetic = 0.0;
    double heavyParticles = 0.0;
};

// A continuous gamma spectrum of the nuclide (the evaluation's STYP 0 continuum), per decay of
// the nuclide whatever its decay mode: the photons in each bin between consecutive edges (keV),
// spread evenly inside the bin.
struct SGammaContinuum {
    std::vector<double> m_binEdges;  // ascending; one more than m_photons
    std::vector<double> m_photons;

    bool empty() const { return m_photons.empty(); }
    double totalPhotons() const;
    // keV per decay: each bin's photons at its middle.
    double totalEnergy() const;
};

class CIsotopeData {
  public:
    using DecayIterator = std::vector<CDecayMode>::const_iterator;

    explicit CIsotopeData(const CIsotope& isotope);

    const CIsotope& getIsotope() const { return m_isotope; }
    // The printable name, NUL-terminated.
    const char* getName() const { return m_name; }
    // Half-life, seconds; 0 for a stable nuclide.
    double getHalflife() const { return m_halflife; }
    // Atomic mass, atomic mass units (g/mol); 0 until the data give one.
    double getAtomicMass() const { return m_atomicMass; }
    // Total decay rate ln 2 / T, per second. Defined only for a half-life above 0.
    double getDecayRate() const;
    // Partial decay rate of one of this record's modes: total rate times branch fraction.
    double getDecayRate(const DecayIterator& mode) const;
    int getNDecayModes() const { return static_cast<int>(m_decays.size()); }
    DecayIterator decaysBegin() const { return m_decays.begin(); }
    DecayIterator decaysEnd() const { return m_decays.end(); }

    // Spontaneous fission: the share of the decays that are fissions (0 for a nuclide that
    // does not fission, or whose data directory gives no products for it), the prompt
    // neutrons per fission, and the fission products, each a mode whose daughter is the
    // product and whose branch fraction is its independent yield per fission (the yields
    // add up to about 2, one per fragment).
    double getFissionBranch() const { return m_fissionBranch; }
    double getNeutronsPerFission() const { return m_neutronsPerFission; }
    // Fissions per second per atom: total decay rate times the fission branch.
    double getFissionRate() const;
    bool fissions() const { return m_fissionBranch > 0.0; }
    int getNFissionProducts() const { return static_cast<int>(m_fissionProducts.size()); }
    DecayIterator fissionProductsBegin() const { return m_fissionProducts.begin(); }
    DecayIterator fissionProductsEnd() const { return m_fissionProducts.end(); }
    // Calls visit(mode) for every branch out of the nuclide: the decay modes, then the fission
    // products (a product is a branch of the fission's share times its yield), the order in
    // which the decay paths are walked everywhere.
    template <class Visit>
    void forEachBranch(Visit visit) const {
        for (const CDecayMode& mode : m_decays) {
            visit(mode);
        }
        for (const CDecayMode& product : m_fissionProducts) {
            visit(product);
        }
    }
    // Whether the mode is one of this record's fission products (rather than a decay mode).
    bool isFissionProduct(const CDecayMode& mode) const;
    // Whether the data directory gives the nuclide's mean decay energies (older directories do
    // not); they are all 0 when it does not.
    bool hasMeanDecayEnergies() const { return m_hasMeanDecayEnergies; }
    const SMeanDecayEnergies& getMeanDecayEnergies() const { return m_meanDecayEnergies; }

    // The continuous gamma spectrum; empty for a nuclide without one (and for every nuclide of
    // an older data directory).
    const SGammaContinuum& getGammaContinuum() const { return m_gammaContinuum; }

    // Whether the nuclide decays at all: by a decay mode or by fission.
    bool decays() const { return !m_decays.empty() || fissions(); }

  private:
    friend class CDatabaseBuilder;

    CIsotope m_isotope;
    char m_name[12] = {};
    double m_halflife = 0.0;
    double m_atomicMass = 0.0;
    std::vector<CDecayMode> m_decays;
    double m_fissionBranch = 0.0;
    double m_neutronsPerFission = 0.0;
    std::vector<CDecayMode> m_fissionProducts;
    bool m_hasMeanDecayEnergies = false;
    SMeanDecayEnergies m_meanDecayEnergies;
    SGammaContinuum m_gammaContinuum;
};

}  // namespace ostrel

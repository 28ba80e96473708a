// CDatabaseBuilder: write access to decay data records, for code that builds a database.
#pragma once

#include <vector>

#include "nuclide/decay_mode.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_data.h"
#include "nuclide/photon.h"

namespace ostrel {

// The records have read accessors only; the conversion of a data directory, and programs or
// tests that assemble a database in code, write their fields through these functions.
class CDatabaseBuilder {
  public:
    // Sets the record's nuclide and rewrites its printable name.
    static void setIsotope(CIsotopeData& data, const CIsotope& isotope);
    static void setHalflife(CIsotopeData& data, double halflife);
    static void setAtomicMass(CIsotopeData& data, double atomicMass);
    static void setMeanDecayEnergies(CIsotopeData& data, const SMeanDecayEnergies& energies);
    // The continuous gamma spectrum: edges.size() - 1 bins of photons per decay.
    static void setGammaContinuum(CIsotopeData& data, const std::vector<double>& edges,
                                  const std::vector<double>& photons);

    // Appends a decay mode (type -1, no photons, no spectrum) and returns it. The reference is
    // valid until the next mode is added to the same record.
    static CDecayMode& addDecayMode(CIsotopeData& data, const CIsotope& daughter,
                                    double branchFraction);
    static void setType(CDecayMode& mode, int type);
    // Spontaneous fission: its share of the decays and the prompt neutrons per fission; then
    // the products one by one, each once (a caller merges a product named twice).
    static void setFission(CIsotopeData& data, double branch, double neutronsPerFission);
    static void addFissionProduct(CIsotopeData& data, const CIsotope& product, double yield);
    static void addPhoton(CDecayMode& mode, const CPhoton& photon);
    // Gives the mode its own spectrum of edges.size() - 1 bins.
    static void setBrem(CDecayMode& mode, const std::vector<double>& edges,
                        const std::vector<double>& values,
                        std::shared_ptr<const SElectronSpectrum> electrons = nullptr);

    static int type(const CDecayMode& mode) { return mode.m_type; }
    static const CDecayMode::CBrem* brem(const CDecayMode& mode) { return mode.m_brem.get(); }
    static double relError(const CPhoton& photon) { return photon.m_relError; }
};

}  // namespace ostrel

// CDatabaseBuilder: field writes on decay data records.
#include "nuclide/database_builder.h"

#include <memory>

namespace ostrel {

// Writes the fields of decay data records for code that assembles a database. The functions are
// static and keep nothing between calls: they assign or append to the record or mode passed in,
// without checking the values. A mode is first appended by addDecayMode, and its type, photons and
// spectrum are then written through the returned reference. Setting the isotope also rewrites the
// stored name, so the two stay in step.
void CDatabaseBuilder::setIsotope(CIsotopeData& data, const CIsotope& isotope) {
    data.m_isotope = isotope;
    isotope.toString(data.m_name);
}

void CDatabaseBuilder::setHalflife(CIsotopeData& data, double halflife) {
    data.m_halflife = halflife;
}

void CDatabaseBuilder::setAtomicMass(CIsotopeData& data, double atomicMass) {
    data.m_atomicMass = atomicMass;
}

// Raises the flag with the values, so energies that are all zero still count as given.
void CDatabaseBuilder::setMeanDecayEnergies(CIsotopeData& data,
                                            const SMeanDecayEnergies& energies) {
    data.m_meanDecayEnergies = energies;
    data.m_hasMeanDecayEnergies = true;
}

void CDatabaseBuilder::setGammaContinuum(CIsotopeData& data, const std::vector<double>& edges,
                                         const std::vector<double>& photons) {
    data.m_gammaContinuum.m_binEdges = edges;
    data.m_gammaContinuum.m_photons = photons;
}

CDecayMode& CDatabaseBuilder::addDecayMode(CIsotopeData& data, const CIsotope& daughter,
                                           double branchFraction) {
    CDecayMode mode;
    mode.m_type = -1;
    mode.m_branchFraction = branchFraction;
    mode.m_daughter = daughter;
    data.m_decays.push_back(std::move(mode));
    return data.m_decays.back();
}

void CDatabaseBuilder::setFission(CIsotopeData& data, double branch, double neutronsPerFission) {
    data.m_fissionBranch = branch;
    data.m_neutronsPerFission = neutronsPerFission;
}

// A product is stored as a decay mode with its yield as branch fraction, in a list apart from the
// decays.
void CDatabaseBuilder::addFissionProduct(CIsotopeData& data, const CIsotope& product,
                                         double yield) {
    CDecayMode mode;
    mode.m_type = -1;
    mode.m_branchFraction = yield;
    mode.m_daughter = product;
    data.m_fissionProducts.push_back(std::move(mode));
}

void CDatabaseBuilder::setType(CDecayMode& mode, int type) {
    mode.m_type = type;
}

void CDatabaseBuilder::addPhoton(CDecayMode& mode, const CPhoton& photon) {
    mode.m_photons.push_back(photon);
}

void CDatabaseBuilder::setBrem(CDecayMode& mode, const std::vector<double>& edges,
                               const std::vector<double>& values,
                               std::shared_ptr<const SElectronSpectrum> electrons) {
    auto brem = std::make_unique<CDecayMode::CBrem>();
    brem->m_electrons = std::move(electrons);
    // 13 edges give 12 bins; without the check for empty edges the count would be -1.
    brem->m_nBins = edges.empty() ? 0 : static_cast<int>(edges.size()) - 1;
    brem->m_binEdges = edges;
    brem->m_binValues = values;
    // Replaces and frees any spectrum the mode had before.
    mode.m_brem = std::move(brem);
}

}  // namespace ostrel

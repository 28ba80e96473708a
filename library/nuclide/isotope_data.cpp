// CIsotopeData: construction and decay rates.
#include "nuclide/isotope_data.h"

#include <cmath>

namespace ostrel {

// Fixes the printed name at construction; the per-mode and fission rates below are both shares of
// the total decay rate.
CIsotopeData::CIsotopeData(const CIsotope& isotope) : m_isotope(isotope) {
    m_isotope.toString(m_name);
}

double CIsotopeData::getDecayRate() const {
    return std::log(2.0) / m_halflife;
}

double CIsotopeData::getDecayRate(const DecayIterator& mode) const {
    return getDecayRate() * mode->getBranchFraction();
}

double CIsotopeData::getFissionRate() const {
    // Tested first because a half-life of 0 makes the total rate infinite, and infinity times a
    // zero branch is NaN.
    return fissions() ? getDecayRate() * m_fissionBranch : 0.0;
}

double SGammaContinuum::totalPhotons() const {
    double sum = 0.0;
    for (const double photons : m_photons) {
        sum += photons;
    }
    return sum;
}

double SGammaContinuum::totalEnergy() const {
    double sum = 0.0;
    for (std::size_t k = 0; k < m_photons.size() && k + 1 < m_binEdges.size(); ++k) {
        // 2 photons between 10 and 20 keV add 2 x 15 = 30 keV.
        sum += m_photons[k] * 0.5 * (m_binEdges[k] + m_binEdges[k + 1]);
    }
    return sum;
}

bool CIsotopeData::isFissionProduct(const CDecayMode& mode) const {
    // Compares addresses, not contents, so a copy of a product gives false.
    return !m_fissionProducts.empty() && &mode >= m_fissionProducts.data() &&
           &mode < m_fissionProducts.data() + m_fissionProducts.size();
}

}  // namespace ostrel

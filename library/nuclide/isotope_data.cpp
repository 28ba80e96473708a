// CIsotopeData: construction and decay rates.
#include "nuclide/isotope_data.h"

#include <cmath>

namespace ostrel {

// Fixes a nuclide's printed name at construction and derives its total, per-mode and fission rates
// on each call from the half-life and branch fractions.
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
    return fissions() ? getDecayRate() * m_fissionBranch : 0.0;
}

// Membership goes by address, not by value, so a copy of a fission product gives false.
bool CIsotopeData::isFissionProduct(const CDecayMode& mode) const {
    return !m_fissionProducts.empty() && &mode >= m_fissionProducts.data() &&
           &mode < m_fissionProducts.data() + m_fissionProducts.size();
}

}  // namespace ostrel

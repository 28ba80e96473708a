// CIsotopeMixture: the amount-weighted atomic mass.
#include "nuclide/isotope_mixture.h"

#include "nuclide/ostrel_exception.h"

namespace ostrel {

// Adds up amount times the atomic mass found in the bound database; one missing record fails the
// whole sum.
double CIsotopeMixture::computeAverageMass() const {
    if (m_database == nullptr) {
        throw COstrelException("the mixture is bound to no database, so it has no atomic masses");
    }
    double sum = 0.0;
    for (const auto& [isotope, amount] : *this) {
        const CIsotopeData* data = m_database->getIsotopeData(isotope);
        if (data == nullptr) {
            throw COstrelException("no data for " + isotope.toString() + " in the loaded library");
        }
        sum += amount * data->getAtomicMass();
    }
    // Amounts 1 and 1 with masses 10 and 20 give 30, not 15; an empty mixture gives 0.
    return sum;
}

}  // namespace ostrel

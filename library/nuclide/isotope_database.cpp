// CIsotopeDatabase: record lookup and creation.
#include "nuclide/isotope_database.h"

namespace ostrel {

const CIsotopeData* CIsotopeDatabase::getIsotopeData(const CIsotope& isotope) const {
    const auto found = m_isotopes.find(isotope);
    return found == m_isotopes.end() ? nullptr : found->second.get();
}

CIsotopeData* CIsotopeDatabase::accessIsotopeData(const CIsotope& isotope) {
    auto& record = m_isotopes[isotope];
    if (!record) {
        record = std::make_unique<CIsotopeData>(isotope);
    }
    return record.get();
}

}  // namespace ostrel

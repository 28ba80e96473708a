// CIsotopeDatabase: every nuclide record of one nuclear data library, keyed by nuclide.
#pragma once

#include <map>
#include <memory>

#include "nuclide/isotope.h"
#include "nuclide/isotope_data.h"

namespace ostrel {

// Owns its records; a record never moves, so pointers to it stay valid while the database
// lives. Filled once by the conversion of a data directory, read-only afterwards.
class CIsotopeDatabase {
public:
    using IsotopeMap = std::map<CIsotope, std::unique_ptr<CIsotopeData>>;
    using IsotopeIterator = IsotopeMap::const_iterator;

    CIsotopeDatabase() = default;
    CIsotopeDatabase(const CIsotopeDatabase&) = delete;
    CIsotopeDatabase& operator=(const CIsotopeDatabase&) = delete;
    ~CIsotopeDatabase() = default;

    // Records in ascending nuclide order; each element is (nuclide, record pointer).
    IsotopeIterator isotopesBegin() const { return m_isotopes.begin(); }
    IsotopeIterator isotopesEnd() const { return m_isotopes.end(); }
    int getNIsotopes() const { return static_cast<int>(m_isotopes.size()); }

    // The record of a nuclide, or nullptr when there is none.
    const CIsotopeData* getIsotopeData(const CIsotope& isotope) const;
    // The record of a nuclide, created empty when there is none. For building databases.
    CIsotopeData* accessIsotopeData(const CIsotope& isotope);

private:
    IsotopeMap m_isotopes;
};

}  // namespace ostrel

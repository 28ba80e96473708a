// CIsotopeMixture: the composition of a material, one amount per nuclide.
#pragma once

#include <map>

#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// An ordered map from nuclide to amount (iterated in nuclide order), bound to the database
// that supplies atomic masses. The database is not owned and outlives the mixture.
class CIsotopeMixture : public std::map<CIsotope, double> {
public:
    CIsotopeMixture() = default;

    void setDatabase(const CIsotopeDatabase* database) { m_database = database; }
    const CIsotopeDatabase* getDatabase() const { return m_database; }

    // Sum of amount x atomic mass over the entries (not divided by the total amount): the mean
    // atomic mass, g/mol, when the amounts are atom fractions adding up to 1. Throws
    // COstrelException when no database is bound or an entry has no record in it.
    double computeAverageMass() const;

private:
    const CIsotopeDatabase* m_database = nullptr;
};

}  // namespace ostrel

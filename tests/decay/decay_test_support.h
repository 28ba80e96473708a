// Small databases for the decay engine tests, built with CDatabaseBuilder.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "nuclide/database_builder.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"

namespace ostrel {
namespace testing {

inline CIsotope Iso(const char* name) {
    return CIsotope().fromString(name);
}

// Adds (or completes) a record with a half-life in seconds and decay modes (daughter, branch
// fraction); daughters get an empty record (stable) unless they have one already.
inline void AddNuclide(CIsotopeDatabase& database, const char* name, double halflife,
                       const std::vector<std::pair<const char*, double>>& modes = {}) {
    CIsotopeData& record = *database.accessIsotopeData(Iso(name));
    CDatabaseBuilder::setIsotope(record, Iso(name));
    CDatabaseBuilder::setHalflife(record, halflife);
    for (const auto& mode : modes) {
        CIsotopeData& daughter = *database.accessIsotopeData(Iso(mode.first));
        CDatabaseBuilder::setIsotope(daughter, Iso(mode.first));
        CDatabaseBuilder::addDecayMode(record, Iso(mode.first), mode.second);
    }
}

inline double Rate(double halflife) {
    return std::log(2.0) / halflife;
}

}  // namespace testing
}  // namespace ostrel

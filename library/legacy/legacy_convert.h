// Conversion of a data directory into an isotope database.
#pragma once

#include <memory>

#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// Reads the data directory of a canonical identifier and builds its isotope database; null
// (after a message on the error stream) when the directory yields no data. Exceptions of
// CLegacyCollection::Read (wrong type, no index file) pass through.
std::unique_ptr<CIsotopeDatabase> ConvertLegacy(const DatabaseId& id);

// Keeps branch fractions exactly as the files give them: nothing normalises them.
void FixupBranchRatios(CIsotopeDatabase& database);

// Gives every record whose atomic mass is still 0 the mass of the first decay data file found
// under its element-and-mass IDs (TH234, TH234A, TH234B, TH234M, TH234MA, TH234MB).
void FixupAtomicMasses(CIsotopeDatabase& database, const CLegacyCollection& collection);

}  // namespace ostrel

// MakeOnDemandDatabase: a database that reads a converter-made data directory as it is asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuclide/isotope_database.h"

namespace ostrel {

// A database of the data directory whose index holds indexIds, filled on demand. A lookup of
// a nuclide reads its own file (NuclideFileId) and the decay data and bremsstrahlung files its
// chains name, walks those chains as ConvertLegacy does and returns the record; the daughters
// are read when they are looked up in turn, so a problem reads only the files its chains reach.
// Iterating the database reads every index ID. A file that cannot be read, or that is not laid
// out as ostrel-convert writes (the nuclide its ID names, chains of the nuclide and its daughter
// only), leaves its nuclide without a record, with a diagnostic of the database naming the file.
//
// The records equal those of reading the whole directory because in that layout a nuclide's
// half-life, mass and decay modes come from its own file alone.
std::unique_ptr<CIsotopeDatabase> MakeOnDemandDatabase(const std::string& directory,
                                                       std::vector<std::string> indexIds);

}  // namespace ostrel

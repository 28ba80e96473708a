// A small database of real-shaped decay records for the facade tests, and the bundled one.
#pragma once

#include <memory>

#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// Cs-137 -> Ba-137m -> Ba-137 (and Cs-137 -> Ba-137), Co-60 -> Ni-60 with a bremsstrahlung
// spectrum, U-238 -> Th-234 -> Pa-234m (stable here). Rounded ENSDF half-lives and lines.
std::unique_ptr<CIsotopeDatabase> MakeSourceDatabase();

CIsotope Nuclide(const char* name);

// The repository's bundled data directory, loaded once (null when it cannot be read).
const CIsotopeDatabase* BundledDatabase();

}  // namespace ostrel

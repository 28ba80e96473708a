// In-code decay chains with ENDF/B-VIII.1 half-lives and branch fractions, for tests.
#pragma once

#include <vector>

#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"

namespace ostrel {
namespace testing {

// Adds a record for every nuclide of the chains below the heads the table was made from
// (endf_chains.inc): the uranium, actinium, thorium and neptunium series, Pu-241, Cf-252,
// Ra-226, Am-242m and the fission and activation products I-137, Mo-99, Te-132, Eu-152 and
// Ag-110m. Atomic masses are set to the mass number.
void AddEndfChains(CIsotopeDatabase& database);

// The heads of those chains.
std::vector<CIsotope> EndfChainHeads();

}  // namespace testing
}  // namespace ostrel

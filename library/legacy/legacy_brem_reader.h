// Reader of bremsstrahlung spectrum files (.BRM).
#pragma once

#include <string>

#include "legacy/legacy_records.h"
#include "nuclide/diagnostics.h"

namespace ostrel {

// The warning added to the diagnostics for a file that declares a number of spectra other than 1.
constexpr const char* kMultipleSpectraWarning =
    "Warning: Multiple spectra in brem file not supported\nOnly first spectrum read";

// Reads the first spectrum of directory/id.BRM into brem (adding kMultipleSpectraWarning to
// the diagnostics when the file declares a number of spectra other than 1). False when the file
// is missing or malformed; the record is then left as it was.
bool ReadLegacyBrem(CLegacyBrem& brem, const std::string& directory, const std::string& id,
                    CDiagnostics& diagnostics);

}  // namespace ostrel

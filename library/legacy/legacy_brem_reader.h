// Reader of bremsstrahlung spectrum files (.BRM).
#pragma once

#include <string>

#include "legacy/legacy_records.h"

namespace ostrel {

// Reads the first spectrum of directory/id.BRM into brem (with a warning on the error stream
// when the file declares a number of spectra other than 1). False when the file is missing or
// malformed; the record is then left as it was.
bool ReadLegacyBrem(CLegacyBrem& brem, const std::string& directory, const std::string& id);

}  // namespace ostrel

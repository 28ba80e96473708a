// Reader of spontaneous fission files (.SFY): prompt neutrons and fission product yields.
#pragma once

#include <string>

#include "legacy/legacy_records.h"
#include "nuclide/diagnostics.h"

namespace ostrel {

// Reads directory/id.SFY into fission. False when the file is missing; false with a message
// "file:line: ...; the file is not used" added to the diagnostics when it is malformed (a count
// that is no number or larger than the rows that follow, a nuclide name that names no nuclide, a
// nu-bar or yield that is negative or no finite number); the record is then left as it was. A
// product named on several rows gets the sum of their yields.
bool ReadLegacyFission(CLegacyFission& fission, const std::string& directory, const std::string& id,
                       CDiagnostics& diagnostics);

// Whether directory/id.SFY is there at all (a file, a directory, a link, a pipe). A fission
// file that is there but cannot be read is damaged, not absent: the loaders then refuse the
// nuclide, since without it the nuclide would pass for one that never fissions.
bool LegacyFissionFilePresent(const std::string& directory, const std::string& id);

}  // namespace ostrel

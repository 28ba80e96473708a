// Reader of decay data files (.GAM): name, mass, gamma lines and, for indexed IDs, chains.
#pragma once

#include <string>
#include <vector>

#include "legacy/legacy_records.h"

namespace ostrel {

// Reads directory/id.GAM into data; the chain section is read only when id is one of
// indexIds. False when the file is missing or malformed; what was read before a failure stays
// in data.
bool ReadLegacyData(CLegacyData& data, const std::string& directory, const std::string& id,
                    const std::vector<std::string>& indexIds);

// The same reader with the chain decision already made (for callers that look IDs up in
// their own index structure).
bool ReadLegacyDataFile(CLegacyData& data, const std::string& directory, const std::string& id,
                        bool readChains);

}  // namespace ostrel

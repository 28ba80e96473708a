// Record cache: the records of a whole data directory in one binary file beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "legacy/data_library_info.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// A fingerprint of a data directory's files: the name and modification time (nanoseconds) of
// the index, the README and every decay data, bremsstrahlung and fission yield file, hashed. Any
// change to any of them (a file edited, added, removed or replaced) changes it.
std::uint64_t DataDirectoryStamp(const std::string& directory);

// The cache file of a data directory: kRecordCacheName inside it.
std::string RecordCachePath(const std::string& directory);

// Fills in the database every record of the cache file that wanted() asks for (a record absent,
// or present but still empty), when the file was written for this stamp on a machine of the
// same number layout and is whole. False (and the database unchanged) otherwise.
bool ReadRecordCache(const std::string& path, std::uint64_t stamp, CIsotopeDatabase& database,
                     const std::function<bool(const CIsotope&)>& wanted);

// Writes every record of the database to the cache file, through a temporary file renamed over
// it when whole. Where the directory cannot be written nothing is written, and nothing is said:
// the cache only saves time.
void WriteRecordCache(const std::string& path, std::uint64_t stamp,
                      const CIsotopeDatabase& database);

}  // namespace ostrel

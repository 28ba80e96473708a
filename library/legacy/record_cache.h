// Record cache: the records of a whole data directory in one binary file beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "legacy/data_library_info.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// CRC-32 of the bytes, continuing from crc (0 to start): the polynomial of ISO 3309 and ITU-T
// V.42 (0x04C11DB7, reflected), computed eight bytes at a time ("slicing by 8": M.E. Kounavis,
// F.L. Berry, "A Systematic Approach to Building High Performance Software-Based CRC
// Generators", IEEE ISCC 2005). Every flipped bit and every burst of up to 32 bits changes it.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

// A key of a data directory's contents: the name, size and CRC-32 of the contents of the
// index, the README and every decay data, bremsstrahlung and fission yield file, combined with
// FNV-1a. Any change to any of them (a file edited, even with its time put back, added,
// removed or replaced) changes it. Reads every such file once.
std::uint64_t DataDirectoryContentKey(const std::string& directory);

// The cache file of a data directory: kRecordCacheName inside it.
std::string RecordCachePath(const std::string& directory);

// The records of the database in the cache's layout (without its head).
std::string EncodeRecords(const CIsotopeDatabase& database);

// A whole cache file: the head (layout version, number layout, the directory's content key, the
// size and CRC-32 of the records) followed by the records.
std::string RecordCacheText(std::uint64_t key, const std::string& records);

// Fills in the database every record of a cache file's text that wanted() asks for, when the
// text was written for this key on a machine of the same number layout, is whole (its CRC-32
// matches), and every value in it is one the data-file readers accept (finite and not negative,
// a half-life above 0 for a nuclide that decays, bin edges ascending, no nuclide twice, no decay
// path back to itself). False, with the database unchanged, otherwise.
bool DecodeRecordCache(const std::string& text, std::uint64_t key, CIsotopeDatabase& database,
                       const std::function<bool(const CIsotope&)>& wanted);

// DecodeRecordCache of the file at path (false when it is missing or not a regular file).
bool ReadRecordCache(const std::string& path, std::uint64_t key, CIsotopeDatabase& database,
                     const std::function<bool(const CIsotope&)>& wanted);

// Writes a cache file's text through a temporary file renamed over the old one when whole.
// Where the directory cannot be written nothing is written, and nothing is said: the cache
// only saves time.
void WriteRecordCache(const std::string& path, const std::string& text);

}  // namespace ostrel

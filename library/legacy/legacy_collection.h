// CLegacyCollection: the files of one data directory, read into records, and the data location.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "legacy/database_id.h"
#include "legacy/legacy_records.h"

namespace ostrel {

// The default data directory, relative to the working directory: "./data". Programs may point
// it elsewhere before the first database is requested.
extern const char* DefaultLegacyDataDir;

// The distribution directory of the installed library, <install prefix>/share/ostrel, fixed when
// the library is built: its data/ serves when the default data directory holds no index, its
// lib/ holds the distribution's default bin and line files.
std::string InstalledDistributionDir();

// Every decay data file named by the index, and every decay data and bremsstrahlung file their
// chains refer to, each read once. A temporary of the conversion into an isotope database.
class CLegacyCollection {
  public:
    // True when the identifier is not of type 0 (left unchanged). For type 0 an empty path
    // becomes OSTREL_LEGACYDATA if set, else OSTREL_DATA if set, else DefaultLegacyDataDir;
    // when that directory holds no index, the installed data directory (InstalledDistributionDir()
    // + "/data") if that one does.
    static bool CanonicalizeId(DatabaseId& id);

    // Reads the data directory id.second (used as given). Throws COstrelException for a type
    // other than 0 or a directory without an index file.
    void Read(const DatabaseId& id);

    std::map<std::string, CLegacyData> m_data;  // by ID
    std::map<std::string, CLegacyBrem> m_brem;  // by ID
};

// Same as CLegacyCollection::CanonicalizeId.
bool CanonicalizeId(DatabaseId& id);

// The ID of a file-name field: empty for "NO_FILE" or a text of four characters or fewer, else
// the text without its last four characters (the extension).
std::string LegacyFileToID(const char* fileName);

// Whether id is one of the index's IDs (whole, case-sensitive comparison).
bool LegacyFileHasChains(const std::string& id, const std::vector<std::string>& indexIds);

}  // namespace ostrel

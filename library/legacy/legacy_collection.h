// CLegacyCollection: the files of one data directory, read into records, and the data location.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "legacy/database_id.h"
#include "legacy/installed_distribution.h"
#include "legacy/legacy_records.h"
#include "nuclide/diagnostics.h"
#include "nuclide/isotope.h"

namespace ostrel {

// The default data directory, relative to the working directory: "./data". Programs may point
// it elsewhere before the first database is requested.
extern const char* DefaultLegacyDataDir;

// One place the default data directory is looked for: its path and what names it
// ("OSTREL_DATA", "the default", "OSTREL_HOME").
struct SDataPlace {
    std::string m_path;
    std::string m_origin;
};

// The places of the default data directory, in the order they are tried. A variable set to the
// empty text counts as unset. OSTREL_LEGACYDATA, else OSTREL_DATA, is the one place when set
// (the user chose it); otherwise DefaultLegacyDataDir, then $OSTREL_HOME/data when OSTREL_HOME
// is set, then the installed library's data (InstalledDistributionDir() + "/data") when that
// directory holds an index, then the data of the program's source tree (BuildTreeDataDir)
// when one was given and holds an index.
std::vector<SDataPlace> DefaultDataPlaces();

// Every decay data file named by the index, and every decay data and bremsstrahlung file their
// chains refer to, each read once. A temporary of the conversion into an isotope database.
class CLegacyCollection {
  public:
    // True when the identifier is not of type 0 (left unchanged). For type 0 an empty path
    // becomes the first of DefaultDataPlaces that holds an index file, or the first place when
    // none does (so the failure names the first place). A relative path (given, or a place) is
    // made absolute against the working directory of the first time it is canonicalized, and
    // gives that same absolute path for the rest of the process.
    static bool CanonicalizeId(DatabaseId& id);

    // Reads the data directory id.second (used as given). Throws COstrelException for a type
    // other than 0 or a directory without an index file. An ID the index repeats is read once.
    void Read(const DatabaseId& id);

    // Reads the decay data and bremsstrahlung files the members of a chain file name, each
    // the first time it is named (chain sections of the IDs in indexIds included).
    void readFilesNamedBy(const CLegacyData& chainFile, const std::string& directory,
                          const std::unordered_set<std::string_view>& indexIds);

    std::map<std::string, CLegacyData> m_data;  // by ID
    std::map<std::string, CLegacyBrem> m_brem;  // by ID
    // Index IDs whose decay data file could not be read (missing, malformed, not a file), in
    // index order: their nuclides have no data of their own.
    std::vector<std::string> m_unreadable;
    // Spontaneous fission files (ID.SFY) of the index's nuclides whose chains include one
    // ending in fission, by ID.
    std::map<std::string, CLegacyFission> m_fission;
    // Index IDs whose fission file is there but could not be read, in index order: their
    // nuclides are left out of the database, so a problem that reaches one is refused.
    std::vector<std::string> m_unreadableFission;
    // What reading the files said about the ones it read (a fission file left out with its
    // line, a spectrum cut to its first).
    CDiagnostics m_diagnostics;
};

// Whether one of the file's chains ends in spontaneous fission (its second member is named
// "fission"): such a nuclide may have a fission file.
bool LegacyHasFissionChain(const CLegacyData& data);

// The fission branch of such a chain: the branch fraction of its first member (0 without one).
double LegacyFissionBranch(const CLegacyData& data);

// Same as CLegacyCollection::CanonicalizeId.
bool CanonicalizeId(DatabaseId& id);

// The ID of a file-name field: empty for "NO_FILE" or a text of four characters or fewer, else
// the text without its last four characters (the extension).
std::string LegacyFileToID(const char* fileName);

// The ID of a nuclide's own decay data file in a directory ostrel-convert writes: the upper-case
// symbol, the mass number and, for an isomer, "M" or "M<n>" (CS137, BA137M, TA180M2). Empty for
// an atomic number outside the element table.
std::string NuclideFileId(const CIsotope& isotope);
// The nuclide whose own file NuclideFileId names, or an invalid nuclide when id names none.
CIsotope NuclideOfFileId(const std::string& id);

// Whether id is one of the index's IDs (whole, case-sensitive comparison).
bool LegacyFileHasChains(const std::string& id, const std::vector<std::string>& indexIds);

}  // namespace ostrel

// Conversion of a data directory into an isotope database.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// Why a data directory whose index names no readable decay data file gives no database.
constexpr const char* kNoDataFilesMessage =
    "Unable to read legacy DB files; Check OSTREL_DATA or OSTREL_LEGACYDATA environment "
    "variable.";

// Reads the data directory of a canonical identifier and builds its isotope database; null
// when the directory yields no data (kNoDataFilesMessage says so). Exceptions of
// CLegacyCollection::Read (wrong type, no index file) pass through. What the reading said
// (files left out, spectra cut to their first) is in the database's diagnostics.
//
// A directory ostrel-convert made is first checked against the completeness mark of its README
// (an incomplete one is refused: COstrelException, its reason naming it) and then read on
// demand: a lookup reads the file of the nuclide asked for and the files its chains name,
// nothing else (see MakeOnDemandDatabase). Any other directory is read whole.
//
// A nuclide whose own decay data file (its index ID) cannot be read never passes for a stable
// nuclide: its record is left out, with a diagnostic naming the file, so a problem that
// reaches it is refused.
std::unique_ptr<CIsotopeDatabase> ConvertLegacy(const DatabaseId& id);

// Reads the whole directory at once, whatever made it: every index ID and every file their
// chains name, then the chain walk over all of them (ConvertLegacy's way for a user's directory).
std::unique_ptr<CIsotopeDatabase> ConvertLegacyWhole(const DatabaseId& id);

// Builds decay data records from chain files, one file at a time, as ConvertLegacy's walk does:
// the head's mass, the members' half-lives, one decay mode per new link with the photons and
// spectrum of its files in the collection. Records that already exist keep their nuclide and
// name untouched, so a walk never writes to a record of another chain file's nuclide unless
// the chain describes it as a parent. The file's nuclide (its index ID id) gets its spontaneous
// fission when the collection holds its fission file: the branch, the prompt neutrons and a
// record for every product.
class CChainWalker {
  public:
    void walk(CIsotopeDatabase& database, CLegacyCollection& collection, const std::string& id,
              const CLegacyData& chainFile);
    // The nuclide a name field gives (invalid when it names none), parsed once per name.
    CIsotope parse(const char* name);

  private:
    std::unordered_map<std::string, CIsotope> m_parsed;
};

// The diagnostic for a nuclide whose decay data file cannot be read.
std::string UnreadableDataMessage(const std::string& directory, const std::string& id,
                                  const CIsotope& isotope);

// The diagnostic for a nuclide whose fission file (ID.SFY) is there but cannot be read.
std::string UnreadableFissionMessage(const std::string& directory, const std::string& id,
                                     const CIsotope& isotope);

// Keeps branch fractions exactly as the files give them: nothing normalises them.
void FixupBranchRatios(CIsotopeDatabase& database);

// Gives every record whose atomic mass is still 0 the mass of the first decay data file found
// under its element-and-mass IDs (TH234, TH234A, TH234B, TH234M, TH234MA, TH234MB).
void FixupAtomicMasses(CIsotopeDatabase& database, const CLegacyCollection& collection);

}  // namespace ostrel

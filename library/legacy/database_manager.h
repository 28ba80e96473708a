// CDatabaseManager: the process-wide cache of isotope databases, one per data directory.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "legacy/database_id.h"
// The installed data of a program built with find_package(ostrel) (see that header).
#include "legacy/installed_distribution.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// Builds a database the first time a data directory is asked for and hands out the same
// database for every later request. Single-threaded.
class CDatabaseManager {
  public:
    CDatabaseManager(const CDatabaseManager&) = delete;
    CDatabaseManager& operator=(const CDatabaseManager&) = delete;
    // Deletes every database and clears the class-wide instance pointer, so that a later
    // getDatabaseManager() creates a fresh, empty manager. Nothing in the library calls it: the
    // databases normally live until the process ends.
    ~CDatabaseManager();

    // The instance, created on first use. The caller does not own it.
    static CDatabaseManager* getDatabaseManager();
    // The database of (type, path), or nullptr. An empty path is the default data directory:
    // OSTREL_LEGACYDATA, else OSTREL_DATA, else DefaultLegacyDataDir.
    static const CIsotopeDatabase* getIsotopeDatabase(int type, std::string path);

    // Number of cached identifiers, null results included.
    int getNDatabases() const { return static_cast<int>(m_databases.size()); }

  private:
    CDatabaseManager() = default;

    // The one instance, null until first use and again after its destruction.
    static CDatabaseManager* m_instance;

    // Keyed by canonical identifier; a null entry remembers a directory that held no data.
    std::map<DatabaseId, std::unique_ptr<CIsotopeDatabase>> m_databases;
};

}  // namespace ostrel

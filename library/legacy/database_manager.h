// CDatabaseManager: the process-wide cache of isotope databases, one per data directory.
//
//     const ostrel::CIsotopeDatabase* database =
//         ostrel::CDatabaseManager::getIsotopeDatabase(0, "");  // the default data directory
//     if (database == nullptr) {
//         std::cerr << "no data: " << ostrel::CDatabaseManager::getLoadError(0, "") << '\n';
//     }
//     const ostrel::CResult result = ostrel::Compute(ostrel::ParseProblemText(text), *database);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/database_id.h"
// The installed data of a program built with find_package(ostrel) (see that header).
#include "legacy/installed_distribution.h"
#include "nuclide/isotope_database.h"

namespace ostrel {

// Builds a database the first time a data directory is asked for and hands out the same
// database for every later request, as long as the directory's README and index stay as they
// were (DataDirectoryMark): a request after a re-conversion builds a new database of the new
// files, and the old one, which refuses to read more from the changed directory, stays alive
// for whoever holds it. Safe to call from several threads at once: each directory
// is loaded by one of them while the others wait, and the database it hands out is shared
// read-only afterwards (records a problem needs later are filled in under the database's own
// lock, see CIsotopeDatabase).
class CDatabaseManager {
  public:
    CDatabaseManager(const CDatabaseManager&) = delete;
    CDatabaseManager& operator=(const CDatabaseManager&) = delete;
    // Deletes every database and clears the class-wide instance pointer, so that a later
    // getDatabaseManager() creates a fresh, empty manager. Nothing in the library calls it: the
    // databases normally live until the process ends. No other thread may use the manager or
    // one of its databases meanwhile.
    ~CDatabaseManager();

    // The instance, created on first use. The caller does not own it.
    static CDatabaseManager* getDatabaseManager();
    // The database of (type, path), or nullptr. An empty path is the default data directory:
    // OSTREL_LEGACYDATA, else OSTREL_DATA, else DefaultLegacyDataDir.
    static const CIsotopeDatabase* getIsotopeDatabase(int type, std::string path);

    // Why the last request for (type, path), as given, found no database although the
    // directory holds an index ("incomplete data directory ...", kNoDataFilesMessage); empty
    // when it found one, when the directory has no index (no data directory is there), or
    // when it was never made. The library prints nothing: a program shows this reason itself.
    static std::string getLoadError(int type, std::string path);

    // Number of cached identifiers, null results included.
    int getNDatabases() const;

  private:
    CDatabaseManager() = default;

    const CIsotopeDatabase* findOrLoad(DatabaseId id);

    // The one instance, null until first use and again after its destruction; guarded by
    // s_instanceMutex.
    static CDatabaseManager* m_instance;
    static std::mutex s_instanceMutex;

    // Held while the cache is searched and while a directory is loaded into it, so two threads
    // asking for the same directory at once load it once.
    mutable std::mutex m_mutex;
    struct SEntry {
        std::unique_ptr<CIsotopeDatabase> m_database;  // null for a directory without data
        std::string m_mark;                            // DataDirectoryMark when it was loaded
    };
    // Keyed by canonical identifier; a null database remembers a directory that held no data.
    std::map<DatabaseId, SEntry> m_databases;
    // Databases of directories that changed since: handed out before, so never freed early.
    std::vector<std::unique_ptr<CIsotopeDatabase>> m_replaced;
    // The reason of the last failed request, by identifier as given.
    std::map<DatabaseId, std::string> m_loadErrors;
};

}  // namespace ostrel

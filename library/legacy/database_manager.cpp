// CDatabaseManager: builds each data directory's isotope database once and caches it.
#include "legacy/database_manager.h"

#include <exception>
#include <string>
#include <utility>

#include "legacy/data_library_info.h"
#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"
#include "legacy/legacy_index_reader.h"

namespace ostrel {

CDatabaseManager* CDatabaseManager::m_instance = nullptr;
std::mutex CDatabaseManager::s_instanceMutex;

CDatabaseManager::~CDatabaseManager() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_databases.clear();
        m_replaced.clear();
    }
    const std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (m_instance == this) {
        m_instance = nullptr;
    }
}

CDatabaseManager* CDatabaseManager::getDatabaseManager() {
    const std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (m_instance == nullptr) {
        // Owned through the class-wide pointer for the rest of the process (or until someone
        // deletes it); databases handed out must outlive every caller.
        m_instance = new CDatabaseManager();
    }
    return m_instance;
}

int CDatabaseManager::getNDatabases() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_databases.size());
}

const CIsotopeDatabase* CDatabaseManager::getIsotopeDatabase(int type, std::string path) {
    return getDatabaseManager()->findOrLoad(DatabaseId(type, std::move(path)));
}

std::string CDatabaseManager::getLoadError(int type, std::string path) {
    CDatabaseManager* manager = getDatabaseManager();
    const std::lock_guard<std::mutex> lock(manager->m_mutex);
    const auto found = manager->m_loadErrors.find(DatabaseId(type, std::move(path)));
    return found == manager->m_loadErrors.end() ? std::string() : found->second;
}

const CIsotopeDatabase* CDatabaseManager::findOrLoad(DatabaseId id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const DatabaseId asked = id;
    if (id.first != 0) {
        m_loadErrors[asked] = "database type " + std::to_string(id.first) + " of '" + id.second +
                              "' is not served: only type 0, a data directory, is";
        return nullptr;
    }
    // The empty path is resolved anew on every request, so a changed environment is seen; a
    // relative one is made absolute once, so a later change of directory is not.
    CanonicalizeId(id);
    std::string mark = DataDirectoryMark(id.second);
    const auto known = m_databases.find(id);
    if (known != m_databases.end() && known->second.m_mark == mark) {
        if (known->second.m_database == nullptr) {
            m_loadErrors[asked] = kNoDataFilesMessage;
        }
        return known->second.m_database.get();
    }
    // A directory loaded before and since removed or torn keeps its database, which reads
    // nothing more from it.
    const CIsotopeDatabase* const previous =
        known != m_databases.end() ? known->second.m_database.get() : nullptr;
    std::unique_ptr<CIsotopeDatabase> database;
    try {
        database = ConvertLegacy(id);
    } catch (const CNoIndexError&) {
        // No data directory there at all: nothing is cached, and there is no reason to keep
        // beyond the place itself, which the caller names.
        m_loadErrors.erase(asked);
        return previous;
    } catch (const std::exception& error) {
        // An incomplete directory, no readable data, or any other failure: nothing is cached,
        // so a later request retries; the reason is kept for getLoadError.
        m_loadErrors[asked] = error.what();
        return previous;
    }
    if (database == nullptr) {
        m_loadErrors[asked] = kNoDataFilesMessage;
    } else {
        m_loadErrors.erase(asked);
    }
    if (known != m_databases.end()) {
        m_replaced.push_back(std::move(known->second.m_database));
        m_databases.erase(known);
    }
    // A null result (an index but no readable data) is cached too: it is not read again.
    const CIsotopeDatabase* result = database.get();
    m_databases.emplace(std::move(id), SEntry{std::move(database), std::move(mark)});
    return result;
}

}  // namespace ostrel

// CDatabaseManager: builds each data directory's isotope database once and caches it.
#include "legacy/database_manager.h"

#include <utility>

#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"

namespace ostrel {

CDatabaseManager* CDatabaseManager::m_instance = nullptr;
std::mutex CDatabaseManager::s_instanceMutex;

CDatabaseManager::~CDatabaseManager() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_databases.clear();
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

const CIsotopeDatabase* CDatabaseManager::findOrLoad(DatabaseId id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto exact = m_databases.find(id);
    if (exact != m_databases.end()) {
        return exact->second.get();
    }
    if (id.first != 0) {
        return nullptr;
    }
    // The empty path is resolved anew on every request, so a changed environment is seen.
    CanonicalizeId(id);
    const auto canonical = m_databases.find(id);
    if (canonical != m_databases.end()) {
        return canonical->second.get();
    }
    std::unique_ptr<CIsotopeDatabase> database;
    try {
        database = ConvertLegacy(id);
    } catch (...) {
        // No index file, an incomplete directory, or any other failure: nothing is cached, so
        // a later request retries.
        return nullptr;
    }
    // A null result (an index but no readable data) is cached too: it is not read again.
    const CIsotopeDatabase* result = database.get();
    m_databases.emplace(std::move(id), std::move(database));
    return result;
}

}  // namespace ostrel

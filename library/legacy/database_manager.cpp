// CDatabaseManager: builds each data directory's isotope database once and caches it.
#include "legacy/database_manager.h"

#include <utility>

#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"

namespace ostrel {

CDatabaseManager* CDatabaseManager::m_instance = nullptr;

CDatabaseManager::~CDatabaseManager() {
    m_databases.clear();
    if (m_instance == this) {
        m_instance = nullptr;
    }
}

CDatabaseManager* CDatabaseManager::getDatabaseManager() {
    if (m_instance == nullptr) {
        // Owned through the class-wide pointer for the rest of the process (or until someone
        // deletes it); databases handed out must outlive every caller.
        m_instance = new CDatabaseManager();
    }
    return m_instance;
}

const CIsotopeDatabase* CDatabaseManager::getIsotopeDatabase(int type, std::string path) {
    CDatabaseManager* manager = getDatabaseManager();
    DatabaseId id(type, std::move(path));
    const auto exact = manager->m_databases.find(id);
    if (exact != manager->m_databases.end()) {
        return exact->second.get();
    }
    if (type != 0) {
        return nullptr;
    }
    // The empty path is resolved anew on every request, so a changed environment is seen.
    CanonicalizeId(id);
    const auto canonical = manager->m_databases.find(id);
    if (canonical != manager->m_databases.end()) {
        return canonical->second.get();
    }
    std::unique_ptr<CIsotopeDatabase> database;
    try {
        database = ConvertLegacy(id);
    } catch (...) {
        // No index file, or any other failure: nothing is cached, so a later request retries.
        return nullptr;
    }
    // A null result (an index but no readable data) is cached too: it is not read again.
    const CIsotopeDatabase* result = database.get();
    manager->m_databases.emplace(std::move(id), std::move(database));
    return result;
}

}  // namespace ostrel

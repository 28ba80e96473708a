// CIsotopeDatabase: record lookup and creation, filled at once or on demand.
#include "nuclide/isotope_database.h"

#include <utility>

namespace ostrel {

// Keeps the records in a map that counts as complete from the start without a source, and is
// otherwise filled through the source under the mutex. A lookup asks the source for one nuclide;
// iterating or counting asks for everything, after which lookups skip the lock.
CIsotopeDatabase::CIsotopeDatabase(RecordSource source)
    : m_source(std::move(source)), m_complete(!m_source) {}

void CIsotopeDatabase::completeFromSource() const {
    if (m_complete.load(std::memory_order_acquire)) {
        return;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Another thread may have finished the fill while this one waited; the mutex already gives the
    // ordering, so relaxed is enough.
    if (m_complete.load(std::memory_order_relaxed)) {
        return;
    }
    m_source(const_cast<CIsotopeDatabase&>(*this), nullptr);
    m_source = nullptr;
    // Stored last, so a thread that reads true also sees the finished map.
    m_complete.store(true, std::memory_order_release);
}

CIsotopeDatabase::IsotopeIterator CIsotopeDatabase::isotopesBegin() const {
    completeFromSource();
    return m_isotopes.begin();
}

CIsotopeDatabase::IsotopeIterator CIsotopeDatabase::isotopesEnd() const {
    completeFromSource();
    return m_isotopes.end();
}

int CIsotopeDatabase::getNIsotopes() const {
    completeFromSource();
    return static_cast<int>(m_isotopes.size());
}

const CIsotopeData* CIsotopeDatabase::findRecord(const CIsotope& isotope) const {
    const auto found = m_isotopes.find(isotope);
    return found == m_isotopes.end() ? nullptr : found->second.get();
}

const CIsotopeData* CIsotopeDatabase::getIsotopeData(const CIsotope& isotope) const {
    if (m_complete.load(std::memory_order_acquire)) {
        return findRecord(isotope);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Empty if a full fill finished after the unlocked check above; calling an empty std::function
    // would throw.
    if (m_source) {
        m_source(const_cast<CIsotopeDatabase&>(*this), &isotope);
    }
    return findRecord(isotope);
}

CIsotopeData* CIsotopeDatabase::accessIsotopeData(const CIsotope& isotope) {
    auto& record = m_isotopes[isotope];
    if (!record) {
        record = std::make_unique<CIsotopeData>(isotope);
    }
    return record.get();
}

}  // namespace ostrel

// CIsotopeDatabase: every nuclide record of one nuclear data library, keyed by nuclide.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "nuclide/diagnostics.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_data.h"

namespace ostrel {

// Owns its records; a record never moves, so pointers to it stay valid while the database
// lives. Filled by the conversion of a data directory, read-only afterwards.
//
// A database may instead be filled on demand: a record source, given the database and the
// nuclide a lookup asks for, adds that nuclide's record and the records it leads to; given no
// nuclide it adds everything it has. It runs under the database's lock, so lookups from
// several threads at once are safe and each record is filled once, before any lookup returns
// it; records already handed out are never written again. Iterating or counting the records
// fills everything first.
class CIsotopeDatabase {
  public:
    using IsotopeMap = std::map<CIsotope, std::unique_ptr<CIsotopeData>>;
    using IsotopeIterator = IsotopeMap::const_iterator;
    using RecordSource = std::function<void(CIsotopeDatabase&, const CIsotope*)>;

    CIsotopeDatabase() = default;
    explicit CIsotopeDatabase(RecordSource source);
    CIsotopeDatabase(const CIsotopeDatabase&) = delete;
    CIsotopeDatabase& operator=(const CIsotopeDatabase&) = delete;
    ~CIsotopeDatabase() = default;

    // Records in ascending nuclide order; each element is (nuclide, record pointer).
    IsotopeIterator isotopesBegin() const;
    IsotopeIterator isotopesEnd() const;
    int getNIsotopes() const;

    // The record of a nuclide, or nullptr when there is none.
    const CIsotopeData* getIsotopeData(const CIsotope& isotope) const;
    // The record of a nuclide, created empty when there is none. For building databases (and
    // for record sources, which are called with the lock held).
    CIsotopeData* accessIsotopeData(const CIsotope& isotope);
    // The record as it stands, without asking the record source or taking the lock. For
    // record sources and for code that builds a database.
    const CIsotopeData* findRecord(const CIsotope& isotope) const;
    bool hasRecord(const CIsotope& isotope) const { return findRecord(isotope) != nullptr; }
    const IsotopeMap& currentRecords() const { return m_isotopes; }
    // Removes a record nobody has been handed yet. For record sources.
    void removeRecord(const CIsotope& isotope) { m_isotopes.erase(isotope); }

    // What reading the data said so far (files left out, spectra cut to their first), each
    // distinct message once: those of the whole read, and of every record filled on demand
    // since. Safe from several threads at once; the record source adds while it fills.
    CDiagnostics getDiagnostics() const { return m_diagnostics.snapshot(); }
    void addDiagnostics(const CDiagnostics& diagnostics) { m_diagnostics.add(diagnostics); }

  private:
    // Fills everything once and drops the source; afterwards lookups need no lock.
    void completeFromSource() const;

    IsotopeMap m_isotopes;
    // Filling on demand mutates the map under a logically const lookup, hence mutable.
    mutable RecordSource m_source;
    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_complete{true};
    CDiagnosticLog m_diagnostics;
};

}  // namespace ostrel

// MakeOnDemandDatabase: reads a nuclide's files the first time it is looked up.
#include "legacy/on_demand_database.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_fission_reader.h"
#include "legacy/record_cache.h"
#include "nuclide/database_builder.h"

namespace ostrel {

namespace {

// Suffixes tried after the element-and-mass ID when a record still lacks its atomic mass, in
// the order of FixupAtomicMasses.
constexpr const char* kMassIdSuffixes[] = {"", "A", "B", "M", "MA", "MB"};

// The largest chain of the converter's layout: the nuclide and its daughter.
constexpr std::size_t kMembersPerChain = 2;

// The record source of one data directory; the database calls it under its lock.
class COnDemandLoader {
  public:
    COnDemandLoader(std::string directory, std::vector<std::string> indexIds)
        : m_directory(std::move(directory)) {
        std::unordered_set<std::string> seen;
        for (std::string& id : indexIds) {
            if (seen.insert(id).second) {
                m_ids.push_back(std::move(id));
            }
        }
        // Views into m_ids, which never changes again.
        m_index.reserve(m_ids.size());
        for (const std::string& id : m_ids) {
            m_index.insert(id);
        }
    }

    void operator()(CIsotopeDatabase& database, const CIsotope* isotope) {
        if (isotope != nullptr) {
            const std::string id = NuclideFileId(*isotope);
            if (m_index.count(id) != 0 && m_done.count(id) == 0) {
                load(database, id, isotope);
            }
            return;
        }
        loadEverything(database);
        // Everything is read: the records no longer need the files' contents.
        m_collection = CLegacyCollection();
    }

  private:
    // Every record at once: from the record cache when it was written for the files as they
    // are now, else from the files (and the cache is written for the next time, unless a file
    // could not be read or a file changed meanwhile).
    void loadEverything(CIsotopeDatabase& database) {
        const std::uint64_t stamp = DataDirectoryStamp(m_directory);
        const std::string cache = RecordCachePath(m_directory);
        // Records read before are kept; those only created as daughters, whose own files
        // were not read yet, are still empty and are filled in like absent ones.
        const auto wanted = [&](const CIsotope& isotope) {
            if (!database.hasRecord(isotope)) {
                return true;
            }
            const std::string id = NuclideFileId(isotope);
            return m_index.count(id) != 0 && m_done.count(id) == 0;
        };
        if (ReadRecordCache(cache, stamp, database, wanted)) {
            return;
        }
        for (const std::string& id : m_ids) {
            if (m_done.count(id) == 0) {
                load(database, id, nullptr);
            }
        }
        if (m_unreadable == 0 && DataDirectoryStamp(m_directory) == stamp) {
            WriteRecordCache(cache, stamp, database);
        }
    }

    // Whether the file describes the nuclide its ID names, in the converter's layout.
    bool fitsLayout(const CLegacyData& data, const std::string& id, const CIsotope& head) {
        if (!head.isValid() || NuclideFileId(head) != id) {
            return false;
        }
        for (const auto& chain : data.m_chains) {
            if (chain.size() > kMembersPerChain) {
                return false;
            }
        }
        return true;
    }

    // What reading the files said goes to the database, which hands it to its callers, after
    // the message given (if any).
    void passOnDiagnostics(CIsotopeDatabase& database, const std::string& message = "") {
        if (!message.empty()) {
            m_collection.m_diagnostics.add(DiagnosticTopic::DATA, message);
        }
        database.addDiagnostics(m_collection.m_diagnostics);
        m_collection.m_diagnostics.clear();
    }

    // Reads the file of one index ID; expected is the nuclide a lookup asked for, or null when
    // everything is read (the file's own name then gives the nuclide, checked against the ID).
    void load(CIsotopeDatabase& database, const std::string& id, const CIsotope* expected) {
        m_done.insert(id);
        // Read again even when a chain named it as a gamma file before, as a whole read does.
        CLegacyData& data = m_collection.m_data[id];
        const bool read = ReadLegacyDataFile(data, m_directory, id, true);
        const CIsotope head = m_walker.parse(data.m_name);
        if (!read || !fitsLayout(data, id, head)) {
            m_collection.m_data.erase(id);
            const CIsotope isotope = expected != nullptr ? *expected : NuclideOfFileId(id);
            // Created as another nuclide's daughter, it was never handed out: every lookup
            // of it comes here first.
            if (isotope.isValid()) {
                database.removeRecord(isotope);
            }
            passOnDiagnostics(database, UnreadableDataMessage(m_directory, id, isotope));
            ++m_unreadable;
            return;
        }
        // NuclideFileId names one nuclide only, so the head is the nuclide asked for.
        const CIsotope& isotope = head;
        if (!readFission(data, id)) {
            m_collection.m_data.erase(id);
            database.removeRecord(isotope);
            passOnDiagnostics(database, UnreadableFissionMessage(m_directory, id, isotope));
            ++m_unreadable;
            return;
        }
        m_collection.readFilesNamedBy(data, m_directory, m_index);
        passOnDiagnostics(database);
        const std::vector<CIsotope> fresh = newMembers(database, data, id);
        m_walker.walk(database, m_collection, id, data);
        fixMass(database, isotope);
        // Daughters without a file of their own are complete once created.
        for (const CIsotope& member : fresh) {
            if (m_index.count(NuclideFileId(member)) == 0) {
                fixMass(database, member);
            }
        }
    }

    // The nuclide's fission file, as a whole read takes it: only for a nuclide with a chain
    // ending in fission. False when the file is there but cannot be read (a missing one the
    // completeness mark has refused already).
    bool readFission(const CLegacyData& data, const std::string& id) {
        if (!LegacyHasFissionChain(data)) {
            return true;
        }
        CLegacyFission fission;
        if (ReadLegacyFission(fission, m_directory, id, m_collection.m_diagnostics)) {
            m_collection.m_fission[id] = std::move(fission);
            return true;
        }
        return !LegacyFissionFilePresent(m_directory, id);
    }

    // The members of the file's chains and its fission products that have no record yet.
    std::vector<CIsotope> newMembers(const CIsotopeDatabase& database, const CLegacyData& data,
                                     const std::string& id) {
        std::vector<CIsotope> fresh;
        const auto addIfNew = [&](const char* name) {
            const CIsotope nuclide = m_walker.parse(name);
            if (nuclide.isValid() && !database.hasRecord(nuclide)) {
                fresh.push_back(nuclide);
            }
        };
        for (const auto& chain : data.m_chains) {
            for (const auto& member : chain) {
                addIfNew(member.m_name);
            }
        }
        const auto fission = m_collection.m_fission.find(id);
        if (fission != m_collection.m_fission.end()) {
            for (const auto& product : fission->second.m_products) {
                addIfNew(product.first.c_str());
            }
        }
        return fresh;
    }

    // FixupAtomicMasses for one record that nobody has been handed yet: the files of its
    // element-and-mass IDs are read when the chains read so far have not named them.
    void fixMass(CIsotopeDatabase& database, const CIsotope& isotope) {
        if (!database.hasRecord(isotope)) {
            return;
        }
        CIsotopeData& record = *database.accessIsotopeData(isotope);
        if (record.getAtomicMass() != 0.0) {
            return;
        }
        const std::string base =
            NuclideFileId(CIsotope(isotope.getAtomicNumber(), isotope.getMassNumber()));
        if (base.empty()) {
            return;
        }
        for (const char* suffix : kMassIdSuffixes) {
            const std::string id = base + suffix;
            auto found = m_collection.m_data.find(id);
            if (found == m_collection.m_data.end()) {
                CLegacyData candidate;
                if (!ReadLegacyDataFile(candidate, m_directory, id, m_index.count(id) != 0)) {
                    continue;
                }
                found = m_collection.m_data.emplace(id, std::move(candidate)).first;
            }
            CDatabaseBuilder::setAtomicMass(record, found->second.m_atomicMass);
            return;
        }
    }

    std::string m_directory;
    std::vector<std::string> m_ids;                // index order, each once
    std::unordered_set<std::string_view> m_index;  // the same IDs, for lookups
    std::unordered_set<std::string> m_done;        // IDs read, or found unreadable
    CLegacyCollection m_collection;                // the files read so far
    CChainWalker m_walker;
    int m_unreadable = 0;  // files found unreadable so far
};

}  // namespace

std::unique_ptr<CIsotopeDatabase> MakeOnDemandDatabase(const std::string& directory,
                                                       std::vector<std::string> indexIds) {
    auto loader = std::make_shared<COnDemandLoader>(directory, std::move(indexIds));
    return std::make_unique<CIsotopeDatabase>(
        [loader](CIsotopeDatabase& database, const CIsotope* isotope) {
            (*loader)(database, isotope);
        });
}

}  // namespace ostrel

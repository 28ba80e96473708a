// MakeOnDemandDatabase: reads a nuclide's files the first time it is looked up.
#include "legacy/on_demand_database.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "legacy/data_library_info.h"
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
        : m_directory(std::move(directory)), m_mark(DataDirectoryMark(m_directory)) {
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
            // Once its file is read (or it has none), a nuclide asks nothing more of the loader:
            // the chain walks look every record up again at each new input.
            const std::optional<std::uint64_t> key = SettledKey(*isotope);
            if (key && m_settled.count(*key) != 0) {
                return;
            }
            const std::string id = NuclideFileId(*isotope);
            if (m_index.count(id) != 0 && m_done.count(id) == 0) {
                requireUnchangedDirectory();
                load(database, id, isotope);
                dropRefused(database);
            }
            if (key) {
                m_settled.insert(*key);
            }
            return;
        }
        requireUnchangedDirectory();
        loadEverything(database);
        dropRefused(database);
        // Everything is read: the records no longer need the files' contents.
        m_collection = CLegacyCollection();
    }

  private:
    // Z, A and the state of a nuclide in one number, for those of 20 bits each (every
    // nuclide there is); others have none and are looked for by their file ID every time.
    static std::optional<std::uint64_t> SettledKey(const CIsotope& isotope) {
        constexpr int kLimit = 1 << 20;
        const int parts[] = {isotope.getAtomicNumber(), isotope.getMassNumber(),
                             isotope.getState()};
        std::uint64_t key = 0;
        for (const int part : parts) {
            if (part < 0 || part >= kLimit) {
                return std::nullopt;
            }
            key = key << 20 | static_cast<std::uint64_t>(part);
        }
        return key;
    }

    // Records read from two states of the directory would mix two libraries in one answer. The
    // converter writes the README last, so a re-conversion (or any rewrite of the README or
    // the index) shows in their sizes and times; from then on nothing more is read.
    void requireUnchangedDirectory() {
        if (!m_changed && DataDirectoryMark(m_directory) != m_mark) {
            m_changed = true;
        }
        if (m_changed) {
            throw CDataDirectoryChanged(m_directory);
        }
    }

    // Every record at once: from the record cache when it was written for the files as they
    // are now, else from the files, read in a pass of their own whose records alone make the
    // cache (written unless a file could not be read, or a file changed meanwhile).
    void loadEverything(CIsotopeDatabase& database) {
        const std::uint64_t key = DataDirectoryContentKey(m_directory);
        const std::string cache = RecordCachePath(m_directory);
        // Records read before are kept; those only created as daughters, whose own files
        // were not read yet, are still empty and are filled in like absent ones. A nuclide
        // whose file was refused stays out, whatever the cache holds.
        const auto wanted = [&](const CIsotope& isotope) {
            if (m_refused.count(isotope) != 0) {
                return false;
            }
            if (!database.hasRecord(isotope)) {
                return true;
            }
            const std::string id = NuclideFileId(isotope);
            return m_index.count(id) != 0 && m_done.count(id) == 0;
        };
        if (ReadRecordCache(cache, key, database, wanted)) {
            markEverythingDone();
            return;
        }
        COnDemandLoader pass(m_directory, m_ids);
        pass.m_reported = m_refusedIds;
        CIsotopeDatabase fresh;
        pass.readAll(fresh);
        // What the pass's files said (a file refused only now) is this database's to hand on.
        database.addDiagnostics(fresh.getDiagnostics());
        const std::string text = RecordCacheText(key, EncodeRecords(fresh));
        m_refused.insert(pass.m_refused.begin(), pass.m_refused.end());
        m_refusedIds.insert(pass.m_refusedIds.begin(), pass.m_refusedIds.end());
        m_unreadable += pass.m_unreadable;
        // The records reach the database through the cache's own reader, so what the cache
        // would give next time is what this process gives now.
        if (!DecodeRecordCache(text, key, database, wanted)) {
            // Not expected (the walk makes only records the cache takes), but never a record
            // less; such a cache would be refused when read, so none is written.
            readAll(database);
            return;
        }
        markEverythingDone();
        if (pass.m_unreadable == 0 && DataDirectoryContentKey(m_directory) == key) {
            WriteRecordCache(cache, text);
        }
    }

    void readAll(CIsotopeDatabase& database) {
        for (const std::string& id : m_ids) {
            if (m_done.count(id) == 0) {
                load(database, id, nullptr);
            }
        }
        dropRefused(database);
    }

    void markEverythingDone() {
        for (const std::string& id : m_ids) {
            m_done.insert(id);
        }
    }

    // A nuclide whose file was refused never comes back: a later chain walk that names it as a
    // daughter creates an empty record, which would pass for a stable nuclide.
    void dropRefused(CIsotopeDatabase& database) const {
        for (const CIsotope& isotope : m_refused) {
            database.removeRecord(isotope);
        }
    }

    void refuse(CIsotopeDatabase& database, const std::string& id, const CIsotope& isotope,
                bool fission) {
        m_collection.m_data.erase(id);
        // Created as another nuclide's daughter, it was never handed out: every lookup of it
        // comes here first.
        if (isotope.isValid()) {
            database.removeRecord(isotope);
            m_refused.insert(isotope);
        }
        m_refusedIds.insert(id);
        ++m_unreadable;
        if (m_reported.count(id) != 0) {
            return;
        }
        passOnDiagnostics(database, fission ? UnreadableFissionMessage(m_directory, id, isotope)
                                            : UnreadableDataMessage(m_directory, id, isotope));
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
            m_collection.m_diagnostics.add(EDiagnosticTopic::DATA, message);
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
            refuse(database, id, expected != nullptr ? *expected : NuclideOfFileId(id), false);
            return;
        }
        // NuclideFileId names one nuclide only, so the head is the nuclide asked for.
        const CIsotope& isotope = head;
        if (!readFission(data, id)) {
            refuse(database, id, isotope, true);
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
    // element-and-mass IDs are read when the chains read so far have not named them. A file
    // outside the index (a decay mode's lines) is one a whole read holds only when a chain it
    // read names it, so it counts only once a chain read here has named it too: read from the
    // disk it gave an isomer whose ground state's file is unreadable a mass the whole read
    // does not.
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
                if (m_index.count(id) == 0 ||
                    !ReadLegacyDataFile(candidate, m_directory, id, true)) {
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
    std::unordered_set<std::uint64_t> m_settled;   // nuclides with nothing more to read
    CLegacyCollection m_collection;                // the files read so far
    CChainWalker m_walker;
    std::string m_mark;  // DataDirectoryMark when the loader was made
    bool m_changed = false;
    std::set<CIsotope> m_refused;        // nuclides whose own file was refused
    std::set<std::string> m_refusedIds;  // their IDs
    std::set<std::string> m_reported;    // IDs whose refusal was reported already
    int m_unreadable = 0;                // files found unreadable so far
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

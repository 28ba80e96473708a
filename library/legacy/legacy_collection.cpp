// CLegacyCollection: which files of a data directory are read, and where the directory is.
#include "legacy/legacy_collection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_fission_reader.h"
#include "legacy/legacy_index_reader.h"
#include "legacy/legacy_line_io.h"
#include "nuclide/elements.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

const char* DefaultLegacyDataDir = "./data";

namespace {

constexpr std::size_t kExtensionLength = 4;
constexpr const char* kNoFile = "NO_FILE";
constexpr const char* kFissionMember = "fission";

bool isFissionChain(const std::vector<CLegacyBranchMember>& chain) {
    return chain.size() >= 2 && std::strcmp(chain[1].m_name, kFissionMember) == 0;
}

// Index IDs for the chain decision of every file read; a library has thousands of them.
using IndexSet = std::unordered_set<std::string_view>;

}  // namespace

void CLegacyCollection::readFilesNamedBy(const CLegacyData& chainFile, const std::string& directory,
                                         const IndexSet& index) {
    for (const auto& chain : chainFile.m_chains) {
        for (const auto& member : chain) {
            const std::string gammaId = LegacyFileToID(member.m_gammaFile);
            if (!gammaId.empty() && m_data.count(gammaId) == 0) {
                // Kept whatever the result: a missing or broken file leaves an empty or
                // partly filled entry.
                CLegacyData& data = m_data[gammaId];
                ReadLegacyDataFile(data, directory, gammaId, index.count(gammaId) != 0);
            }
            const std::string bremId = LegacyFileToID(member.m_bremFile);
            if (!bremId.empty() && m_brem.count(bremId) == 0) {
                ReadLegacyBrem(m_brem[bremId], directory, bremId, m_diagnostics);
            }
        }
    }
}

namespace {

// The value of an environment variable; empty when it is unset or set to the empty text (an
// empty data path would look for the index at /Index, at the root of the file system).
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool hasIndexFile(const std::string& directory) {
    const std::string index = directory + "/Index";
    return IsRegularFile(index) && std::ifstream(index).is_open();
}

}  // namespace

std::vector<SDataPlace> DefaultDataPlaces() {
    for (const char* variable : {"OSTREL_LEGACYDATA", "OSTREL_DATA"}) {
        const std::string value = environmentValue(variable);
        if (!value.empty()) {
            return {{value, variable}};
        }
    }
    std::vector<SDataPlace> places;
    places.push_back({DefaultLegacyDataDir != nullptr ? DefaultLegacyDataDir : "", "the default"});
    const std::string home = environmentValue("OSTREL_HOME");
    if (!home.empty()) {
        places.push_back({home + "/data", "OSTREL_HOME"});
    }
    // Listed only where an installation put its data, so a run from the source tree names the
    // same places on every machine.
    const std::string installed = InstalledDistributionDir() + "/data";
    if (hasIndexFile(installed)) {
        places.push_back({installed, "the installed library"});
    }
    const std::string buildTree = BuildTreeDataDir();
    if (!buildTree.empty() && hasIndexFile(buildTree)) {
        places.push_back({buildTree, "the source tree of the program"});
    }
    return places;
}

namespace {

// A relative data path made absolute against the working directory of its first use, and kept:
// a database is known by that path, and its files are opened under it, so a later change of the
// working directory (os.chdir in Python) neither reads another project's files into it nor
// loses it. Shared by every thread, hence the lock.
std::string resolvedOnce(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || fs::path(path).is_absolute()) {
        return path;
    }
    static std::mutex mutex;
    static std::map<std::string, std::string> resolved;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto known = resolved.find(path);
    if (known != resolved.end()) {
        return known->second;
    }
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        return path;
    }
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return resolved.emplace(path, std::move(text)).first->second;
}

}  // namespace

bool CLegacyCollection::CanonicalizeId(DatabaseId& id) {
    if (id.first != 0) {
        return true;
    }
    if (id.second.empty()) {
        std::vector<SDataPlace> places = DefaultDataPlaces();
        for (SDataPlace& place : places) {
            place.m_path = resolvedOnce(place.m_path);
        }
        const auto found = std::find_if(places.begin(), places.end(), [](const SDataPlace& place) {
            return hasIndexFile(place.m_path);
        });
        id.second = found != places.end() ? found->m_path : places.front().m_path;
    } else {
        id.second = resolvedOnce(id.second);
    }
    return false;
}

bool CanonicalizeId(DatabaseId& id) {
    return CLegacyCollection::CanonicalizeId(id);
}

std::string LegacyFileToID(const char* fileName) {
    if (fileName == nullptr || std::strcmp(fileName, kNoFile) == 0) {
        return std::string();
    }
    const std::size_t length = std::strlen(fileName);
    if (length <= kExtensionLength) {
        return std::string();
    }
    return std::string(fileName, length - kExtensionLength);
}

std::string NuclideFileId(const CIsotope& isotope) {
    const char* symbol = ElementSymbol(isotope.getAtomicNumber());
    if (symbol == nullptr) {
        return std::string();
    }
    std::string id = symbol;
    for (char& c : id) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    id += std::to_string(isotope.getMassNumber());
    if (isotope.getState() == 1) {
        id += "M";
    } else if (isotope.getState() > 1) {
        id += "M" + std::to_string(isotope.getState());
    }
    return id;
}

CIsotope NuclideOfFileId(const std::string& id) {
    // CIsotope reads an upper-case symbol but wants the isomer mark in lower case.
    std::string name = id;
    const std::size_t digits = name.find_first_of("0123456789");
    if (digits != std::string::npos) {
        const std::size_t mark = name.find('M', digits);
        if (mark != std::string::npos) {
            name[mark] = 'm';
        }
    }
    CIsotope isotope;
    isotope.fromString(name);
    // Only a name NuclideFileId gives back is a nuclide's own ID (K40B is a file of K-40's
    // second mode, not a nuclide).
    return isotope.isValid() && NuclideFileId(isotope) == id ? isotope : CIsotope();
}

bool LegacyHasFissionChain(const CLegacyData& data) {
    return std::any_of(data.m_chains.begin(), data.m_chains.end(), isFissionChain);
}

double LegacyFissionBranch(const CLegacyData& data) {
    double branch = 0.0;
    for (const auto& chain : data.m_chains) {
        if (isFissionChain(chain)) {
            branch += chain[0].m_branchFraction;
        }
    }
    return branch;
}

bool LegacyFileHasChains(const std::string& id, const std::vector<std::string>& indexIds) {
    return std::find(indexIds.begin(), indexIds.end(), id) != indexIds.end();
}

void CLegacyCollection::Read(const DatabaseId& id) {
    if (id.first != 0) {
        throw COstrelException("database type " + std::to_string(id.first) + " of '" + id.second +
                               "' is not served: only type 0, a data directory, is");
    }
    const std::string& directory = id.second;
    std::vector<std::string> indexIds;
    ReadLegacyIndex(directory, indexIds);
    const IndexSet index(indexIds.begin(), indexIds.end());
    IndexSet done;
    done.reserve(index.size());
    for (const std::string& indexId : indexIds) {
        // A repeated ID would only read the same file into the same entry again.
        if (!done.insert(indexId).second) {
            continue;
        }
        CLegacyData& data = m_data[indexId];
        if (!ReadLegacyDataFile(data, directory, indexId, true)) {
            m_data.erase(indexId);
            m_unreadable.push_back(indexId);
            continue;
        }
        readFilesNamedBy(data, directory, index);
        if (LegacyHasFissionChain(data)) {
            CLegacyFission fission;
            if (ReadLegacyFission(fission, directory, indexId, m_diagnostics)) {
                m_fission[indexId] = std::move(fission);
            } else if (LegacyFissionFilePresent(directory, indexId)) {
                m_unreadableFission.push_back(indexId);
            }
        }
    }
}

}  // namespace ostrel

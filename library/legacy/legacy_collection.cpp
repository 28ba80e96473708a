// CLegacyCollection: which files of a data directory are read, and where the directory is.
#include "legacy/legacy_collection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_fission_reader.h"
#include "legacy/legacy_index_reader.h"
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

// Reads the files one chain file's members name, each the first time it is named.
void readMemberFiles(CLegacyCollection& collection, const CLegacyData& chainFile,
                     const std::string& directory, const IndexSet& index) {
    for (const auto& chain : chainFile.m_chains) {
        for (const auto& member : chain) {
            const std::string gammaId = LegacyFileToID(member.m_gammaFile);
            if (!gammaId.empty() && collection.m_data.count(gammaId) == 0) {
                // Kept whatever the result: a missing or broken file leaves an empty or
                // partly filled entry.
                CLegacyData& data = collection.m_data[gammaId];
                ReadLegacyDataFile(data, directory, gammaId, index.count(gammaId) != 0);
            }
            const std::string bremId = LegacyFileToID(member.m_bremFile);
            if (!bremId.empty() && collection.m_brem.count(bremId) == 0) {
                ReadLegacyBrem(collection.m_brem[bremId], directory, bremId);
            }
        }
    }
}

}  // namespace

bool CLegacyCollection::CanonicalizeId(DatabaseId& id) {
    if (id.first != 0) {
        return true;
    }
    if (id.second.empty()) {
        // A variable that is set counts even when it is empty.
        if (const char* legacy = std::getenv("OSTREL_LEGACYDATA")) {
            id.second = legacy;
        } else if (const char* data = std::getenv("OSTREL_DATA")) {
            id.second = data;
        } else {
            id.second = DefaultLegacyDataDir != nullptr ? DefaultLegacyDataDir : "";
        }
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
        throw COstrelException();
    }
    const std::string& directory = id.second;
    std::vector<std::string> indexIds;
    ReadLegacyIndex(directory, indexIds);
    const IndexSet index(indexIds.begin(), indexIds.end());
    for (const std::string& indexId : indexIds) {
        CLegacyData& data = m_data[indexId];
        if (!ReadLegacyDataFile(data, directory, indexId, true)) {
            m_data.erase(indexId);
            continue;
        }
        readMemberFiles(*this, data, directory, index);
        if (LegacyHasFissionChain(data)) {
            CLegacyFission fission;
            if (ReadLegacyFission(fission, directory, indexId)) {
                m_fission[indexId] = std::move(fission);
            }
        }
    }
}

}  // namespace ostrel

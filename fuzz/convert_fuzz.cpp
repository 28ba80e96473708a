// Fuzz target: the whole conversion (ConvertLegacy) of a small fuzzed data directory, then the
// aging of each nuclide of the database it builds and the lines and bremsstrahlung it emits.
// A directory in the converter's layout (its index header and the README's "Files:" mark) is
// loaded on demand: its records must equal those of reading it whole, a second load through
// the record cache must give the same records as the first, and a nuclide whose decay data file
// cannot be read must stay without a record whatever was looked up before.
//
// Input layout: the bytes up to the first line "=== NAME" are the Index file; each such line
// starts the file NAME (letters, digits, '.', '_' and '-' only), which holds the bytes up to
// the next header line. So a seed is the files of a fixture directory, each under its header.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "decay/decay_computer.h"
#include "fuzz_support.h"
#include "legacy/data_library_info.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_collection.h"
#include "legacy/legacy_convert.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/legacy_index_reader.h"
#include "nuclide/database_builder.h"
#include "nuclide/ostrel_exception.h"
#include "photon/photon_computer.h"

using ostrel_fuzz::Require;

namespace {

constexpr std::string_view kHeader = "=== ";
constexpr std::size_t kMaxFiles = 16;
constexpr std::size_t kMaxNameLength = 16;
constexpr int kMaxAgedNuclides = 8;

bool isSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

void writeFile(const std::string& name, std::string_view content) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/" + name,
                           reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
}

// The start of the next header line at or after `from` (itself the start of a line), or npos.
std::size_t nextHeader(std::string_view input, std::size_t from) {
    if (input.substr(from, kHeader.size()) == kHeader) {
        return from;
    }
    const std::size_t found = input.find(std::string("\n").append(kHeader), from);
    return found == std::string_view::npos ? found : found + 1;
}

// Splits the input into the files of the data directory (see the layout above). A file keeps
// the line end of its last line; the header line belongs to no file.
void writeDirectory(std::string_view input) {
    ostrel_fuzz::Scratch().clear();
    std::string name = "Index";
    std::size_t files = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t header = nextHeader(input, start);
        const std::size_t end = header == std::string_view::npos ? input.size() : header;
        if (isSafeName(name) && files < kMaxFiles) {
            writeFile(name, input.substr(start, end - start));
            ++files;
        }
        if (header == std::string_view::npos) {
            return;
        }
        const std::size_t nameStart = header + kHeader.size();
        const std::size_t lineEnd = std::min(input.find('\n', nameStart), input.size());
        name = std::string(input.substr(nameStart, lineEnd - nameStart));
        start = std::min(lineEnd + 1, input.size());
    }
}

// Whether aging the nuclide alone is refused for a path without a record (or without a
// half-life), with the reason naming the nuclide.
bool agingIsRefused(const ostrel::CIsotopeDatabase& database, const ostrel::CIsotope& nuclide) {
    ostrel::CDecayComputer decay;
    decay.initialize(&database);
    decay.addInputItem(nuclide, 1.0);
    try {
        decay.ageMixture(1.0);
    } catch (const ostrel::COstrelException& refusal) {
        Require(std::string(refusal.what()).find(" in the loaded library") != std::string::npos ||
                std::string(refusal.what()).find("no half-life") != std::string::npos);
        return true;
    }
    return false;
}

// The structure every database must have, whatever the files held.
void checkDatabase(const ostrel::CIsotopeDatabase& database) {
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        Require(it->first.isValid());
        Require(it->second != nullptr && it->second->getIsotope() == it->first);
        for (auto mode = it->second->decaysBegin(); mode != it->second->decaysEnd(); ++mode) {
            // A daughter whose own file could not be read has no record (it must never pass
            // for a stable nuclide): aging its parent is then refused, never run as if stable.
            if (database.getIsotopeData(mode->getDaughter()) == nullptr) {
                Require(agingIsRefused(database, it->first));
            }
            Require(mode->getNBremBins() >= 0);
        }
    }
}

// The lines and the bremsstrahlung spectrum of the aged nuclide, on the facade's default
// bremsstrahlung binning (50 to 6550 keV in steps of 50 keV): finite and never negative.
void computeLines(const ostrel::CDecayComputer& decay) {
    std::vector<double> edges;
    for (int i = 0; i <= 130; ++i) {
        edges.push_back(50.0 + 50.0 * i);
    }
    ostrel::CPhotonComputer photons(decay);
    photons.setBinning(ostrel::CPhotonComputer::BREM, edges);
    try {
        photons.computeGammas(0);
    } catch (const ostrel::COstrelException&) {
        // The input weighs nothing (its data give it no atomic mass), or its lines or spectrum
        // leave the range of double.
        return;
    }
    Require(std::isfinite(photons.getLineIntensity()) && photons.getLineIntensity() >= 0.0);
    Require(std::isfinite(photons.getBremIntensity()) && photons.getBremIntensity() >= 0.0);
    Require(std::isfinite(photons.getTotalIntensity()));
}

void ageEachNuclide(const ostrel::CIsotopeDatabase& database) {
    int aged = 0;
    for (auto it = database.isotopesBegin();
         it != database.isotopesEnd() && aged < kMaxAgedNuclides; ++it, ++aged) {
        ostrel::CDecayComputer decay;
        decay.initialize(&database);
        decay.addInputItem(it->first, 1.0);
        decay.normalizeInputUnits();
        try {
            const ostrel::CIsotopeMixture& aged = decay.ageMixture(1.0);
            // Whatever numbers the files held, aging one year gives finite amounts...
            bool finite = true;
            for (const auto& entry : aged) {
                Require(entry.second >= 0.0 || std::isnan(entry.second));
                finite = finite && std::isfinite(entry.second);
            }
            // ... or amounts the engine reports as infinite, which the facade refuses.
            if (finite) {
                computeLines(decay);
            }
        } catch (const ostrel::COstrelException&) {
            // A nuclide on a path without a record: the documented refusal.
        }
    }
}

bool samePhotons(const ostrel::CDecayMode& a, const ostrel::CDecayMode& b) {
    if (a.endPhotons() - a.beginPhotons() != b.endPhotons() - b.beginPhotons()) {
        return false;
    }
    return std::equal(
        a.beginPhotons(), a.endPhotons(), b.beginPhotons(),
        [](const ostrel::CPhoton& p, const ostrel::CPhoton& q) {
            return p.getEnergy() == q.getEnergy() && p.getFraction() == q.getFraction() &&
                   ostrel::CDatabaseBuilder::relError(p) == ostrel::CDatabaseBuilder::relError(q);
        });
}

bool sameBrem(const ostrel::CDecayMode& a, const ostrel::CDecayMode& b) {
    const ostrel::CDecayMode::CBrem* first = ostrel::CDatabaseBuilder::brem(a);
    const ostrel::CDecayMode::CBrem* second = ostrel::CDatabaseBuilder::brem(b);
    if (first == nullptr || second == nullptr) {
        return first == second;
    }
    return first->m_binEdges == second->m_binEdges && first->m_binValues == second->m_binValues;
}

bool sameMode(const ostrel::CDecayMode& a, const ostrel::CDecayMode& b) {
    return a.getDaughter() == b.getDaughter() && a.getBranchFraction() == b.getBranchFraction() &&
           ostrel::CDatabaseBuilder::type(a) == ostrel::CDatabaseBuilder::type(b) &&
           samePhotons(a, b) && sameBrem(a, b);
}

bool sameFissionProduct(const ostrel::CDecayMode& a, const ostrel::CDecayMode& b) {
    return a.getDaughter() == b.getDaughter() && a.getBranchFraction() == b.getBranchFraction();
}

// Every number a problem could read from the record, compared exactly: the two loads read the
// same bytes, so any difference is one of the loading paths going wrong.
bool sameRecord(const ostrel::CIsotopeData* a, const ostrel::CIsotopeData* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->getIsotope() == b->getIsotope() && std::string(a->getName()) == b->getName() &&
           a->getHalflife() == b->getHalflife() && a->getAtomicMass() == b->getAtomicMass() &&
           a->getNDecayModes() == b->getNDecayModes() &&
           std::equal(a->decaysBegin(), a->decaysEnd(), b->decaysBegin(), sameMode) &&
           a->getFissionBranch() == b->getFissionBranch() &&
           a->getNeutronsPerFission() == b->getNeutronsPerFission() &&
           a->getNFissionProducts() == b->getNFissionProducts() &&
           std::equal(a->fissionProductsBegin(), a->fissionProductsEnd(), b->fissionProductsBegin(),
                      sameFissionProduct);
}

// What a data directory in the converter's layout holds, as the public loading calls see it.
struct SLayoutDirectory {
    std::vector<std::string> m_ids;            // the index's IDs
    std::vector<ostrel::CIsotope> m_nuclides;  // the nuclide each ID names (when it names one)
    // The nuclides of IDs whose decay data file cannot be read: never a record.
    std::vector<ostrel::CIsotope> m_unreadable;
    // Whether the directory is laid out as the converter writes it: the index names every
    // nuclide's own file that is there, and each readable one names the nuclide of its ID and
    // has chains of the nuclide and its daughter only. A whole read takes any layout, the
    // on-demand load refuses the others and looks for a mass in a nuclide's own file wherever
    // it is, so only such a directory reads the same both ways.
    bool m_inLayout = true;
};

// The largest chain of the converter's layout: the nuclide and its daughter.
constexpr std::size_t kMembersPerChain = 2;

bool fitsLayout(const ostrel::CLegacyData& data, const std::string& id) {
    ostrel::CIsotope head;
    head.fromString(data.m_name);
    return head.isValid() && ostrel::NuclideFileId(head) == id &&
           std::all_of(data.m_chains.begin(), data.m_chains.end(),
                       [](const auto& chain) { return chain.size() <= kMembersPerChain; });
}

SLayoutDirectory describeLayoutDirectory(const std::string& path) {
    SLayoutDirectory directory;
    ostrel::ReadLegacyIndex(path, directory.m_ids);
    for (const std::string& id : directory.m_ids) {
        const ostrel::CIsotope nuclide = ostrel::NuclideOfFileId(id);
        if (!nuclide.isValid()) {
            directory.m_inLayout = false;
            continue;
        }
        directory.m_nuclides.push_back(nuclide);
        ostrel::CLegacyData data;
        if (!ostrel::ReadLegacyDataFile(data, path, id, true)) {
            directory.m_unreadable.push_back(nuclide);
        } else if (!fitsLayout(data, id)) {
            directory.m_inLayout = false;
        }
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        const std::string id = entry.path().stem().string();
        const bool nuclideFile = entry.path().extension() == ".GAM" &&
                                 ostrel::NuclideOfFileId(id).isValid() &&
                                 ostrel::NuclideFileId(ostrel::NuclideOfFileId(id)) == id;
        if (nuclideFile && std::find(directory.m_ids.begin(), directory.m_ids.end(), id) ==
                               directory.m_ids.end()) {
            directory.m_inLayout = false;
        }
    }
    return directory;
}

void requireUnreadableWithoutRecord(const SLayoutDirectory& directory,
                                    const ostrel::CIsotopeDatabase& database) {
    for (const ostrel::CIsotope& nuclide : directory.m_unreadable) {
        Require(database.getIsotopeData(nuclide) == nullptr);
    }
}

// Which records two loads must share. A whole read walks the chains of every file, so it also
// holds the daughters of a nuclide it then leaves out (its fission file damaged), which an
// on-demand load never reaches: between the two, only the nuclides with a file of their own
// in the index must match record for record, the others wherever both hold one.
enum class EMatch { kEveryRecord, kIndexedRecords };

bool hasOwnFile(const SLayoutDirectory& directory, const ostrel::CIsotope& nuclide) {
    return std::find(directory.m_nuclides.begin(), directory.m_nuclides.end(), nuclide) !=
           directory.m_nuclides.end();
}

// The record a load gives equals the reference's (both absent alike).
void requireSameAs(const SLayoutDirectory& directory, const ostrel::CIsotopeDatabase& reference,
                   const ostrel::CIsotopeDatabase& database, const ostrel::CIsotope& nuclide,
                   EMatch match) {
    const ostrel::CIsotopeData* expected = reference.getIsotopeData(nuclide);
    const ostrel::CIsotopeData* got = database.getIsotopeData(nuclide);
    if (match == EMatch::kIndexedRecords && !hasOwnFile(directory, nuclide) &&
        (expected == nullptr || got == nullptr)) {
        return;
    }
    Require(sameRecord(expected, got));
}

// Iterating reads every record: the same nuclides and records as the reference.
void requireSameRecords(const SLayoutDirectory& directory,
                        const ostrel::CIsotopeDatabase& reference,
                        const ostrel::CIsotopeDatabase& database, EMatch match) {
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        requireSameAs(directory, reference, database, it->first, match);
    }
    for (auto it = reference.isotopesBegin(); it != reference.isotopesEnd(); ++it) {
        requireSameAs(directory, reference, database, it->first, match);
    }
}

std::unique_ptr<ostrel::CIsotopeDatabase> load(const std::string& path) {
    return ostrel::ConvertLegacy(ostrel::DatabaseId(0, path));
}

// The loads of a directory the converter made, compared: on demand (the refused nuclides
// looked up first, as a problem that was refused before another one), whole, and the second
// load that takes its records from the record cache the first one wrote. Returns the loaded
// database for the checks every database gets, or null when the directory is refused as torn.
std::unique_ptr<ostrel::CIsotopeDatabase> checkLayoutLoading(const std::string& path) {
    const SLayoutDirectory directory = describeLayoutDirectory(path);
    std::unique_ptr<ostrel::CIsotopeDatabase> whole =
        ostrel::ConvertLegacyWhole(ostrel::DatabaseId(0, path));
    if (whole == nullptr) {
        // No file could be read: an empty database is the whole read's answer.
        whole = std::make_unique<ostrel::CIsotopeDatabase>();
    }
    if (directory.m_inLayout) {
        requireUnreadableWithoutRecord(directory, *whole);
    }
    std::unique_ptr<ostrel::CIsotopeDatabase> onDemand;
    try {
        onDemand = load(path);
    } catch (const ostrel::COstrelException&) {
        // Its files do not match the README's mark: refused as torn, which no load may hide.
        Require(!ostrel::CheckDataDirectoryComplete(path, directory.m_ids.size()).empty());
        return nullptr;
    }
    Require(onDemand != nullptr);
    for (const ostrel::CIsotope& nuclide : directory.m_unreadable) {
        Require(onDemand->getIsotopeData(nuclide) == nullptr);
    }
    for (const ostrel::CIsotope& nuclide : directory.m_nuclides) {
        const ostrel::CIsotopeData* record = onDemand->getIsotopeData(nuclide);
        Require(!directory.m_inLayout || sameRecord(record, whole->getIsotopeData(nuclide)));
    }
    requireUnreadableWithoutRecord(directory, *onDemand);
    // Iterating reads every record.
    static_cast<void>(onDemand->isotopesBegin());
    if (directory.m_inLayout) {
        requireSameRecords(directory, *whole, *onDemand, EMatch::kIndexedRecords);
    }
    requireUnreadableWithoutRecord(directory, *onDemand);
    // Iterating wrote the record cache (when every file could be read): a second load reads
    // it and must answer as the first, by lookups and by iteration alike.
    const std::unique_ptr<ostrel::CIsotopeDatabase> looked = load(path);
    for (const ostrel::CIsotope& nuclide : directory.m_nuclides) {
        requireSameAs(directory, *onDemand, *looked, nuclide, EMatch::kEveryRecord);
    }
    std::unique_ptr<ostrel::CIsotopeDatabase> cached = load(path);
    requireSameRecords(directory, *onDemand, *cached, EMatch::kEveryRecord);
    requireUnreadableWithoutRecord(directory, *cached);
    return cached;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Every CDecayComputer first asks for the default database: the small fixture library,
    // loaded here once, rather than whatever ./data holds.
    setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1);
    ostrel::CDatabaseManager::getIsotopeDatabase(0, "");
    ostrel_fuzz::SilenceStandardStreams();  // the conversion's and the readers' messages
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeDirectory(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& path = ostrel_fuzz::Scratch().path();
    std::unique_ptr<ostrel::CIsotopeDatabase> database;
    try {
        database = ostrel::IsConverterDirectory(path) ? checkLayoutLoading(path) : load(path);
    } catch (const ostrel::COstrelException&) {
        // No index file: the fuzzed name list left it out.
        return 0;
    }
    if (database == nullptr) {
        return 0;
    }
    checkDatabase(*database);
    ageEachNuclide(*database);
    return 0;
}

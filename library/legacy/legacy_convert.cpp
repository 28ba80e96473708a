// Conversion of a legacy collection into an isotope database: chain walk and atomic masses.
#include "legacy/legacy_convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "legacy/data_library_info.h"
#include "legacy/legacy_columns.h"
#include "legacy/legacy_index_reader.h"
#include "legacy/legacy_line_io.h"
#include "legacy/on_demand_database.h"
#include "nuclide/database_builder.h"
#include "nuclide/elements.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

constexpr const char* kNoFile = "NO_FILE";

// Suffixes tried after the element-and-mass ID when a record still lacks its atomic mass.
constexpr const char* kMassIdSuffixes[] = {"", "A", "B", "M", "MA", "MB"};

// The record of a nuclide, created when absent, holding that nuclide and its printable name. An
// existing record already holds both; it is not written, since another thread may be reading
// it (records filled on demand).
CIsotopeData& recordOf(CIsotopeDatabase& database, const CIsotope& isotope) {
    if (database.hasRecord(isotope)) {
        return *database.accessIsotopeData(isotope);
    }
    CIsotopeData& record = *database.accessIsotopeData(isotope);
    CDatabaseBuilder::setIsotope(record, isotope);
    return record;
}

bool hasModeTo(const CIsotopeData& record, const CIsotope& daughter) {
    return std::any_of(record.decaysBegin(), record.decaysEnd(),
                       [&](const CDecayMode& mode) { return mode.getDaughter() == daughter; });
}

// Whether `target` is `from` or one of its descendants through the decay modes recorded so
// far. The recorded modes never form a loop (see linkMembers), so the walk ends.
bool leadsTo(const CIsotopeDatabase& database, const CIsotope& from, const CIsotope& target) {
    std::set<CIsotope> seen;
    std::vector<CIsotope> pending = {from};
    while (!pending.empty()) {
        const CIsotope isotope = pending.back();
        pending.pop_back();
        if (isotope == target) {
            return true;
        }
        const CIsotopeData* record = database.findRecord(isotope);
        if (record == nullptr || !seen.insert(isotope).second) {
            continue;
        }
        record->forEachBranch(
            [&pending](const CDecayMode& mode) { pending.push_back(mode.getDaughter()); });
    }
    return false;
}

// Lines with no intensity, or an uncertainty as large as the intensity, say nothing usable.
bool isUsableGamma(const CLegacyGamma& gamma) {
    return gamma.m_intensity != 0.0 && gamma.m_intensityError < gamma.m_intensity;
}

// The line's own relative uncertainty and the chain file's common one, independent, added in
// quadrature (first-order propagation, JCGM 100:2008 "Guide to the expression of uncertainty in
// measurement", eq. 10).
double relativeError(const CLegacyGamma& gamma, double commonRelError) {
    const double own = gamma.m_intensityError / gamma.m_intensity;
    return std::sqrt(own * own + commonRelError * commonRelError);
}

// The electron's rest energy (CODATA 2018: 510.99895 keV), where the X-ray spectrum of a
// positron emitter holds its annihilation radiation; no X-ray of any element comes within
// this tolerance of it (K X-rays stay below 150 keV), while evaluations round the energy.
constexpr double kAnnihilationEnergy = 510.99895;  // keV
constexpr double kAnnihilationTolerance = 1.0;     // keV

// The kind of a line from its spectrum's tag: the X-ray spectrum's line at the electron's rest
// energy is annihilation radiation; a line without a known tag has no kind.
EPhotonKind kindOf(const CLegacyGamma& gamma) {
    if (std::strcmp(gamma.m_tag, legacy_columns::kGammaTag) == 0) {
        return EPhotonKind::kGamma;
    }
    if (std::strcmp(gamma.m_tag, legacy_columns::kXrayTag) == 0) {
        return std::fabs(gamma.m_energy - kAnnihilationEnergy) <= kAnnihilationTolerance
                   ? EPhotonKind::kAnnihilation
                   : EPhotonKind::kXRay;
    }
    return EPhotonKind::kUnknown;
}

void addPhotons(CDecayMode& mode, const CLegacyData& gammaFile, double commonRelError) {
    for (const CLegacyGamma& gamma : gammaFile.m_gammas) {
        if (isUsableGamma(gamma)) {
            CDatabaseBuilder::addPhoton(
                mode, CPhoton(gamma.m_energy, gamma.m_intensity,
                              relativeError(gamma, commonRelError), kindOf(gamma)));
        }
    }
}

void addBrem(CDecayMode& mode, const CLegacyBranchMember& member,
             const CLegacyCollection& collection) {
    if (std::strcmp(member.m_bremFile, kNoFile) == 0) {
        return;
    }
    const auto brem = collection.m_brem.find(LegacyFileToID(member.m_bremFile));
    if (brem != collection.m_brem.end()) {
        // Each mode gets its own copy, even when several name the same file.
        CDatabaseBuilder::setBrem(mode, brem->second.m_binEdges, brem->second.m_binValues,
                                  brem->second.m_electrons);
    }
}

// One link of a chain: parent, the member standing for it, and the next member. Returns the
// child, or an invalid nuclide when the next member's name ends the chain.
CIsotope linkMembers(CIsotopeDatabase& database, CLegacyCollection& collection,
                     CChainWalker& parseName, const CIsotope& parent,
                     const CLegacyBranchMember& member, const CLegacyBranchMember& next,
                     double commonRelError) {
    CIsotopeData& parentRecord = recordOf(database, parent);
    CDatabaseBuilder::setHalflife(parentRecord, member.m_halflife);
    const CIsotope child = parseName.parse(next.m_name);
    if (!child.isValid()) {
        return child;
    }
    recordOf(database, child);
    if (!member.m_include || hasModeTo(parentRecord, child)) {
        return child;
    }
    // A damaged or hand-made chain can lead a nuclide back to itself (Tl-208 -> Pb-212 after
    // Pb-212 -> Bi-212 -> Tl-208). The aging follows every path down to a stable end and would
    // never finish on a loop, so the link that would close one is left out.
    if (leadsTo(database, child, parent)) {
        return child;
    }
    const std::string gammaId = LegacyFileToID(member.m_gammaFile);
    if (gammaId.empty()) {
        return child;
    }
    // A gamma file that could not be read still gives a decay mode, without photons.
    const CLegacyData& gammaFile = collection.m_data[gammaId];
    CDecayMode& mode = CDatabaseBuilder::addDecayMode(parentRecord, child, member.m_branchFraction);
    addPhotons(mode, gammaFile, commonRelError);
    addBrem(mode, member, collection);
    return child;
}

// Spontaneous fission of a chain file's nuclide, when the directory has its fission file: the
// branch of its fission chain, the prompt neutrons and every product (each given a record, as
// a daughter is). A product from which the nuclide itself can be reached would close a loop
// and is left out, like such a link of a chain. Yields are kept as the file gives them.
void addFission(CIsotopeDatabase& database, const CLegacyCollection& collection,
                CChainWalker& parseName, const CIsotope& head, const std::string& id,
                const CLegacyData& chainFile) {
    const auto file = collection.m_fission.find(id);
    const double branch = LegacyFissionBranch(chainFile);
    if (file == collection.m_fission.end() || !(branch > 0.0)) {
        return;
    }
    CIsotopeData& record = recordOf(database, head);
    CDatabaseBuilder::setFission(record, branch, file->second.m_neutronsPerFission);
    for (const auto& [name, yield] : file->second.m_products) {
        const CIsotope product = parseName.parse(name.c_str());
        if (!product.isValid() || product == head || !(yield > 0.0)) {
            continue;
        }
        recordOf(database, product);
        if (leadsTo(database, product, head)) {
            continue;
        }
        CDatabaseBuilder::addFissionProduct(record, product, yield);
    }
}

}  // namespace

CIsotope CChainWalker::parse(const char* name) {
    const auto known = m_parsed.find(name);
    if (known != m_parsed.end()) {
        return known->second;
    }
    CIsotope isotope;
    isotope.fromString(name);
    m_parsed.emplace(name, isotope);
    return isotope;
}

void CChainWalker::walk(CIsotopeDatabase& database, CLegacyCollection& collection,
                        const std::string& id, const CLegacyData& chainFile) {
    if (chainFile.m_chains.empty() || chainFile.m_chains.front().empty()) {
        return;
    }
    const CIsotope head = parse(chainFile.m_name);
    if (!head.isValid()) {
        return;
    }
    CIsotopeData& headRecord = recordOf(database, head);
    CDatabaseBuilder::setAtomicMass(headRecord, chainFile.m_atomicMass);
    CDatabaseBuilder::setHalflife(headRecord, 0.0);
    if (chainFile.m_hasMeanEnergies) {
        CDatabaseBuilder::setMeanDecayEnergies(
            headRecord, SMeanDecayEnergies{chainFile.m_meanEnergies[0], chainFile.m_meanEnergies[1],
                                           chainFile.m_meanEnergies[2]});
    }
    if (!chainFile.m_continuumPhotons.empty()) {
        CDatabaseBuilder::setGammaContinuum(headRecord, chainFile.m_continuumEdges,
                                            chainFile.m_continuumPhotons);
    }
    const double commonRelError = chainFile.m_commonRelError;
    for (const auto& chain : chainFile.m_chains) {
        // The first member always stands for the file's own nuclide; its name is not read.
        CIsotope parent = head;
        for (std::size_t j = 0; j + 1 < chain.size(); ++j) {
            parent = linkMembers(database, collection, *this, parent, chain[j], chain[j + 1],
                                 commonRelError);
            if (!parent.isValid()) {
                break;
            }
        }
    }
    addFission(database, collection, *this, head, id, chainFile);
}

namespace {

// TH234 for thorium-234, U235 for uranium-235: the symbol and mass number with the second
// character in capitals. Empty for an atomic number outside the element table.
std::string baseMassId(const CIsotope& isotope) {
    const char* symbol = ElementSymbol(isotope.getAtomicNumber());
    if (symbol == nullptr) {
        return std::string();
    }
    std::string id = symbol + std::to_string(isotope.getMassNumber());
    id[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[1])));
    return id;
}

// Leaves out the record of every nuclide whose own file could not be read and that would
// otherwise pass for stable (created only as a daughter, without decay modes of its own).
// A nuclide whose fission file is damaged is left out too, decays and all: without its
// products and prompt photons it would pass for one that never fissions.
void dropUnreadableNuclides(CIsotopeDatabase& database, const CLegacyCollection& collection,
                            const std::string& directory) {
    if (collection.m_unreadable.empty() && collection.m_unreadableFission.empty()) {
        return;
    }
    // Called once the walk is over: every record the files give is there.
    const std::set<std::string> unreadable(collection.m_unreadable.begin(),
                                           collection.m_unreadable.end());
    const std::set<std::string> unreadableFission(collection.m_unreadableFission.begin(),
                                                  collection.m_unreadableFission.end());
    std::vector<std::pair<CIsotope, std::string>> dropped;
    std::vector<std::pair<CIsotope, std::string>> droppedFission;
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        const std::string id = NuclideFileId(it->first);
        if (unreadableFission.count(id) != 0) {
            droppedFission.emplace_back(it->first, id);
        } else if (!it->second->decays() && unreadable.count(id) != 0) {
            dropped.emplace_back(it->first, id);
        }
    }
    CDiagnostics diagnostics;
    std::set<std::string> named;
    for (const auto& [isotope, fileId] : dropped) {
        diagnostics.add(EDiagnosticTopic::DATA, UnreadableDataMessage(directory, fileId, isotope));
        database.removeRecord(isotope);
        named.insert(fileId);
    }
    // An unreadable file of a nuclide that no chain names leaves no record to drop; it is
    // named all the same, unless another file gave its nuclide a record.
    for (const std::string& fileId : collection.m_unreadable) {
        const CIsotope isotope = NuclideOfFileId(fileId);
        if (named.insert(fileId).second &&
            !(isotope.isValid() && database.findRecord(isotope) != nullptr)) {
            diagnostics.add(EDiagnosticTopic::DATA,
                            UnreadableDataMessage(directory, fileId, isotope));
        }
    }
    for (const auto& [isotope, fileId] : droppedFission) {
        diagnostics.add(EDiagnosticTopic::DATA,
                        UnreadableFissionMessage(directory, fileId, isotope));
        database.removeRecord(isotope);
    }
    database.addDiagnostics(diagnostics);
}

}  // namespace

std::unique_ptr<CIsotopeDatabase> ConvertLegacyWhole(const DatabaseId& id) {
    CLegacyCollection collection;
    collection.Read(id);
    if (collection.m_data.empty()) {
        return nullptr;
    }
    auto database = std::make_unique<CIsotopeDatabase>();
    database->addDiagnostics(collection.m_diagnostics);
    // Entries the walk adds (gamma files that were never read) come later in ID order or not
    // at all; they have no chains, so visiting them changes nothing.
    CChainWalker walker;
    for (const auto& entry : collection.m_data) {
        walker.walk(*database, collection, entry.first, entry.second);
    }
    FixupBranchRatios(*database);
    FixupAtomicMasses(*database, collection);
    dropUnreadableNuclides(*database, collection, id.second);
    return database;
}

std::string UnreadableDataMessage(const std::string& directory, const std::string& id,
                                  const CIsotope& isotope) {
    const std::string file = MakeFilename(directory, id, false);
    if (!isotope.isValid()) {
        return file + ": the decay data file of no nuclide's ID cannot be read";
    }
    const std::string name = isotope.toString();
    return file + ": the decay data of " + name +
           " cannot be read (missing, cut short, not a file, or not laid out as its index "
           "says); a problem that reaches " +
           name + " is refused";
}

std::string UnreadableFissionMessage(const std::string& directory, const std::string& id,
                                     const CIsotope& isotope) {
    const std::string name = isotope.toString();
    return directory + "/" + id + ".SFY: the fission products of " + name +
           " cannot be read (cut short, not a file, or not laid out as a fission file); a "
           "problem that reaches " +
           name + " is refused";
}

std::unique_ptr<CIsotopeDatabase> ConvertLegacy(const DatabaseId& id) {
    if (id.first != 0 || !IsConverterDirectory(id.second)) {
        return ConvertLegacyWhole(id);
    }
    std::vector<std::string> indexIds;
    ReadLegacyIndex(id.second, indexIds);
    const std::string incomplete = CheckDataDirectoryComplete(id.second, indexIds.size());
    if (!incomplete.empty()) {
        throw COstrelException(incomplete);
    }
    return MakeOnDemandDatabase(id.second, std::move(indexIds));
}

void FixupBranchRatios(CIsotopeDatabase& /*database*/) {
    // Branch fractions are kept exactly as the data files give them; the fractions of one
    // nuclide's modes need not add up to 1, and nothing here rescales them.
}

void FixupAtomicMasses(CIsotopeDatabase& database, const CLegacyCollection& collection) {
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        const CIsotopeData* record = it->second.get();
        if (record == nullptr || record->getAtomicMass() != 0.0) {
            continue;
        }
        const std::string base = baseMassId(it->first);
        if (base.empty()) {
            continue;
        }
        for (const char* suffix : kMassIdSuffixes) {
            const auto data = collection.m_data.find(base + suffix);
            if (data != collection.m_data.end()) {
                CDatabaseBuilder::setAtomicMass(*database.accessIsotopeData(it->first),
                                                data->second.m_atomicMass);
                break;
            }
        }
    }
}

}  // namespace ostrel

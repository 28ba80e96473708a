// Fuzz target: the record cache file (.ostrel-records) of a small converter-made data directory,
// read by a database that is asked for every record, checked against the records of the files.
//
// Input layout: the first byte chooses how the rest becomes the cache file. Even: the rest is
// the whole file as it is. Odd: the rest is the records, sealed with the head the loader would
// write for the directory as it is (so the values themselves are reached past the checksum).
//
// Invariants: a cache that is not exactly the sealed cache of its records for the directory's
// contents (a flipped bit, a stale key, anything cut or added) never changes an answer: every
// record equals the one the files give. A sealed one is accepted only with values the readers
// accept (finite, not negative, a half-life for a nuclide that decays, ascending edges, no decay
// path back to itself). And the cache left behind is always one of the files' own records.
//
// The seeds in fuzz/corpus/record_cache are written by the target itself from the loader's
// current cache writer, for its own fixture library; after a change of the cache's layout,
// write them again with the target built either way (libFuzzer or the replay of the ordinary
// build):
//
//     build/tests/bad_input/replay_fuzz_record_cache --write-seeds fuzz/corpus/record_cache
//
// The test bad_input.record_cache_seeds (--check-seeds) fails while they are of another layout.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "legacy/data_library_info.h"
#include "legacy/legacy_convert.h"
#include "legacy/legacy_data_reader.h"
#include "legacy/record_cache.h"
#include "nuclide/database_builder.h"

using ostrel_fuzz::Require;

namespace {

namespace fs = std::filesystem;

// The nuclides of the fixture library whose files are in the converter's layout.
const char* const kIds[] = {"H3", "HE3", "K40", "CA40", "AR40", "CO60", "NI60", "BA137M", "BA137"};

// A spectrum of no bins: one boundary and no contents, a valid bremsstrahlung file.
constexpr const char* kNoBins =
    "NOBINS: a spectrum of no bins\nfree\nfree\n0      number of bins\n1      number of "
    "spectra\nSpectrum 1\nBin boundaries (keV):\n1.0000E+01\n\nBin contents:\n";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    ostrel_fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The fixture files named in kIds and every file their chains name, under the converter's
// index header and a README whose mark counts them; Co-60's spectrum has no bins.
std::string makeLibrary() {
    const std::string from = std::string(OSTREL_FIXTURES_DIR) + "/mini";
    const std::string library = ostrel_fuzz::Scratch().path() + "/lib";
    fs::create_directories(library);
    std::string index = std::string(ostrel::kConverterIndexFirstLine) + "\n";
    for (const char* id : kIds) {
        index += std::string(id) + "\n";
    }
    writeText(library + "/Index", index);
    // Each nuclide's file and the files its chains name, nothing else: every input reads
    // them all.
    for (const char* id : kIds) {
        const std::string file = std::string(id) + ".GAM";
        writeText(library + "/" + file, readText(from + "/" + file));
        ostrel::CLegacyData data;
        Require(ostrel::ReadLegacyDataFile(data, from, id, true));
        for (const auto& chain : data.m_chains) {
            for (const auto& member : chain) {
                for (const std::string name : {member.m_gammaFile, member.m_bremFile}) {
                    if (fs::is_regular_file(from + "/" + name)) {
                        writeText(library + "/" + name, readText(from + "/" + name));
                    }
                }
            }
        }
    }
    writeText(library + "/CO60B.BRM", kNoBins);
    ostrel::SDataFileCounts counts;
    counts.m_decayDataFiles = 0;
    counts.m_bremFiles = 0;
    counts.m_fissionFiles = 0;
    counts.m_indexIds = static_cast<long>(std::size(kIds));
    const std::vector<std::string> strays = ostrel::StrayDataFiles(library);
    for (const auto& entry : fs::directory_iterator(library)) {
        const std::string name = entry.path().filename().string();
        if (std::find(strays.begin(), strays.end(), name) != strays.end()) {
            continue;
        }
        const std::string extension = entry.path().extension().string();
        counts.m_decayDataFiles += extension == ".GAM" ? 1 : 0;
        counts.m_bremFiles += extension == ".BRM" ? 1 : 0;
    }
    writeText(library + "/README", std::string(ostrel::kConverterReadmeFirstLine) + "\n" +
                                       ostrel::DataFilesLine(counts) + "\n");
    return library;
}

const std::string& library() {
    static const std::string path = makeLibrary();
    return path;
}

// The records the files give, read at once without any cache.
const ostrel::CIsotopeDatabase& reference() {
    static const std::unique_ptr<ostrel::CIsotopeDatabase> database =
        ostrel::ConvertLegacyWhole(ostrel::DatabaseId(0, library()));
    return *database;
}

bool sameRecord(const ostrel::CIsotopeData& a, const ostrel::CIsotopeData& b) {
    using ostrel::CDatabaseBuilder;
    if (a.getIsotope() != b.getIsotope() || a.getHalflife() != b.getHalflife() ||
        a.getAtomicMass() != b.getAtomicMass() || a.getNDecayModes() != b.getNDecayModes() ||
        a.getFissionBranch() != b.getFissionBranch() ||
        a.getNeutronsPerFission() != b.getNeutronsPerFission() ||
        a.getNFissionProducts() != b.getNFissionProducts() ||
        a.getGammaContinuum().m_binEdges != b.getGammaContinuum().m_binEdges ||
        a.getGammaContinuum().m_photons != b.getGammaContinuum().m_photons) {
        return false;
    }
    for (auto x = a.decaysBegin(), y = b.decaysBegin(); x != a.decaysEnd(); ++x, ++y) {
        if (x->getDaughter() != y->getDaughter() ||
            x->getBranchFraction() != y->getBranchFraction() ||
            x->endPhotons() - x->beginPhotons() != y->endPhotons() - y->beginPhotons()) {
            return false;
        }
        for (auto p = x->beginPhotons(), q = y->beginPhotons(); p != x->endPhotons(); ++p, ++q) {
            if (p->getEnergy() != q->getEnergy() || p->getFraction() != q->getFraction() ||
                CDatabaseBuilder::relError(*p) != CDatabaseBuilder::relError(*q) ||
                p->getKind() != q->getKind()) {
                return false;
            }
        }
        const auto* bx = CDatabaseBuilder::brem(*x);
        const auto* by = CDatabaseBuilder::brem(*y);
        if ((bx == nullptr) != (by == nullptr) ||
            (bx != nullptr &&
             (bx->m_binEdges != by->m_binEdges || bx->m_binValues != by->m_binValues))) {
            return false;
        }
    }
    for (auto x = a.fissionProductsBegin(), y = b.fissionProductsBegin();
         x != a.fissionProductsEnd(); ++x, ++y) {
        if (x->getDaughter() != y->getDaughter() ||
            x->getBranchFraction() != y->getBranchFraction()) {
            return false;
        }
    }
    return true;
}

bool sameDatabase(const ostrel::CIsotopeDatabase& database) {
    if (database.getNIsotopes() != reference().getNIsotopes()) {
        return false;
    }
    for (auto it = reference().isotopesBegin(); it != reference().isotopesEnd(); ++it) {
        const ostrel::CIsotopeData* record = database.getIsotopeData(it->first);
        if (record == nullptr || !sameRecord(*it->second, *record)) {
            return false;
        }
    }
    return true;
}

bool isQuantity(double value) {
    return std::isfinite(value) && value >= 0.0;
}

bool isAcceptedRecord(const ostrel::CIsotopeData& record) {
    if (!isQuantity(record.getHalflife()) || !isQuantity(record.getAtomicMass()) ||
        !isQuantity(record.getFissionBranch()) || !isQuantity(record.getNeutronsPerFission())) {
        return false;
    }
    if ((record.decays() || record.fissions()) && !(record.getHalflife() > 0.0)) {
        return false;
    }
    const ostrel::SGammaContinuum& continuum = record.getGammaContinuum();
    if (!continuum.empty() &&
        (continuum.m_binEdges.size() != continuum.m_photons.size() + 1 ||
         !std::all_of(continuum.m_binEdges.begin(), continuum.m_binEdges.end(), isQuantity) ||
         !std::all_of(continuum.m_photons.begin(), continuum.m_photons.end(), isQuantity) ||
         std::adjacent_find(continuum.m_binEdges.begin(), continuum.m_binEdges.end(),
                            std::greater_equal<double>()) != continuum.m_binEdges.end())) {
        return false;
    }
    for (auto mode = record.decaysBegin(); mode != record.decaysEnd(); ++mode) {
        if (!isQuantity(mode->getBranchFraction()) || mode->getDaughter() == record.getIsotope()) {
            return false;
        }
        for (auto p = mode->beginPhotons(); p != mode->endPhotons(); ++p) {
            if (!isQuantity(p->getEnergy()) || !(p->getFraction() > 0.0) ||
                !std::isfinite(p->getFraction()) ||
                !isQuantity(ostrel::CDatabaseBuilder::relError(*p)) ||
                p->getKind() > ostrel::EPhotonKind::kAnnihilation) {
                return false;
            }
        }
        if (const auto* brem = ostrel::CDatabaseBuilder::brem(*mode)) {
            const auto& edges = brem->m_binEdges;
            const auto& values = brem->m_binValues;
            const bool noBins = edges.empty() && values.empty();
            if (!noBins && edges.size() != values.size() + 1) {
                return false;
            }
            if (!std::all_of(edges.begin(), edges.end(), isQuantity) ||
                !std::all_of(values.begin(), values.end(), isQuantity) ||
                std::adjacent_find(edges.begin(), edges.end(), std::greater_equal<double>()) !=
                    edges.end()) {
                return false;
            }
        }
    }
    return true;
}

// Whether some decay path (modes and fission products) of the database comes back to where
// it started: the aging would never end on it.
bool hasLoop(const ostrel::CIsotopeDatabase& database) {
    std::map<ostrel::CIsotope, int> state;  // 1 on the current path, 2 done
    const std::function<bool(const ostrel::CIsotope&)> visit = [&](const ostrel::CIsotope& n) {
        int& mark = state[n];
        if (mark != 0) {
            return mark == 1;
        }
        mark = 1;
        const ostrel::CIsotopeData* record = database.getIsotopeData(n);
        if (record != nullptr) {
            for (auto mode = record->decaysBegin(); mode != record->decaysEnd(); ++mode) {
                if (visit(mode->getDaughter())) {
                    return true;
                }
            }
            for (auto p = record->fissionProductsBegin(); p != record->fissionProductsEnd(); ++p) {
                if (visit(p->getDaughter())) {
                    return true;
                }
            }
        }
        state[n] = 2;
        return false;
    };
    for (auto it = database.isotopesBegin(); it != database.isotopesEnd(); ++it) {
        if (visit(it->first)) {
            return true;
        }
    }
    return false;
}

// The fixture's records read whole, one of them changed by the edit (none: as the files give
// them), in the cache's record layout.
std::string editedRecords(const std::function<void(ostrel::CIsotopeData&)>& edit) {
    const std::unique_ptr<ostrel::CIsotopeDatabase> database =
        ostrel::ConvertLegacyWhole(ostrel::DatabaseId(0, library()));
    Require(database != nullptr);
    if (edit) {
        ostrel::CIsotopeData* cobalt = database->accessIsotopeData(ostrel::CIsotope(27, 60));
        Require(cobalt != nullptr);
        edit(*cobalt);
    }
    return ostrel::EncodeRecords(*database);
}

// The seeds, by file name: a first byte of 0 takes the rest as the cache file, 1 seals the
// rest (records) with the directory's head (see the input layout above).
std::map<std::string, std::string> seeds() {
    using ostrel::CDatabaseBuilder;
    const std::uint64_t key = ostrel::DataDirectoryContentKey(library());
    const std::string records = editedRecords(nullptr);
    const std::string whole = ostrel::RecordCacheText(key, records);
    std::string flipped = whole;
    flipped[whole.size() - records.size() / 2] ^= 0x10;
    const auto halflife = [](double value) {
        return
            [value](ostrel::CIsotopeData& record) { CDatabaseBuilder::setHalflife(record, value); };
    };
    const auto continuum = [](std::vector<double> edges) {
        return [edges](ostrel::CIsotopeData& record) {
            CDatabaseBuilder::setGammaContinuum(record, edges, {0.25, 0.5});
        };
    };
    const std::string raw(1, '\0');
    const std::string sealed(1, '\1');
    return {
        {"empty", raw},
        {"whole-cache", raw + whole},
        {"flipped-bit", raw + flipped},
        {"stale-key", raw + ostrel::RecordCacheText(key + 1, records)},
        {"records-sealed", sealed + records},
        {"sealed-empty", sealed + ostrel::EncodeRecords(ostrel::CIsotopeDatabase())},
        {"nan-halflife", sealed + editedRecords(halflife(std::nan("")))},
        {"negative-halflife", sealed + editedRecords(halflife(-1.0))},
        {"zero-halflife", sealed + editedRecords(halflife(0.0))},
        {"continuum-sealed", sealed + editedRecords(continuum({10.0, 20.0, 40.0}))},
        {"continuum-descending", sealed + editedRecords(continuum({40.0, 20.0, 10.0}))},
    };
}

// --write-seeds DIR writes the seeds into DIR; --check-seeds DIR tells whether DIR holds them
// exactly (status 1 naming the first that differs). Either ends the program.
void writeOrCheckSeeds(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const bool write = std::strcmp(argv[i], "--write-seeds") == 0;
        if (!write && std::strcmp(argv[i], "--check-seeds") != 0) {
            continue;
        }
        const std::string directory = argv[i + 1];
        for (const auto& [name, bytes] : seeds()) {
            const std::string path = directory + "/" + name;
            if (write) {
                writeText(path, bytes);
            } else if (!fs::is_regular_file(path) || readText(path) != bytes) {
                std::fprintf(stderr, "%s is not the seed the cache writer gives now\n",
                             path.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    writeOrCheckSeeds(*argc, *argv);
    ostrel_fuzz::SilenceStandardStreams();
    // The fixture must load whole, with a cache the loader writes for it.
    Require(reference().getNIsotopes() > 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint64_t key = ostrel::DataDirectoryContentKey(library());
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string cache = (data[0] & 1) != 0 ? ostrel::RecordCacheText(key, rest) : rest;
    const std::string path = ostrel::RecordCachePath(library());
    writeText(path, cache);
    const std::size_t head = ostrel::RecordCacheText(0, "").size();
    const bool sealed =
        cache.size() >= head && ostrel::RecordCacheText(key, cache.substr(head)) == cache;
    const auto database = ostrel::ConvertLegacy(ostrel::DatabaseId(0, library()));
    Require(database != nullptr);
    if (!sealed) {
        Require(sameDatabase(*database));
    } else {
        // A sealed cache made by hand (of no records, or of other values) is beyond what a
        // checksum can tell from the loader's own; its values must still be ones the files
        // could hold.
        for (auto it = database->isotopesBegin(); it != database->isotopesEnd(); ++it) {
            Require(isAcceptedRecord(*it->second));
        }
        Require(!hasLoop(*database));
    }
    // Whatever the loader left as the cache holds the files' records (or is the input itself,
    // taken as it was).
    const std::string left = readText(path);
    if (left != cache) {
        ostrel::CIsotopeDatabase reread;
        Require(ostrel::DecodeRecordCache(left, key, reread,
                                          [](const ostrel::CIsotope&) { return true; }));
        Require(sameDatabase(reread));
    }
    return 0;
}

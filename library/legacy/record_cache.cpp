// Record cache: a data directory's records written once, read back in one piece.
#include "legacy/record_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/legacy_line_io.h"
#include "nuclide/database_builder.h"
#include "nuclide/elements.h"
#include "photon/thick_target.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// Version of the layout below; a cache of another version is not read.
constexpr char kMagic[] = "ostrel records 7\n";
// Written as they are in memory: a cache is read only where the same number layout reads them
// back the same (checked with these two values).
constexpr std::uint32_t kIntProbe = 0x01020304u;
// One third has no finite binary form, so its bytes fill the whole mantissa; another byte order or
// double format gives other bytes and the header comparison in ReadRecordCache fails.
constexpr double kDoubleProbe = 1.0 / 3.0;

// FNV-1a, 64 bits (G. Fowler, L.C. Noll, K.-P. Vo, "FNV hash", IETF draft-eastlake-fnv).
class CFnvHash {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            // The exclusive-or comes before the multiplication, and the product wraps modulo 2^64
            // as unsigned arithmetic does; changing either gives other stamps and so discards
            // existing caches.
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
        }
    }
    std::uint64_t value() const { return m_value; }

  private:
    std::uint64_t m_value = 14695981039346656037ull;
};

// The eight tables of CRC-32 slicing by 8: table 0 is the byte-wise table of the reflected
// polynomial, table k advances a byte's remainder by k more zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        tables[0][byte] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t previous = tables[k - 1][byte];
            tables[k][byte] = (previous >> 8) ^ tables[0][previous & 0xFFu];
        }
    }
    return tables;
}

constexpr CrcTables kCrcTables = makeCrcTables();

std::uint32_t littleEndianWord(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

class CWriter {
  public:
    template <typename T>
    void put(const T& value) {
        m_text.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putDoubles(const std::vector<double>& values) {
        put(static_cast<std::uint64_t>(values.size()));
        if (!values.empty()) {
            m_text.append(reinterpret_cast<const char*>(values.data()),
                          values.size() * sizeof(double));
        }
    }
    void putIsotope(const CIsotope& isotope) {
        put(static_cast<std::int32_t>(isotope.getAtomicNumber()));
        put(static_cast<std::int32_t>(isotope.getMassNumber()));
        put(static_cast<std::int32_t>(isotope.getState()));
    }
    const std::string& text() const { return m_text; }
    std::string& text() { return m_text; }

  private:
    std::string m_text;
};

// Reads what CWriter wrote; any read past the end marks the whole cache unusable.
class CReader {
  public:
    // Only a reference to the text is kept, so the text must outlive the reader. The start must
    // not lie past its end, since the remaining size is computed by unsigned subtraction.
    CReader(const std::string& text, std::size_t start) : m_text(text), m_position(start) {}

    template <typename T>
    T get() {
        T value{};
        if (m_text.size() - m_position < sizeof value) {
            m_good = false;
            return value;
        }
        std::memcpy(&value, m_text.data() + m_position, sizeof value);
        m_position += sizeof value;
        return value;
    }
    std::vector<double> getDoubles() {
        const auto count = get<std::uint64_t>();
        if (!m_good || count > (m_text.size() - m_position) / sizeof(double)) {
            m_good = false;
            return {};
        }
        std::vector<double> values(static_cast<std::size_t>(count));
        // A spectrum of no bins has no values: an empty vector may have no storage to copy to.
        if (!values.empty()) {
            std::memcpy(values.data(), m_text.data() + m_position, values.size() * sizeof(double));
            m_position += values.size() * sizeof(double);
        }
        return values;
    }
    CIsotope getIsotope() {
        const auto z = get<std::int32_t>();
        const auto a = get<std::int32_t>();
        const auto state = get<std::int32_t>();
        return CIsotope(z, a, state);
    }
    // A count that the rest of the text could hold at size bytes each, else unusable.
    std::size_t getCount(std::size_t bytesEach) {
        const auto count = get<std::uint64_t>();
        if (!m_good || count > (m_text.size() - m_position) / bytesEach) {
            m_good = false;
            return 0;
        }
        return static_cast<std::size_t>(count);
    }
    bool good() const { return m_good; }
    bool atEnd() const { return m_position == m_text.size(); }

  private:
    const std::string& m_text;
    std::size_t m_position;
    bool m_good = true;
};

// An emitter's electrons (ID.ELE) after its spectrum: a flag, then the beta energies and
// densities, the discrete electrons' energies and weights, the internal edges and photons.
void putElectrons(CWriter& out, const SElectronSpectrum* electrons) {
    out.put(static_cast<std::uint8_t>(electrons != nullptr ? 1 : 0));
    if (electrons == nullptr) {
        return;
    }
    out.putDoubles(electrons->betaEnergies);
    out.putDoubles(electrons->betaDensities);
    std::vector<double> energies;
    std::vector<double> weights;
    for (const SElectronGroup& group : electrons->discrete) {
        energies.push_back(group.energy);
        weights.push_back(group.weight);
    }
    out.putDoubles(energies);
    out.putDoubles(weights);
    out.putDoubles(electrons->internalEdges);
    out.putDoubles(electrons->internalPhotons);
}

// What putElectrons wrote; null without electrons or for lists that do not pair up (the
// reader's other checks find a cache cut short).
std::shared_ptr<const SElectronSpectrum> getElectrons(CReader& in) {
    if (in.get<std::uint8_t>() == 0) {
        return nullptr;
    }
    SElectronSpectrum electrons;
    electrons.betaEnergies = in.getDoubles();
    electrons.betaDensities = in.getDoubles();
    const std::vector<double> energies = in.getDoubles();
    const std::vector<double> weights = in.getDoubles();
    electrons.internalEdges = in.getDoubles();
    electrons.internalPhotons = in.getDoubles();
    const bool paired =
        electrons.betaEnergies.size() == electrons.betaDensities.size() &&
        energies.size() == weights.size() &&
        (electrons.internalEdges.empty()
             ? electrons.internalPhotons.empty()
             : electrons.internalEdges.size() == electrons.internalPhotons.size() + 1);
    if (!paired) {
        return nullptr;
    }
    for (std::size_t i = 0; i < energies.size(); ++i) {
        electrons.discrete.push_back({energies[i], weights[i]});
    }
    return std::make_shared<const SElectronSpectrum>(std::move(electrons));
}

void writeRecord(CWriter& out, const CIsotopeData& record) {
    out.putIsotope(record.getIsotope());
    out.put(record.getHalflife());
    out.put(record.getAtomicMass());
    out.put(static_cast<std::uint64_t>(record.getNDecayModes()));
    for (auto mode = record.decaysBegin(); mode != record.decaysEnd(); ++mode) {
        out.putIsotope(mode->getDaughter());
        out.put(mode->getBranchFraction());
        out.put(static_cast<std::int32_t>(CDatabaseBuilder::type(*mode)));
        out.put(static_cast<std::uint64_t>(mode->endPhotons() - mode->beginPhotons()));
        for (auto photon = mode->beginPhotons(); photon != mode->endPhotons(); ++photon) {
            out.put(photon->getEnergy());
            out.put(photon->getFraction());
            out.put(CDatabaseBuilder::relError(*photon));
            out.put(static_cast<std::uint8_t>(photon->getKind()));
        }
        const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(*mode);
        out.put(static_cast<std::uint8_t>(brem != nullptr ? 1 : 0));
        if (brem != nullptr) {
            out.putDoubles(brem->m_binEdges);
            out.putDoubles(brem->m_binValues);
            putElectrons(out, brem->m_electrons.get());
        }
    }
    out.put(record.getFissionBranch());
    out.put(record.getNeutronsPerFission());
    out.put(static_cast<std::uint64_t>(record.getNFissionProducts()));
    for (auto product = record.fissionProductsBegin(); product != record.fissionProductsEnd();
         ++product) {
        out.putIsotope(product->getDaughter());
        out.put(product->getBranchFraction());
    }
    const SMeanDecayEnergies& energies = record.getMeanDecayEnergies();
    out.put(static_cast<std::uint8_t>(record.hasMeanDecayEnergies() ? 1 : 0));
    out.put(energies.lightParticles);
    out.put(energies.electromagnetic);
    out.put(energies.heavyParticles);
    out.putDoubles(record.getGammaContinuum().m_binEdges);
    out.putDoubles(record.getGammaContinuum().m_photons);
}

// One record as read, applied to the database only when the whole cache has been read.
struct SCachedMode {
    CIsotope daughter;
    double branch = 0.0;
    std::int32_t type = -1;
    std::vector<CPhoton> photons;
    bool hasBrem = false;
    std::vector<double> edges;
    std::vector<double> values;
    std::shared_ptr<const SElectronSpectrum> electrons;
};

struct SCachedRecord {
    CIsotope isotope;
    double halflife = 0.0;
    double mass = 0.0;
    std::vector<SCachedMode> modes;
    double fissionBranch = 0.0;
    double neutronsPerFission = 0.0;
    std::vector<std::pair<CIsotope, double>> fissionProducts;  // product, yield per fission
    bool hasMeanEnergies = false;
    SMeanDecayEnergies meanEnergies;
    std::vector<double> continuumEdges;
    std::vector<double> continuumPhotons;
};

constexpr std::size_t kMinRecordBytes = 3 * 4 + 2 * 8 + 8 + 2 * 8 + 8 + 1 + 3 * 8 + 2 * 8;
constexpr std::size_t kMinModeBytes = 3 * 4 + 8 + 4 + 8 + 1;
constexpr std::size_t kPhotonBytes = 3 * 8 + 1;
constexpr std::size_t kFissionProductBytes = 3 * 4 + 8;

SCachedRecord readRecord(CReader& in) {
    SCachedRecord record;
    record.isotope = in.getIsotope();
    record.halflife = in.get<double>();
    record.mass = in.get<double>();
    record.modes.resize(in.getCount(kMinModeBytes));
    for (SCachedMode& mode : record.modes) {
        mode.daughter = in.getIsotope();
        mode.branch = in.get<double>();
        mode.type = in.get<std::int32_t>();
        mode.photons.resize(in.getCount(kPhotonBytes));
        for (CPhoton& photon : mode.photons) {
            const auto energy = in.get<double>();
            const auto fraction = in.get<double>();
            const auto relError = in.get<double>();
            const auto kind = in.get<std::uint8_t>();
            photon = CPhoton(energy, fraction, relError, static_cast<EPhotonKind>(kind));
        }
        mode.hasBrem = in.get<std::uint8_t>() != 0;
        if (mode.hasBrem) {
            mode.edges = in.getDoubles();
            mode.values = in.getDoubles();
            mode.electrons = getElectrons(in);
        }
    }
    record.fissionBranch = in.get<double>();
    record.neutronsPerFission = in.get<double>();
    record.fissionProducts.resize(in.getCount(kFissionProductBytes));
    for (auto& product : record.fissionProducts) {
        product.first = in.getIsotope();
        product.second = in.get<double>();
    }
    record.hasMeanEnergies = in.get<std::uint8_t>() != 0;
    record.meanEnergies.lightParticles = in.get<double>();
    record.meanEnergies.electromagnetic = in.get<double>();
    record.meanEnergies.heavyParticles = in.get<double>();
    record.continuumEdges = in.getDoubles();
    record.continuumPhotons = in.getDoubles();
    return record;
}

// The values the data-file readers accept: finite and not negative (half-lives, masses,
// branches, energies, intensities, bin edges and contents, neutrons and yields).
bool isQuantity(double value) {
    return std::isfinite(value) && value >= 0.0;
}

// The bremsstrahlung reader's bound on a bin's content.
constexpr double kMaxBinContent = 1e20;

bool isNuclide(const CIsotope& isotope) {
    return isotope.isValid() && isotope.getState() >= 0 &&
           ElementSymbol(isotope.getAtomicNumber()) != nullptr;
}

// Edges ascending, one more than the contents, each content a quantity within the bound.
bool isValidBinning(const std::vector<double>& edges, const std::vector<double>& values) {
    if (edges.size() != values.size() + 1 || !std::all_of(edges.begin(), edges.end(), isQuantity) ||
        std::adjacent_find(edges.begin(), edges.end(), std::greater_equal<double>()) !=
            edges.end()) {
        return false;
    }
    return std::all_of(values.begin(), values.end(),
                       [](double value) { return isQuantity(value) && value <= kMaxBinContent; });
}

bool isValidSpectrum(const SCachedMode& mode) {
    // A spectrum of no bins is kept without edges.
    if (!mode.hasBrem || (mode.edges.empty() && mode.values.empty())) {
        return true;
    }
    return isValidBinning(mode.edges, mode.values);
}

// The decay data reader gives a continuum at least one bin, or none at all.
bool isValidContinuum(const SCachedRecord& record) {
    if (record.continuumEdges.empty() && record.continuumPhotons.empty()) {
        return true;
    }
    return !record.continuumPhotons.empty() &&
           isValidBinning(record.continuumEdges, record.continuumPhotons);
}

// A mode as the chain walk makes it: a nuclide as daughter, a branch, type -1 (the walk sets no
// other), photons of some intensity with a finite energy and uncertainty, a readable spectrum.
bool isValidMode(const SCachedMode& mode) {
    if (!isNuclide(mode.daughter) || !isQuantity(mode.branch) || mode.type != -1) {
        return false;
    }
    for (const CPhoton& photon : mode.photons) {
        if (!isQuantity(photon.getEnergy()) || !isQuantity(photon.getFraction()) ||
            !(photon.getFraction() > 0.0) || !isQuantity(CDatabaseBuilder::relError(photon)) ||
            photon.getKind() > EPhotonKind::kAnnihilation) {
            return false;
        }
    }
    return isValidSpectrum(mode);
}

bool isValidRecord(const SCachedRecord& record) {
    if (!isNuclide(record.isotope) || !isQuantity(record.halflife) || !isQuantity(record.mass) ||
        !isQuantity(record.fissionBranch) || !isQuantity(record.neutronsPerFission) ||
        !isQuantity(record.meanEnergies.lightParticles) ||
        !isQuantity(record.meanEnergies.electromagnetic) ||
        !isQuantity(record.meanEnergies.heavyParticles) || !isValidContinuum(record)) {
        return false;
    }
    // A nuclide that decays has a half-life: the converter writes one for every mode.
    if ((!record.modes.empty() || record.fissionBranch > 0.0) && !(record.halflife > 0.0)) {
        return false;
    }
    std::set<CIsotope> daughters;
    for (const SCachedMode& mode : record.modes) {
        // The walk links a parent to a daughter once, and never to itself.
        if (!isValidMode(mode) || mode.daughter == record.isotope ||
            !daughters.insert(mode.daughter).second) {
            return false;
        }
    }
    if (!(record.fissionBranch > 0.0) && !record.fissionProducts.empty()) {
        return false;
    }
    std::set<CIsotope> products;
    for (const auto& [product, yield] : record.fissionProducts) {
        if (!isNuclide(product) || product == record.isotope || !(yield > 0.0) ||
            !std::isfinite(yield) || !products.insert(product).second) {
            return false;
        }
    }
    return true;
}

// Whether a decay path (modes or fission products) leads from a record back to itself: the
// chain walk leaves out every link that would close one, and the aging would never end on it.
bool hasDecayLoop(const std::vector<SCachedRecord>& records) {
    std::map<CIsotope, const SCachedRecord*> byNuclide;
    for (const SCachedRecord& record : records) {
        byNuclide.emplace(record.isotope, &record);
    }
    enum class EMark { kNone, kOpen, kDone };
    std::map<CIsotope, EMark> marks;
    // Depth-first, without recursion: (nuclide, index of its next successor to visit).
    for (const SCachedRecord& start : records) {
        if (marks[start.isotope] != EMark::kNone) {
            continue;
        }
        std::vector<std::pair<const SCachedRecord*, std::size_t>> path = {{&start, 0}};
        marks[start.isotope] = EMark::kOpen;
        while (!path.empty()) {
            auto& [record, next] = path.back();
            const std::size_t successors = record->modes.size() + record->fissionProducts.size();
            if (next == successors) {
                marks[record->isotope] = EMark::kDone;
                path.pop_back();
                continue;
            }
            const CIsotope& successor =
                next < record->modes.size()
                    ? record->modes[next].daughter
                    : record->fissionProducts[next - record->modes.size()].first;
            ++next;
            EMark& mark = marks[successor];
            if (mark == EMark::kOpen) {
                return true;
            }
            const auto found = byNuclide.find(successor);
            if (mark == EMark::kNone && found != byNuclide.end()) {
                mark = EMark::kOpen;
                path.emplace_back(found->second, 0);
            }
        }
    }
    return false;
}

void applyRecord(CIsotopeDatabase& database, const SCachedRecord& cached) {
    CIsotopeData& record = *database.accessIsotopeData(cached.isotope);
    CDatabaseBuilder::setIsotope(record, cached.isotope);
    CDatabaseBuilder::setHalflife(record, cached.halflife);
    CDatabaseBuilder::setAtomicMass(record, cached.mass);
    for (const SCachedMode& cachedMode : cached.modes) {
        CDecayMode& mode =
            CDatabaseBuilder::addDecayMode(record, cachedMode.daughter, cachedMode.branch);
        CDatabaseBuilder::setType(mode, cachedMode.type);
        for (const CPhoton& photon : cachedMode.photons) {
            CDatabaseBuilder::addPhoton(mode, photon);
        }
        if (cachedMode.hasBrem) {
            CDatabaseBuilder::setBrem(mode, cachedMode.edges, cachedMode.values,
                                      cachedMode.electrons);
        }
    }
    if (cached.fissionBranch > 0.0) {
        CDatabaseBuilder::setFission(record, cached.fissionBranch, cached.neutronsPerFission);
    }
    for (const auto& [product, yield] : cached.fissionProducts) {
        CDatabaseBuilder::addFissionProduct(record, product, yield);
    }
    if (cached.hasMeanEnergies) {
        CDatabaseBuilder::setMeanDecayEnergies(record, cached.meanEnergies);
    }
    if (!cached.continuumPhotons.empty()) {
        CDatabaseBuilder::setGammaContinuum(record, cached.continuumEdges, cached.continuumPhotons);
    }
}

// magic, int probe, double probe, key, size of the records, their CRC-32.
void writeHead(CWriter& out, std::uint64_t key, std::uint64_t recordBytes, std::uint32_t crc) {
    out.text().append(kMagic);
    out.put(kIntProbe);
    out.put(kDoubleProbe);
    out.put(key);
    out.put(recordBytes);
    out.put(crc);
}

// The bytes the head takes (its fields have fixed sizes).
std::size_t headBytes() {
    CWriter head;
    writeHead(head, 0, 0, 0);
    return head.text().size();
}

// Whether a file name is one the loader reads: the index, the README, ID.GAM, ID.BRM, ID.ELE,
// ID.SFY.
bool isDataFileName(const std::string& name) {
    const auto endsWith = [&](std::string_view tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == "Index" || name == "README" || endsWith(".GAM") || endsWith(".BRM") ||
           endsWith(kElectronExtension) || endsWith(".SFY");
}

// CRC-32 of a regular file's contents and its size; a file that cannot be read counts as
// one of size -1, so it still changes the key.
std::pair<std::int64_t, std::uint32_t> fileChecksum(const std::string& path,
                                                    std::vector<char>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {-1, 0};
    }
    // Read straight into the caller's buffer: a library holds thousands of small files.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::int64_t size = 0;
    std::uint32_t crc = 0;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        crc = Crc32(buffer.data(), got, crc);
        size += static_cast<std::int64_t>(got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? std::pair<std::int64_t, std::uint32_t>{-1, 0} : std::pair{size, crc};
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (; size >= 8; size -= 8, bytes += 8) {
        const std::uint32_t low = littleEndianWord(bytes) ^ crc;
        const std::uint32_t high = littleEndianWord(bytes + 4);
        crc = kCrcTables[7][low & 0xFFu] ^ kCrcTables[6][(low >> 8) & 0xFFu] ^
              kCrcTables[5][(low >> 16) & 0xFFu] ^ kCrcTables[4][low >> 24] ^
              kCrcTables[3][high & 0xFFu] ^ kCrcTables[2][(high >> 8) & 0xFFu] ^
              kCrcTables[1][(high >> 16) & 0xFFu] ^ kCrcTables[0][high >> 24];
    }
    for (; size > 0; --size, ++bytes) {
        crc = (crc >> 8) ^ kCrcTables[0][(crc ^ *bytes) & 0xFFu];
    }
    return ~crc;
}

std::uint64_t DataDirectoryContentKey(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    const std::string where = directory.empty() ? std::string(".") : directory;
    for (const fs::directory_entry& entry : fs::directory_iterator(where, error)) {
        std::string name = entry.path().filename().string();
        std::error_code ignored;
        // Only regular files are opened: a FIFO would wait for a writer.
        if (isDataFileName(name) && entry.is_regular_file(ignored)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    CFnvHash hash;
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : names) {
        const auto [size, crc] = fileChecksum(where + "/" + name, buffer);
        hash.add(name.data(), name.size() + 1);
        hash.add(&size, sizeof size);
        hash.add(&crc, sizeof crc);
    }
    return hash.value();
}

std::string RecordCachePath(const std::string& directory) {
    return (directory.empty() ? std::string(".") : directory) + "/" + kRecordCacheName;
}

std::string EncodeRecords(const CIsotopeDatabase& database) {
    CWriter out;
    out.put(static_cast<std::uint64_t>(database.currentRecords().size()));
    for (const auto& entry : database.currentRecords()) {
        writeRecord(out, *entry.second);
    }
    return out.text();
}

std::string RecordCacheText(std::uint64_t key, const std::string& records) {
    CWriter out;
    writeHead(out, key, records.size(), Crc32(records.data(), records.size()));
    out.text() += records;
    return out.text();
}

bool DecodeRecordCache(const std::string& text, std::uint64_t key, CIsotopeDatabase& database,
                       const std::function<bool(const CIsotope&)>& wanted) {
    const std::size_t start = headBytes();
    if (text.size() < start) {
        return false;
    }
    const std::uint64_t recordBytes = text.size() - start;
    CWriter expected;
    writeHead(expected, key, recordBytes, Crc32(text.data() + start, text.size() - start));
    if (text.compare(0, start, expected.text()) != 0) {
        return false;
    }
    CReader in(text, start);
    std::vector<SCachedRecord> records(in.getCount(kMinRecordBytes));
    for (SCachedRecord& record : records) {
        record = readRecord(in);
        if (!in.good() || !isValidRecord(record)) {
            return false;
        }
    }
    if (!in.good() || !in.atEnd()) {
        return false;
    }
    // Written in nuclide order, each once: anything else is not a cache this loader wrote.
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!(records[i - 1].isotope < records[i].isotope)) {
            return false;
        }
    }
    if (hasDecayLoop(records)) {
        return false;
    }
    for (const SCachedRecord& record : records) {
        if (wanted(record.isotope)) {
            applyRecord(database, record);
        }
    }
    return true;
}

bool ReadRecordCache(const std::string& path, std::uint64_t key, CIsotopeDatabase& database,
                     const std::function<bool(const CIsotope&)>& wanted) {
    if (!IsRegularFile(path)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size <= 0) {
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(text.data(), size)) {
        return false;
    }
    return DecodeRecordCache(text, key, database, wanted);
}

void WriteRecordCache(const std::string& path, const std::string& text) {
    // A name of its own per writer, so writers in several processes never mix their bytes.
    std::random_device entropy;
    const std::string temporary = path + ".tmp-" + std::to_string(entropy());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            return;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
    }
}

}  // namespace ostrel

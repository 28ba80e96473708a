// Record cache: a data directory's records written once, read back in one piece.
#include "legacy/record_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/legacy_line_io.h"
#include "nuclide/database_builder.h"

namespace ostrel {

namespace {

namespace fs = std::filesystem;

// Version of the layout below; a cache of another version is not read.
constexpr char kMagic[] = "ostrel records 2\n";
// Written as they are in memory: a cache is read only where the same number layout reads them
// back the same (checked with these two values).
constexpr std::uint32_t kIntProbe = 0x01020304u;
constexpr double kDoubleProbe = 1.0 / 3.0;

bool isDataFileName(const std::string& name) {
    const auto endsWith = [&](std::string_view tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == "Index" || name == "README" || endsWith(".GAM") || endsWith(".BRM") ||
           endsWith(".SFY");
}

// FNV-1a, 64 bits (G. Fowler, L.C. Noll, K.-P. Vo, "FNV hash", IETF draft-eastlake-fnv).
class CFnvHash {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
        }
    }
    std::uint64_t value() const { return m_value; }

  private:
    std::uint64_t m_value = 14695981039346656037ull;
};

class CWriter {
  public:
    template <typename T>
    void put(const T& value) {
        m_text.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putDoubles(const std::vector<double>& values) {
        put(static_cast<std::uint64_t>(values.size()));
        m_text.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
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
        // An empty vector may hold no storage at all (a spectrum of zero bins has no values).
        if (!values.empty()) {
            std::memcpy(values.data(), m_text.data() + m_position, values.size() * sizeof(double));
        }
        m_position += values.size() * sizeof(double);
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
        }
        const CDecayMode::CBrem* brem = CDatabaseBuilder::brem(*mode);
        out.put(static_cast<std::uint8_t>(brem != nullptr ? 1 : 0));
        if (brem != nullptr) {
            out.putDoubles(brem->m_binEdges);
            out.putDoubles(brem->m_binValues);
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
};

struct SCachedRecord {
    CIsotope isotope;
    double halflife = 0.0;
    double mass = 0.0;
    std::vector<SCachedMode> modes;
    double fissionBranch = 0.0;
    double neutronsPerFission = 0.0;
    std::vector<std::pair<CIsotope, double>> fissionProducts;  // product, yield per fission
};

constexpr std::size_t kMinRecordBytes = 3 * 4 + 2 * 8 + 8 + 2 * 8 + 8;
constexpr std::size_t kMinModeBytes = 3 * 4 + 8 + 4 + 8 + 1;
constexpr std::size_t kPhotonBytes = 3 * 8;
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
            photon = CPhoton(energy, fraction, relError);
        }
        mode.hasBrem = in.get<std::uint8_t>() != 0;
        if (mode.hasBrem) {
            mode.edges = in.getDoubles();
            mode.values = in.getDoubles();
        }
    }
    record.fissionBranch = in.get<double>();
    record.neutronsPerFission = in.get<double>();
    record.fissionProducts.resize(in.getCount(kFissionProductBytes));
    for (auto& product : record.fissionProducts) {
        product.first = in.getIsotope();
        product.second = in.get<double>();
    }
    return record;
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
            CDatabaseBuilder::setBrem(mode, cachedMode.edges, cachedMode.values);
        }
    }
    if (cached.fissionBranch > 0.0) {
        CDatabaseBuilder::setFission(record, cached.fissionBranch, cached.neutronsPerFission);
    }
    for (const auto& [product, yield] : cached.fissionProducts) {
        CDatabaseBuilder::addFissionProduct(record, product, yield);
    }
}

void writeHeader(CWriter& out, std::uint64_t stamp) {
    out.text().append(kMagic);
    out.put(kIntProbe);
    out.put(kDoubleProbe);
    out.put(stamp);
}

}  // namespace

std::uint64_t DataDirectoryStamp(const std::string& directory) {
    struct SEntry {
        std::string name;
        std::int64_t modified;
    };
    std::vector<SEntry> entries;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(directory.empty() ? std::string(".") : directory, error)) {
        std::string name = entry.path().filename().string();
        if (!isDataFileName(name)) {
            continue;
        }
        // One status query per file: writing a file sets its modification time (to the
        // nanosecond), so a changed file is seen without its size.
        std::error_code ignored;
        const auto modified = entry.last_write_time(ignored).time_since_epoch();
        entries.push_back({std::move(name),
                           std::chrono::duration_cast<std::chrono::nanoseconds>(modified).count()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const SEntry& a, const SEntry& b) { return a.name < b.name; });
    CFnvHash hash;
    for (const SEntry& entry : entries) {
        hash.add(entry.name.data(), entry.name.size() + 1);
        hash.add(&entry.modified, sizeof entry.modified);
    }
    return hash.value();
}

std::string RecordCachePath(const std::string& directory) {
    return (directory.empty() ? std::string(".") : directory) + "/" + kRecordCacheName;
}

bool ReadRecordCache(const std::string& path, std::uint64_t stamp, CIsotopeDatabase& database,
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
    CWriter expected;
    writeHeader(expected, stamp);
    if (text.compare(0, expected.text().size(), expected.text()) != 0) {
        return false;
    }
    CReader in(text, expected.text().size());
    std::vector<SCachedRecord> records(in.getCount(kMinRecordBytes));
    for (SCachedRecord& record : records) {
        record = readRecord(in);
    }
    if (!in.good() || !in.atEnd()) {
        return false;
    }
    for (const SCachedRecord& record : records) {
        if (wanted(record.isotope)) {
            applyRecord(database, record);
        }
    }
    return true;
}

void WriteRecordCache(const std::string& path, std::uint64_t stamp,
                      const CIsotopeDatabase& database) {
    CWriter out;
    writeHeader(out, stamp);
    std::uint64_t count = 0;
    CWriter records;
    // Called by the record source once everything is read: the records as they stand.
    for (const auto& entry : database.currentRecords()) {
        writeRecord(records, *entry.second);
        ++count;
    }
    out.put(count);
    out.text() += records.text();
    // A name of its own per writer, so writers in several processes never mix their bytes.
    std::random_device entropy;
    const std::string temporary = path + ".tmp-" + std::to_string(entropy());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            return;
        }
        file.write(out.text().data(), static_cast<std::streamsize>(out.text().size()));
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

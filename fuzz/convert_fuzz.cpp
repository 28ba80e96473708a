// Fuzz target: the whole conversion (ConvertLegacy) of a small fuzzed data directory, then the
// aging of each nuclide of the database it builds and the lines and bremsstrahlung it emits.
//
// Input layout: the bytes up to the first line "=== NAME" are the Index file; each such line
// starts the file NAME (letters, digits, '.', '_' and '-' only), which holds the bytes up to
// the next header line. So a seed is the files of a fixture directory, each under its header.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decay/decay_computer.h"
#include "fuzz_support.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_convert.h"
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
    std::unique_ptr<ostrel::CIsotopeDatabase> database;
    try {
        database = ostrel::ConvertLegacy(ostrel::DatabaseId(0, ostrel_fuzz::Scratch().path()));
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

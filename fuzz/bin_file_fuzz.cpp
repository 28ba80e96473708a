// Fuzz target: ReadBinFile on one generated bin-structure file, found through OpenDataFile in
// $OSTREL_HOME/lib of a scratch directory; an accepted structure then bins the lines and the
// bremsstrahlung of an aged fixture mixture, as the decks do.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aged_source.h"
#include "bin_files.h"
#include "data_file.h"
#include "fuzz_support.h"
#include "photon/photon_computer.h"
#include "program_exit.h"

using ostrel_fuzz::Require;

namespace {

const char* const kName = "fuzzbins.dat";

bool isFiniteSpectrum(const ostrel::CPhotonComputer::CBinnedData& binned) {
    for (const double value : binned.m_values) {
        if (!std::isfinite(value) || value < 0.0) {
            return false;
        }
    }
    return std::isfinite(binned.m_total);
}

// The edges as both binnings of a deck: the bremsstrahlung spectra rebinned onto them, every
// line binned and the 1173 and 1332 keV lines of Co-60 kept discrete. Every content is finite
// and none is negative.
void binSource(const std::vector<double>& edges) {
    ostrel::CPhotonComputer photons(ostrel_fuzz::AgedFixtureMixture());
    photons.setBinning(ostrel::CPhotonComputer::BREM, edges);
    photons.setBinning(ostrel::CPhotonComputer::LINES, edges);
    photons.computeGammas(0);
    photons.selectGammas(std::vector<double>{1173.228, 1332.492}, 0.1);
    Require(std::isfinite(photons.getBremIntensity()) && photons.getBremIntensity() >= 0.0);
    Require(isFiniteSpectrum(photons.getBrem()));
    Require(isFiniteSpectrum(photons.getBinnedGammas()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::filesystem::create_directory(ostrel_fuzz::Scratch().path() + "/lib");
    setenv("OSTREL_HOME", ostrel_fuzz::Scratch().path().c_str(), 1);
    setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1);
    ostrel_fuzz::AgedFixtureMixture();
    ostrel_fuzz::SilenceStandardStreams();  // "Error parsing" and the other refusals
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/lib/" + kName, data, size);
    std::vector<double> edges = {1.0, 2.0};
    try {
        ostrel::ReadBinFile(kName, edges, ostrel::kDistributionFile);
    } catch (const ostrel::ProgramExit& exit) {
        Require(exit.m_status == -1);
        return 0;
    }
    // An accepted structure has at least one bin, finite edges from 0 keV up, strictly
    // ascending: every bin has a positive width.
    Require(edges.size() >= 2);
    Require(edges.size() <= static_cast<std::size_t>(ostrel::kMaxFileCount) + 1);
    Require(std::isfinite(edges.front()) && edges.front() >= 0.0);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        Require(std::isfinite(edges[i]) && edges[i] > edges[i - 1]);
    }
    binSource(edges);
    return 0;
}

// Fuzz target: ReadLineList on one generated line-list file, found through OpenDataFile in
// $OSTREL_HOME/lib of a scratch directory; an accepted list then selects the discrete lines of
// an aged fixture mixture, as the decks do.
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

const char* const kName = "fuzzlins.dat";

// The list keeps its lines discrete and bins the rest on 10 keV bins from 0 to 3000 keV: every
// line is either selected or binned (or outside the binning), never both, and the intensity is
// kept.
void selectLines(const std::vector<double>& list) {
    ostrel::CPhotonComputer photons(ostrel_fuzz::AgedFixtureMixture());
    std::vector<double> edges;
    for (int i = 0; i <= 300; ++i) {
        edges.push_back(10.0 * i);
    }
    photons.setBinning(ostrel::CPhotonComputer::LINES, edges);
    photons.computeGammas(0);
    photons.selectGammas(list, 0.1);
    double selected = 0.0;
    int count = 0;
    for (auto line = photons.beginSelectedGammas(); line != photons.endSelectedGammas(); ++line) {
        selected += line->getIntensity();
        ++count;
    }
    Require(count <= photons.getNGammas());
    const double binned = photons.getBinnedGammas().m_total;
    Require(std::isfinite(binned) && binned >= 0.0);
    const double total = photons.getLineIntensity();
    Require(std::fabs(selected + binned - total) <= 1e-9 * total);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::filesystem::create_directory(ostrel_fuzz::Scratch().path() + "/lib");
    setenv("OSTREL_HOME", ostrel_fuzz::Scratch().path().c_str(), 1);
    setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1);
    ostrel_fuzz::AgedFixtureMixture();
    ostrel_fuzz::SilenceStandardStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/lib/" + kName, data, size);
    std::vector<double> lines = {1.0, 2.0, 3.0};
    try {
        ostrel::ReadLineList(lines, kName, ostrel::kDistributionFile);
    } catch (const ostrel::ProgramExit& exit) {
        Require(exit.m_status == -1);
        return 0;
    }
    // An accepted list holds finite energies, at most one per line of the file.
    Require(lines.size() <= static_cast<std::size_t>(ostrel::kMaxFileCount));
    Require(lines.size() <= size);
    for (const double energy : lines) {
        Require(std::isfinite(energy));
    }
    selectLines(lines);
    return 0;
}

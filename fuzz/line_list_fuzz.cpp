// Fuzz target: ReadLineList on one generated line-list file, found through OpenDataFile in
// $OSTREL_HOME/lib of a scratch directory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bin_files.h"
#include "data_file.h"
#include "fuzz_support.h"
#include "program_exit.h"

using ostrel_fuzz::Require;

namespace {

const ostrel_fuzz::ScratchDirectory& scratch() {
    static const ostrel_fuzz::ScratchDirectory directory;
    return directory;
}

const char* const kName = "fuzzlins.dat";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::filesystem::create_directory(scratch().path() + "/lib");
    setenv("OSTREL_HOME", scratch().path().c_str(), 1);
    ostrel_fuzz::SilenceStandardStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(scratch().path() + "/lib/" + kName, data, size);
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
    return 0;
}

// The whole conversion: evaluation and mass table in, data directory out.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "evaluation_mapping.h"

namespace ostrel::convert {

struct SConverterOptions {
    std::string evaluationDirectory;  // the ENDF-6 decay files (*.endf)
    std::string massTable;            // AME2020 mass.mas20
    // ENDF-6 spontaneous and neutron-induced fission yields (*.endf); without the first, no
    // fission data are written.
    std::string spontaneousYieldDirectory;
    std::string inducedYieldDirectory;
    // ENDF-6 photo-atomic files (*.endf); without them, no attenuation tables are written.
    std::string photoAtomicDirectory;
    std::string outputDirectory;
    double matrixZ = 0.0;         // bremsstrahlung matrix; 0 for the emitter's own element
    bool skipUnreadable = false;  // leave out unreadable files instead of stopping
    std::string command;          // the command line, for the directory's README
};

struct SConversionResult {
    SConversionSummary summary;
    std::vector<std::string> warnings;  // files left out or read leniently
    std::size_t filesWritten = 0;
    std::size_t bytesWritten = 0;
};

// Called after each evaluation file is read: files done, files in all, the file's name.
using ProgressCallback =
    std::function<void(std::size_t done, std::size_t total, const std::string& file)>;

// The converter's version, as the README and the help text give it.
const char* ConverterVersion();

// Reads every input first and writes the directory only when all of it could be read, so a
// failed run leaves the output directory as it was. Throws CConvertError naming the file and
// line of the first unreadable input (unless skipUnreadable, for evaluation files).
SConversionResult RunConversion(const SConverterOptions& options,
                                const ProgressCallback& progress = nullptr);

}  // namespace ostrel::convert

// Reader of bremsstrahlung spectrum files (.BRM): bin count, boundaries and values.
#include "legacy/legacy_brem_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "legacy/legacy_columns.h"
#include "legacy/legacy_line_io.h"
#include "nuclide/ostrel_exception.h"
#include "photon/thick_target.h"

namespace ostrel {

namespace {

constexpr int kNumbersPerLine = legacy_columns::kBremNumbersPerLine;
constexpr std::size_t kNumberWidth = legacy_columns::kBremFieldWidth;
constexpr int kLinesBetweenBlocks = 8;

std::uint64_t linesFor(std::uint64_t numbers) {
    return (numbers + kNumbersPerLine - 1) / kNumbersPerLine;
}

// The fewest bytes left after the bin count line for B bins: the spectrum count line and two
// ignored lines, the boundary lines, eight ignored lines and the value lines, each at least
// one character (block lines) or just its '\n'.
std::uint64_t minimumBytesFor(int nBins) {
    const auto bins = static_cast<std::uint64_t>(nBins);
    return 3 + 2 * linesFor(bins + 1) + kLinesBetweenBlocks + 2 * linesFor(bins);
}

// A bin content is photons per decay in the bin x ln 2 x 6.023e23 / (1.4e17 x atomic mass):
// the bundled spectra stay below 2e3, and 1e20 would already mean some 1e13 photons per decay
// in one bin. Beyond that lies only garbage, which times the weight of a short-lived nuclide
// (its amount / half-life x 1.4e17) would overflow the rebinned spectrum to infinity.
constexpr double kMaxBinContent = 1e20;

// count numbers, seven to a line at columns 0, 11, 22, ... Bin edges (keV) and contents
// (photons) cannot be negative; a negative, NaN or infinite number, or one above `limit`,
// rejects the file rather than reach the rebinned spectrum.
std::vector<double> readBlock(CLineReader& reader, int count, double limit) {
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(numbers.size()) < count) {
        const std::string_view line = reader.getLine(1);
        for (int k = 0; k < kNumbersPerLine && static_cast<int>(numbers.size()) < count; ++k) {
            const double number = NumberAt(line, kNumberWidth * static_cast<std::size_t>(k));
            if (!std::isfinite(number) || number < 0.0 || number > limit) {
                throw CDataFileError(
                    "a number of a spectrum block is negative, not finite "
                    "or too large");
            }
            numbers.push_back(number);
        }
    }
    return numbers;
}

// The electrons of directory/id.ELE, or null without that file. A file that cannot be read
// leaves the nuclide its converted spectrum (ID.BRM), with a warning naming the file and line.
std::shared_ptr<const SElectronSpectrum> readElectrons(const std::string& directory,
                                                       const std::string& id,
                                                       CDiagnostics& diagnostics) {
    const std::string path = directory + "/" + id + kElectronExtension;
    if (!IsRegularFile(path)) {
        return nullptr;
    }
    try {
        return std::make_shared<const SElectronSpectrum>(ReadElectronSpectrumFile(path));
    } catch (const std::exception& error) {
        diagnostics.add(EDiagnosticTopic::DATA,
                        std::string("Warning: ") + error.what() + "; the bremsstrahlung of " + id +
                            " is its converted spectrum (" + id + ".BRM) in every matrix");
        return nullptr;
    }
}

}  // namespace

bool ReadLegacyBrem(CLegacyBrem& brem, const std::string& directory, const std::string& id,
                    CDiagnostics& diagnostics) {
    if (!IsSafeLegacyId(id)) {
        return false;
    }
    std::string text;
    if (!ReadWholeFile(MakeFilename(directory, id, true), text)) {
        return false;
    }
    try {
        CLineReader reader(text);
        reader.skipLines(3);
        const int nBins = CountAt(reader.getLine(0), 0);
        if (nBins < 0 || minimumBytesFor(nBins) > reader.bytesLeft()) {
            throw CDataFileError("the number of bins " + std::to_string(nBins) +
                                 " does not fit the lines that follow");
        }
        const int nSpectra = CountAt(reader.getLine(0), 0);
        if (nSpectra != 1) {
            diagnostics.add(EDiagnosticTopic::DATA, kMultipleSpectraWarning);
        }
        reader.skipLines(2);
        std::vector<double> edges =
            readBlock(reader, nBins + 1, std::numeric_limits<double>::max());
        // Bins of no or negative width (a garbled boundary line reads as 0) have no content
        // per keV; the spectrum's rebinning onto the source binning would turn them into NaN.
        if (std::adjacent_find(edges.begin(), edges.end(), std::greater_equal<double>()) !=
            edges.end()) {
            throw CDataFileError("the bin edges do not ascend");
        }
        reader.skipLines(kLinesBetweenBlocks);
        std::vector<double> values = readBlock(reader, nBins, kMaxBinContent);
        // Stored together, so a spectrum never has a bin count its vectors do not match.
        brem.m_binEdges = std::move(edges);
        brem.m_binValues = std::move(values);
        brem.m_nBins = nBins;
    } catch (...) {
        return false;
    }
    brem.m_electrons = readElectrons(directory, id, diagnostics);
    return true;
}

}  // namespace ostrel

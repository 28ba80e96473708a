// Continuous gamma spectra: the evaluation's TAB1 integrated into bins, and their file section.
#include "gamma_continuum.h"

#include <cmath>
#include <cstdio>

#include "fixed_columns.h"
#include "legacy/legacy_columns.h"

namespace ostrel::convert {

namespace {

namespace columns = legacy_columns;

constexpr double kKeVPerEV = 1e-3;
constexpr int kHistogram = 1;  // ENDF-6 INT 1: y constant from one point to the next
constexpr int kLinear = 2;     // INT 2: y linear in x
// Twelve characters keep seven significant digits of any bin edge or content.
constexpr std::size_t kNumberWidth = columns::kContinuumFieldWidth - 1;
constexpr int kDigits = 7;

std::string text(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The interpolation law of the interval from point i to point i + 1 (from 0): that of the first
// range whose last point (NBT, from 1) lies beyond point i + 1.
int lawOfInterval(const SEndfContinuum& table, std::size_t i) {
    for (std::size_t r = 0; r < table.rangeEnds.size(); ++r) {
        if (static_cast<std::size_t>(table.rangeEnds[r]) >= i + 2) {
            return table.interpolation[r];
        }
    }
    return table.interpolation.empty() ? 0 : table.interpolation.back();
}

std::string rows(const std::vector<double>& values) {
    std::string result;
    const std::size_t perLine = columns::kContinuumNumbersPerLine;
    for (std::size_t i = 0; i < values.size(); i += perLine) {
        CFixedLine fixed;
        for (std::size_t k = 0; k < perLine && i + k < values.size(); ++k) {
            fixed.number(k * columns::kContinuumFieldWidth, values[i + k], kNumberWidth, kDigits);
        }
        result += fixed.str() + "\n";
    }
    return result;
}

}  // namespace

double SPlannedGammaContinuum::totalPhotons() const {
    double sum = 0.0;
    for (const double value : photons) {
        sum += value;
    }
    return sum;
}

double SPlannedGammaContinuum::totalEnergy() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < photons.size(); ++i) {
        sum += photons[i] * 0.5 * (edges[i] + edges[i + 1]);
    }
    return sum;
}

// ENDF-6 Formats Manual (BNL-203218-2018-INRE), section 8.4: the continuum of a spectrum is a
// TAB1 of the probability density per eV, normalised to 1, and FC times it is the number of
// photons per decay per eV. Each interval's integral times FC is the bin's content: exact for a
// histogram (density times width) and for a linear table (the trapezoid).
SPlannedGammaContinuum BinGammaContinuum(const SEndfSpectrum& spectrum, std::string& whyNot) {
    whyNot.clear();
    SPlannedGammaContinuum result;
    if (!spectrum.continuum) {
        whyNot = "no continuous spectrum";
        return result;
    }
    const SEndfContinuum& table = *spectrum.continuum;
    if (!std::isfinite(spectrum.fc) || spectrum.fc < 0.0) {
        whyNot =
            "its normalisation FC = " + text("%g", spectrum.fc) + " is not a number of 0 or more";
        return result;
    }
    if (table.energy.size() < 2) {
        whyNot = "its table has fewer than two points";
        return result;
    }
    SPlannedGammaContinuum binned;
    binned.edges.push_back(table.energy.front() * kKeVPerEV);
    for (std::size_t i = 0; i + 1 < table.energy.size(); ++i) {
        const double low = table.energy[i];
        const double high = table.energy[i + 1];
        const double d0 = table.density[i];
        const double d1 = table.density[i + 1];
        if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || low < 0.0) {
            whyNot = "its energies do not ascend (" + text("%g", low) + " eV, then " +
                     text("%g", high) + " eV)";
            return result;
        }
        if (!std::isfinite(d0) || !std::isfinite(d1) || d0 < 0.0 || d1 < 0.0) {
            whyNot = "a density at " + text("%g", low) + " eV is not a number of 0 or more";
            return result;
        }
        const int law = lawOfInterval(table, i);
        double integral = 0.0;
        if (law == kHistogram) {
            integral = d0 * (high - low);
        } else if (law == kLinear) {
            integral = 0.5 * (d0 + d1) * (high - low);
        } else {
            whyNot = "interpolation law INT " + std::to_string(law) +
                     " (only 1, histogram, and 2, linear, are integrated)";
            return result;
        }
        binned.edges.push_back(high * kKeVPerEV);
        binned.photons.push_back(spectrum.fc * integral);
    }
    return binned;
}

std::string GammaContinuumSection(const SPlannedGammaContinuum& continuum) {
    std::string section = "\n";
    section +=
        CFixedLine()
            .text(0, columns::kContinuumLabel)
            .count(columns::kContinuumBinCount, static_cast<long long>(continuum.photons.size()), 6)
            .str() +
        "\n";
    section += "Photons per decay: " + text("%.7g", continuum.totalPhotons()) +
               "; keV per decay: " + text("%.7g", continuum.totalEnergy()) +
               " (the evaluation's STYP 0 continuum, FC x density integrated over each bin)\n";
    section += "Bin boundaries (keV)\n";
    section += rows(continuum.edges);
    section += "Photons per decay of the nuclide in each bin\n";
    section += rows(continuum.photons);
    return section;
}

const char* const kGammaContinuumReadme =
    R"text(- Continuous gamma spectrum: the nuclide's own ID.GAM ends, after its chains, with the
  continuum of its gamma spectrum (STYP 0, LCON 1 or 2) where the evaluation gives one: a
  blank line, "Continuous gamma spectrum, bins:" with the number of bins N right-aligned in
  columns 35-40, a line with the photons and keV per decay it holds, "Bin boundaries (keV)",
  the N + 1 boundaries, "Photons per decay of the nuclide in each bin", the N contents;
  numbers six to a line in fields of 13 columns. A content is FC x the evaluation's
  probability density per eV integrated over its bin (exact for the histogram, INT 1, and
  linear, INT 2, tables; the bins add up to FC), per decay of the nuclide whatever its mode;
  inside a bin the photons are spread evenly. A file without the section (or an older
  directory) has no continuum for its nuclide.
)text";

}  // namespace ostrel::convert

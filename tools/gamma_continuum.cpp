// Continuous gamma spectra: the evaluation's TAB1 integrated into bins, and their file section.
#include "gamma_continuum.h"

#include <algorithm>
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

bool isHistogram(const SEndfContinuum& table) {
    for (const int law : table.interpolation) {
        if (law != kHistogram) {
            return false;
        }
    }
    return true;
}

// The evaluation's mean energy of a histogram table (ERAV, keV per decay) is, for all but one of
// the library's 276, that of photons at the tabulated energies: the sum of FC D_i (E_i+1 - E_i)
// E_i, within 1e-6, half a step below the histogram's own mean (Tc-108: 2.8148 against 2.8301
// MeV). Where that holds better than the histogram's mean, the photons of each point are kept
// around its energy.
bool pointsFitTheMeanEnergy(const SEndfContinuum& table, const SPlannedGammaContinuum& binned,
                            double meanEnergy) {
    if (!isHistogram(table) || !(meanEnergy > 0.0)) {
        return false;
    }
    const SGammaContinuum& bins = binned.bins;
    double atPoints = 0.0;
    for (std::size_t i = 0; i < bins.m_photons.size(); ++i) {
        atPoints += bins.m_photons[i] * bins.m_binEdges[i];
    }
    return std::fabs(atPoints - meanEnergy) < std::fabs(bins.totalEnergy() - meanEnergy);
}

// Bin i, of the photons of point i, from halfway to the point before to halfway to the one after
// (the first from half a step below its point, not below 0).
void centreOnPoints(const SEndfContinuum& table, SPlannedGammaContinuum& binned) {
    const std::vector<double>& e = table.energy;
    std::vector<double>& edges = binned.bins.m_binEdges;
    binned.centredOnPoints = true;
    edges.front() = std::max(0.0, (e[0] - 0.5 * (e[1] - e[0])) * kKeVPerEV);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        edges[i] = 0.5 * (e[i - 1] + e[i]) * kKeVPerEV;
    }
}

}  // namespace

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
    binned.bins.m_binEdges.push_back(table.energy.front() * kKeVPerEV);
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
        binned.bins.m_binEdges.push_back(high * kKeVPerEV);
        binned.bins.m_photons.push_back(spectrum.fc * integral);
    }
    if (pointsFitTheMeanEnergy(table, binned, spectrum.erav * kKeVPerEV)) {
        centreOnPoints(table, binned);
    }
    return binned;
}

std::string GammaContinuumSection(const SPlannedGammaContinuum& continuum) {
    const SGammaContinuum& bins = continuum.bins;
    std::string section = "\n";
    section +=
        CFixedLine()
            .text(0, columns::kContinuumLabel)
            .count(columns::kContinuumBinCount, static_cast<long long>(bins.m_photons.size()), 6)
            .str() +
        "\n";
    section += "Photons per decay: " + text("%.7g", bins.totalPhotons()) +
               "; keV per decay: " + text("%.7g", bins.totalEnergy()) +
               (continuum.centredOnPoints
                    ? " (the evaluation's STYP 0 continuum: the photons of each tabulated energy "
                      "around it)\n"
                    : " (the evaluation's STYP 0 continuum, FC x density integrated over each "
                      "bin)\n");
    section += "Bin boundaries (keV)\n";
    section += rows(bins.m_binEdges);
    section += "Photons per decay of the nuclide in each bin\n";
    section += rows(bins.m_photons);
    return section;
}

const char* const kGammaContinuumReadme =
    R"text(- Continuous gamma spectrum: the nuclide's own ID.GAM ends, after its chains, with the
  continuum of its gamma spectrum (STYP 0, LCON 1 or 2) where the evaluation gives one: a
  blank line, "Continuous gamma spectrum, bins:" with the number of bins N right-aligned in
  columns 35-40, a line with the photons and keV per decay it holds, "Bin boundaries (keV)",
  the N + 1 boundaries, "Photons per decay of the nuclide in each bin", the N contents;
  numbers six to a line in fields of 13 columns. Contents are photons per decay of the
  nuclide whatever its mode, FC x the evaluation's probability density per eV integrated
  from each tabulated energy to the next (exact for the histogram, INT 1, and linear, INT 2,
  tables; they add up to FC); inside a bin the photons are spread evenly. Where the
  evaluation's mean energy (ERAV) is that of these photons at their tabulated energies, as
  it is for all but one of the library's histogram tables (the sum of FC D_i (E_i+1 - E_i)
  E_i gives ERAV within 1e-6; read as a histogram they would lie half a step higher, 0.54 %
  for Tc-108), each point's photons are kept in a bin around its energy, from halfway to the
  point below to halfway to the point above; otherwise the bins are the table's own steps.
  A file without the section (or an older directory) has no continuum for its nuclide.
)text";

}  // namespace ostrel::convert

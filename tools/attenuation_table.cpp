// Attenuation tables: resampling of the evaluation's total, the .ATN text, the README section.
#include "attenuation_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "convert_error.h"
#include "endf_decay_reader.h"
#include "nuclide/elements.h"

namespace ostrel::convert {

namespace {

// Written numbers keep 7 significant digits (a relative rounding below 1e-6); the resampling
// aims a little below the tolerance so the written table stays within it.
constexpr double kResamplingTarget = 0.95 * kAttenuationTolerance;

// Turns the total cross sections of a directory of ENDF-6 photo-atomic files into thinned tables,
// their file texts and a README section. AttenuationFiles reads each file and hands it to
// ResampleAttenuation, which splits the energy grid at absorption edges, thins each piece, rounds
// the kept points as they will be written and then measures the error against the full grid. The
// texts are made afterwards from these results. Interpolation is linear in the logarithms of
// energy and cross section, so both must be positive and the two end energies must differ.
double logLog(double e, double e0, double s0, double e1, double s1) {
    return s0 * std::pow(s1 / s0, std::log(e / e0) / std::log(e1 / e0));
}

// Whether the log-log line from point a to point b meets every point between them.
bool spanHolds(const SEndfCrossSection& total, std::size_t a, std::size_t b) {
    // Looks at the inner points alone, since the line passes through a and b by construction.
    // Neighbouring points therefore hold without a check.
    for (std::size_t i = a + 1; i < b; ++i) {
        const double value = logLog(total.energy[i], total.energy[a], total.sigma[a],
                                    total.energy[b], total.sigma[b]);
        if (std::abs(value / total.sigma[i] - 1.0) > kResamplingTarget) {
            return false;
        }
    }
    return true;
}

// The kept indices of one segment first .. last (no edge inside): greedy, each span as long
// as it holds.
void resampleSegment(const SEndfCrossSection& total, std::size_t first, std::size_t last,
                     std::vector<std::size_t>& kept) {
    // The first and last index are always kept, so no piece loses an end at an edge. A piece of
    // one point adds just that point.
    std::size_t start = first;
    kept.push_back(start);
    while (start < last) {
        // Starting one point ahead guarantees progress, because neighbours always hold.
        std::size_t end = start + 1;
        // Each longer span is checked against all its inner points again, since moving the end
        // moves the whole line. If 0 to 3 holds and 0 to 4 does not, point 3 is kept and the next
        // span starts there.
        while (end < last && spanHolds(total, start, end + 1)) {
            ++end;
        }
        kept.push_back(end);
        start = end;
    }
}

// An edge is an energy written twice, so either neighbour may be its twin. Exact comparison works
// on the table because equal energies are rounded to equal values.
bool isEdgeEnergy(const std::vector<double>& energy, std::size_t i) {
    return (i > 0 && energy[i - 1] == energy[i]) ||
           (i + 1 < energy.size() && energy[i + 1] == energy[i]);
}

double partsMismatch(const SEndfPhotoAtomicFile& file, const SAttenuationTable& table) {
    double largest = 0.0;
    for (std::size_t i = 0; i < table.m_energy.size(); ++i) {
        // At an edge the table has two values for one energy while each part is asked for one, so
        // a comparison there would report the height of the jump as a mismatch.
        if (isEdgeEnergy(table.m_energy, i)) {
            continue;
        }
        double sum = 0.0;
        for (const SEndfCrossSection& part : file.parts) {
            sum += EndfCrossSectionAt(part, table.m_energy[i]);
        }
        largest = std::max(largest, std::abs(sum / table.m_sigma[i] - 1.0));
    }
    return largest;
}

// One digit before the point and six after it make the seven significant digits.
// ResampleAttenuation rounds with this function and AttenuationFile writes with it, so changing
// the format changes both the files and the measured deviation.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", value);
    return buffer;
}

// Takes a fraction and multiplies by 100: 0.0125 gives "1.250". The format must take exactly one
// double.
std::string percent(double fraction, const char* format = "%.3f") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, 100.0 * fraction);
    return buffer;
}

std::string readmeSection(const std::vector<SResampledAttenuation>& elements,
                          const std::string& source) {
    double deviation = 0.0;
    double mismatch = 0.0;
    std::size_t points = 0;
    std::size_t evaluationPoints = 0;
    for (const SResampledAttenuation& element : elements) {
        // The text states one figure for the whole set, so the worst element counts, while the
        // numbers of points are added up.
        deviation = std::max(deviation, element.largestDeviation);
        mismatch = std::max(mismatch, element.largestPartsMismatch);
        points += element.table.m_energy.size();
        evaluationPoints += element.evaluationPoints;
    }
    std::ostringstream out;
    out << "Attenuation tables\n"
        << "- SY.ATN, one per element (SY its upper-case symbol: H.ATN, PB.ATN), from the\n  "
        << source << " (MF 23, " << elements.size() << " elements).\n"
        << R"(  Lines: ")" << kAttenuationFirstLine << R"(",
  "Element:" symbol and Z, "Atomic weight:" g/mol (the evaluation's AWR x 1.00866491595,
  the element's mean mass, which the library uses for elements and named materials only),
  "Source:" the evaluation and its number of points, "Points:" the rows that follow, a
  heading, then one row per point: energy (eV) and the total cross section sigma (barns per
  atom, MT 501, coherent scattering included), separated by blanks.
- An energy written twice is an absorption edge: the value below the edge first, the value
  above it second. Between two points of different energy sigma is interpolated linearly in
  log E and log sigma (never across an edge); at an edge's own energy the value above it
  counts. mu/rho (cm2/g) = sigma x 1e-24 x N_A / M.
- Resampling: points of the evaluation's own grid, both points of every edge kept, chosen
  from low energy up, each span as long as this interpolation still meets every point of
  the evaluation within it to )"
        << percent(kAttenuationTolerance, "%.1f") << R"( %.
  Points kept: )"
        << points << " of " << evaluationPoints << "; largest deviation at the "
        << "evaluation's points: " << percent(deviation) << R"( %.
- The total is the sum of coherent (MT 502), incoherent (504), pair production (516) and
  photoelectric absorption (522): at the kept points away from edges the parts, each
  interpolated on its own grid by its own law, meet it within )"
        << percent(mismatch) << " %.\n";
    return out.str();
}

}  // namespace

SResampledAttenuation ResampleAttenuation(const SEndfPhotoAtomicFile& file) {
    const SEndfCrossSection& total = file.total;
    std::vector<std::size_t> kept;
    std::size_t first = 0;
    // Runs one step past the last index so that the final piece is closed as well. For energies 1,
    // 2, 2, 3 the pieces are 0 to 1 and 2 to 3, which keeps both points at 2. The size check comes
    // first, so energy[i] is not read at the end.
    for (std::size_t i = 1; i <= total.energy.size(); ++i) {
        const bool edge = i < total.energy.size() && total.energy[i] == total.energy[i - 1];
        if (i == total.energy.size() || edge) {
            resampleSegment(total, first, i - 1, kept);
            first = i;
        }
    }
    SResampledAttenuation element;
    element.table.m_z = file.z;
    // AWR is the mass in units of the neutron mass, so the product is in atomic mass units,
    // numerically g/mol.
    element.table.m_atomicWeight = file.awr * kNeutronMassU;
    for (const std::size_t i : kept) {
        // The written text, so the deviation below is that of the file.
        element.table.m_energy.push_back(std::stod(number(total.energy[i])));
        element.table.m_sigma.push_back(std::stod(number(total.sigma[i])));
    }
    element.evaluationPoints = total.energy.size();
    // Compared with the full, unrounded grid, so the figure covers both the dropped points and the
    // rounding.
    element.largestDeviation = LargestDeviation(element.table, total);
    element.largestPartsMismatch = partsMismatch(file, element.table);
    // Thinning aims at 95 % of the tolerance, and the rest is room for rounding. A table that
    // still exceeds the tolerance stops the conversion instead of being written.
    if (element.largestDeviation > kAttenuationTolerance) {
        throw CConvertError(file.path, file.totalFirstLine,
                            "the resampled total deviates by " + percent(element.largestDeviation) +
                                " % from the evaluation");
    }
    return element;
}

double LargestDeviation(const SAttenuationTable& table, const SEndfCrossSection& total) {
    double largest = 0.0;
    for (std::size_t i = 0; i < total.energy.size(); ++i) {
        // The table's value at an edge's own energy is the one above it; the point below
        // the edge is the first of the table's two points there.
        const bool below = i + 1 < total.energy.size() && total.energy[i + 1] == total.energy[i];
        double value = 0.0;
        if (below) {
            // Finds the first table point that is not below this energy, which is the lower-side
            // value when the edge energy is in the table. Past the end the value 0 gives a
            // deviation of 1, so a missing point shows up as a large error.
            const auto at =
                std::lower_bound(table.m_energy.begin(), table.m_energy.end(), total.energy[i]);
            value = at == table.m_energy.end()
                        ? 0.0
                        : table.m_sigma[static_cast<std::size_t>(at - table.m_energy.begin())];
        } else {
            // Other points, the upper one of an edge included, go through the library's own
            // lookup, so the check measures what a user of the table gets.
            value = AttenuationCrossSection(table, total.energy[i]);
        }
        largest = std::max(largest, std::abs(value / total.sigma[i] - 1.0));
    }
    return largest;
}

// The atomic number must have a symbol; AttenuationFiles makes sure of that before it calls this.
SDataFile AttenuationFile(const SResampledAttenuation& element, const std::string& source) {
    const SAttenuationTable& table = element.table;
    std::ostringstream out;
    char weight[32];
    std::snprintf(weight, sizeof weight, "%.6f", table.m_atomicWeight);
    out << kAttenuationFirstLine << "\n"
        << "Element:       " << ElementSymbol(table.m_z) << " " << table.m_z << "\n"
        << "Atomic weight: " << weight << "\n"
        << "Source:        " << source << ", MF 23 MT 501 (" << element.evaluationPoints
        << " points)\n"
        << "Points:        " << table.m_energy.size() << "\n"
        << "   energy (eV)     sigma (b)\n";
    // Writes as many rows as the "Points:" line announces. The values were already rounded to
    // seven digits, so formatting them again gives the same text.
    for (std::size_t i = 0; i < table.m_energy.size(); ++i) {
        out << number(table.m_energy[i]) << "  " << number(table.m_sigma[i]) << "\n";
    }
    SDataFile file;
    file.name = AttenuationFileName(table.m_z);
    file.text = out.str();
    return file;
}

SAttenuationFiles AttenuationFiles(const std::string& directory) {
    const std::vector<std::string> paths = ListEndfDecayFiles(directory);
    if (paths.empty()) {
        throw CConvertError(directory, "no ENDF-6 photo-atomic files (*.endf) here");
    }
    // Keyed by atomic number, so the output and the README figures follow Z whatever the order of
    // the file names.
    std::map<int, SResampledAttenuation> elements;
    std::string source;
    for (const std::string& path : paths) {
        const SEndfPhotoAtomicFile file = ReadEndfPhotoAtomicFile(path);
        // The first file gives the label for the whole set. The fallback text is not empty either,
        // so later files do not replace it.
        if (source.empty()) {
            source = (file.label.empty() ? std::string("(unlabelled ENDF-6 files)") : file.label) +
                     " photo-atomic sublibrary";
        }
        // Must come before the duplicate check, whose message builds a string from the symbol and
        // could not do so from a null pointer.
        if (ElementSymbol(file.z) == nullptr) {
            throw CConvertError(path, "Z = " + std::to_string(file.z) + " names no element");
        }
        // emplace leaves an existing entry alone and reports false, so a second file of the same
        // element ends the run instead of silently losing to the first.
        if (!elements.emplace(file.z, ResampleAttenuation(file)).second) {
            throw CConvertError(path,
                                "a second file of element " + std::string(ElementSymbol(file.z)));
        }
    }
    SAttenuationFiles files;
    std::vector<SResampledAttenuation> all;
    for (const auto& [z, element] : elements) {
        files.files.push_back(AttenuationFile(element, source));
        all.push_back(element);
    }
    // Built after the loop from the same elements as the files, so its counts and largest
    // deviations describe exactly what is returned.
    files.readmeSection = readmeSection(all, source);
    return files;
}

}  // namespace ostrel::convert

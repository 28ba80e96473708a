// Attenuation tables for the data directory: an element's total cross section, resampled.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "data_directory_writer.h"
#include "endf_photoatomic_reader.h"
#include "legacy/legacy_attenuation_reader.h"

namespace ostrel::convert {

// The largest relative deviation a resampled table may have from the evaluation at any point
// of the evaluation's own grid.
constexpr double kAttenuationTolerance = 1e-3;

// The neutron mass in atomic mass units (CODATA 2018), which turns an ENDF AWR into g/mol.
constexpr double kNeutronMassU = 1.00866491595;

struct SResampledAttenuation {
    SAttenuationTable table;
    std::size_t evaluationPoints = 0;   // points of the evaluation's total
    double largestDeviation = 0.0;      // relative, at the evaluation's points
    double largestPartsMismatch = 0.0;  // |total - sum of parts| / total at the kept points
};

// Points of the evaluation's total, every edge kept as a step (both points), chosen from low
// energy up, each span as long as the table's log-log interpolation stays within
// kAttenuationTolerance of every point of the evaluation in it (a small margin is left for the
// rounding of the written numbers). Throws CConvertError if the written table does not.
SResampledAttenuation ResampleAttenuation(const SEndfPhotoAtomicFile& file);

// The largest relative deviation of a table from a tabulated total at the total's own points.
double LargestDeviation(const SAttenuationTable& table, const SEndfCrossSection& total);

// The element's .ATN file; `source` names the evaluation.
SDataFile AttenuationFile(const SResampledAttenuation& element, const std::string& source);

// Every element's table and the README's section on them, from the photo-atomic files of a
// directory (*.endf). Throws CConvertError naming the file and line of an unreadable one, or
// when two files hold the same element.
SAttenuationFiles AttenuationFiles(const std::string& directory);

}  // namespace ostrel::convert

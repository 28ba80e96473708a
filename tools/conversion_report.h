// Text of the conversion summary: the counts and everything left out, with reasons.
#pragma once

#include <string>

#include "evaluation_mapping.h"

namespace ostrel::convert {

// The counts, one per line: nuclides, decay modes, photon lines, spectra, masses.
std::string SummaryCounts(const SConversionSummary& summary);

// Every nuclide, decay mode, line and spectrum left out, each with its reason, then the notes
// (merged modes, masses not from the table, leniently read files); one per line, indented.
std::string SummaryDetails(const SConversionSummary& summary);

}  // namespace ostrel::convert

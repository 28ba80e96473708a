// WriteHtmlReport: one self-contained HTML page with the run and a plot of its spectrum.
//
//     const ostrel::CResult result = ostrel::Compute(ostrel::ParseProblemText(text), *database);
//     ostrel::WriteHtmlReport(out, result, ostrel::DescribeDefaultRun(text, result));
#pragma once

#include <ostream>

#include "facade/ostrel.h"
#include "run_results.h"

namespace ostrel {

// The page's title, also its first heading.
extern const char* const kHtmlReportTitle;

// The problem, the composition (with activities when known), the totals (and those of the
// whole mass when one is known), the strongest lines and an inline SVG plot of the lines and
// the bremsstrahlung. Nothing is fetched from elsewhere: no script, style sheet, font or image
// outside the file. The source must have been computed (CPhotonComputer::computeGammas); a
// result with a number beyond the range of double is refused with CResultRangeError
// (CheckResultRange). Text that is not UTF-8 (a problem text's stray bytes) is written with
// U+FFFD in place of each ill-formed sequence, as the JSON document writes it.
void WriteHtmlReport(std::ostream& out, const CResult& source, const SWriterInputs& inputs);

// The same for a facade's engines as they are (COstrel::result).
inline void WriteHtmlReport(std::ostream& out, const COstrel& source, const SWriterInputs& inputs) {
    WriteHtmlReport(out, source.result(), inputs);
}

}  // namespace ostrel

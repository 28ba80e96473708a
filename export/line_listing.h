// WriteLineListing: the human-readable list of gamma lines (output.lin).
//
//     ostrel::WriteLineListing(out, result, ostrel::SWriterInputs());
#pragma once

#include <ostream>
#include <string>

#include "facade/ostrel.h"
#include "facade/result.h"
#include "result_writer.h"

namespace ostrel {

// Writes the run report and then every computed line, sorted by energy and then by intensity
// (equal intensities in ascending energy), each with its originating nuclides. Needs nothing of
// the inputs.
void WriteLineListing(std::ostream& out, const CResult& result, const SWriterInputs& inputs);

// The same listing under a report of the caller's; and of a facade's engines as they are
// (COstrel::result), which it leaves as they are.
void WriteLineListing(std::ostream& out, const std::string& report, const CResult& result);
void WriteLineListing(std::ostream& out, const std::string& report, const COstrel& source);

}  // namespace ostrel

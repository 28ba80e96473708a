// WriteLineListing: the human-readable list of gamma lines (output.lin).
//
//     ostrel::WriteLineListing(out, source, ostrel::WriterInputs());
#pragma once

#include <ostream>
#include <string>

#include "facade/ostrel.h"
#include "result_writer.h"

namespace ostrel {

// Writes the run report and then every computed line, sorted by energy and then by intensity
// (equal intensities in ascending energy), each with its originating nuclides. Reads the
// source only: the engine's table keeps its order. Needs nothing of the inputs.
void WriteLineListing(std::ostream& out, const COstrel& source, const WriterInputs& inputs);

// The same listing under a report of the caller's.
void WriteLineListing(std::ostream& out, const std::string& report, const COstrel& source);

}  // namespace ostrel

// WriteLineListing: the human-readable list of gamma lines (output.lin).
#pragma once

#include <ostream>
#include <string>

#include "facade/ostrel.h"
#include "output_files.h"

namespace ostrel {

// Writes the report and then every computed line, sorted by energy and then by intensity,
// each with its originating nuclides. The file is replaced whole or not at all (OutputFiles).
// A file that cannot be opened prints "Unable to open lines file" on the error stream and
// throws ProgramExit{-1}. The facade's line list is left sorted by intensity.
void WriteLineListing(const std::string& fileName, const std::string& report, COstrel& source);

// The listing's file staged in `files`, with the listing's own messages.
std::ostream& OpenLineListing(OutputFiles& files, const std::string& fileName);

// Writes the same listing to a stream; the caller checks the stream.
void WriteLineListing(std::ostream& out, const std::string& report, const Result& result);
void WriteLineListing(std::ostream& out, const std::string& report, COstrel& source);

}  // namespace ostrel

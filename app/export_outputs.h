// The program's outputs for other programs: JSON, CSV, HTML and MCPL files on request.
#pragma once

#include <string>

#include "facade/ostrel.h"
#include "options.h"
#include "output_files.h"

namespace ostrel {

// Refuses, before anything is read or written, an output directory that does not exist, is
// not a directory or cannot take new files: a message naming it on the error stream and
// ProgramExit{-1}. An empty name (the working directory) is not checked.
void CheckOutputDirectory(const std::string& directory);

// Stages every requested output (output.json, output.csv and output_brem.csv, output.html,
// output.mcpl) in `files`; they appear when the caller commits. The lines must have been
// computed. A particle list that cannot be made prints "Unable to write MCPL particle file
// '<path>': <reason>" and throws ProgramExit{-1}.
void WriteRequestedExports(OutputFiles& files, const COstrel& source, Options& options);

// The file-list lines of the requested outputs, as the end of an interactive run prints them,
// and the output directory when one was named.
void PrintExportFileList(const Options& options);

}  // namespace ostrel

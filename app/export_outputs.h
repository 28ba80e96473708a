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

// Refuses, before anything is computed, a particle file the disk of the output directory has
// no room for: "Unable to write MCPL particle file '<path>': N photons need up to B bytes, and
// the disk of '<directory>' has F bytes free" and ProgramExit{-1}. The problem text must have
// been read (it goes into the file's header).
void CheckRoomForParticleFile(const OutputFiles& files, const Options& options);

// Stages every requested output (output.json, output.csv and output_brem.csv, output.html,
// output.mcpl) in `files`; they appear when the caller commits. The lines must have been
// computed. The particle list is written photon by photon into its temporary file, never held
// in memory. A particle list that cannot be made prints "Unable to write MCPL particle file
// '<path>': <reason>" and throws ProgramExit{-1}.
void WriteRequestedExports(OutputFiles& files, const Result& source, Options& options);

// The file-list lines of the requested outputs, as the end of an interactive run prints them,
// and the output directory when one was named.
void PrintExportFileList(const Options& options);

}  // namespace ostrel

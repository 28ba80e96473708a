// The program's output files: the checks of the output directory, the staging of each row of
// OutputFormats and the list of the files written.
#pragma once

#include <string>

#include "facade/ostrel.h"
#include "options.h"
#include "output_files.h"
#include "output_formats.h"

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

// Whether the command line asks for a particle list (a row of OutputFormats written at a path).
bool AsksParticleFile(const Options::ExportRequests& exports);

// Whether the run writes the row's file: always, with the decks, or on the command line's
// request.
bool RunWrites(const SOutputFormat& format, const Options& options);

// The row's file staged in `files`, with the row's messages (OutputFiles::open).
std::ostream& OpenOutput(OutputFiles& files, const SOutputFormat& format);

// Stages the file of a row written to a stream, written by the row's writer.
void WriteOutput(OutputFiles& files, const SOutputFormat& format, const CResult& source,
                 const SWriterInputs& inputs);

// Stages every output the command line asks for (output.json, the CSV tables, output.html,
// the particle lists) in `files`; they appear when the caller commits. The lines must have
// been computed. A result asked for on standard output (--json -, --csv -) goes into
// options.m_standardOutputResult instead of its file. A particle list is written particle by particle into its temporary file,
// never held in memory; one that cannot be made prints "Unable to write MCPL particle file
// '<path>': <reason>" and throws ProgramExit{-1}. Without a seed, the particle lists get one
// from the system, recorded in the options for the file list.
void WriteRequestedExports(OutputFiles& files, const CResult& source, Options& options);

// The end of an interactive run: the list of the files it wrote (each row it writes, with the
// count and seed of a particle list) and the output directory when one was named.
void PrintFileList(const Options& options);

}  // namespace ostrel

// ReadCommandLine and the help text of the ostrel program.
#pragma once

#include <ostream>

#include "options.h"

namespace ostrel {

// The usage line (three lines of text, every switch), also printed after a command-line error.
extern const char* const kUsageLine;

// Writes the help text of -h and --help: the usage line, the switches, the words of a problem
// and where the data and the default bin files are looked for.
void PrintHelp(std::ostream& out);

// Writes the program's name and version, and the data library the program would load: its
// evaluation and converter version (from the README written with it) and its directory, or
// the places looked in when there is none.
void PrintVersion(std::ostream& out);

// Answers -h, --help and --version (on standard output, then ProgramExit{0}) before anything
// else is done, so they work without a data library. Stops looking at the first argument the
// ordinary reading acts on by itself (a switch group with an unknown letter before any h, a
// second file name).
void AnswerInformationSwitches(int argc, const char* const* argv);

// The line naming the places the default data directory was looked for.
void PrintDataPlaces(std::ostream& out);

// Reads the command line (kUsageLine) into the options: a word not starting with '-' names the
// configuration file and clears m_interactive; the letters after a '-' are acted on from left
// to right (q quiet, h help); --help and --version are acted on in their turn; --json and
// --csv followed by "-" send their result to standard output. Throws
// ProgramExit{0} after the help text and ProgramExit{-1} after a message naming the argument
// ("Too many arguments: 'b.cfg' after the config file 'a.cfg'.", "Unrecognized switch 'x' in
// '-qx'") on the error stream.
void ReadCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace ostrel

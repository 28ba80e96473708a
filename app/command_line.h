// ReadCommandLine and the help text of the ostrel program.
#pragma once

#include <ostream>

#include "options.h"

namespace ostrel {

// The usage line, also printed after a command-line error.
extern const char* const kUsageLine;

// Writes the help text (usage line and switch descriptions), one line each; the long form, for
// --help, also names the long switches and the words of a problem.
void PrintHelp(std::ostream& out, bool longForm = false);

// Writes the program's name and version, and the data library the program would load: its
// evaluation and converter version (from the README written with it) and its directory, or
// the places looked in when there is none.
void PrintVersion(std::ostream& out);

// Answers --help and --version (on standard output, then ProgramExit{0}) before anything else is
// done, so both work without a data library. Stops looking at the first argument the ordinary
// reading acts on by itself (a switch group with h or an unknown letter, a second file name).
void AnswerInformationSwitches(int argc, const char* const* argv);

// The line naming the places the default data directory was looked for.
void PrintDataPlaces(std::ostream& out);

// Reads `ostrel [-hq] [config file]` into the options: a word not starting with '-' names the
// configuration file and clears m_interactive; the letters after a '-' are acted on from left
// to right (q quiet, h help); --help and --version are acted on in their turn. Throws
// ProgramExit{0} after the help text and ProgramExit{-1} after a message naming the argument
// ("Too many arguments: 'b.cfg' after the config file 'a.cfg'.", "Unrecognized switch 'x' in
// '-qx'") on the error stream.
void ReadCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace ostrel

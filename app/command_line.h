// ReadCommandLine and the help text of the ostrel program.
#pragma once

#include <ostream>

#include "options.h"

namespace ostrel {

// The usage line, also printed after a command-line error.
extern const char* const kUsageLine;

// Writes the help text (usage line and switch descriptions), one line each.
void PrintHelp(std::ostream& out);

// Reads `ostrel [-hq] [config file]` into the options: a word not starting with '-' names the
// configuration file and clears m_interactive; the letters after a '-' are acted on from left
// to right (q quiet, h help). Throws ProgramExit{0} after the help text and ProgramExit{-1}
// after "Too many arguments." or "Unrecognized switch" on the error stream.
void ReadCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace ostrel

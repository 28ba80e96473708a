// OpenDataFile: finds a bin-structure or line-list file in the distribution's search path.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace ostrel {

// Where a file is looked for: a default file of the distribution only in its lib/ directory
// ($OSTREL_HOME/lib, or ./lib without the variable); a file named by the user in ".", "./lib"
// and then $OSTREL_HOME/lib; for both, without OSTREL_HOME, the lib/ beside the default data
// directory (its parent's lib/) when it is there; and last the lib/ of the installed
// distribution, when it is there.
enum DataFileSearch { kDistributionFile = 1, kUserFile = 2 };

// An absolute name is opened as given. Only regular files are opened; anything else (a
// directory, a FIFO, a device) counts as missing.
// Opens `stream` on the first candidate directory + "/" + name that opens. When none does,
// prints "Unable to locate '<name>' in any of the following locations:" and the candidate
// directories on the error stream and throws ProgramExit{-1}.
void OpenDataFile(std::ifstream& stream, const std::string& name, int searchMode);

// The directories a default file of the distribution is looked for in, in order, each
// followed by what names it when something does ("$OSTREL_HOME/lib", "beside the data
// directory"): what --version shows.
std::vector<std::string> DefaultFilePlaces();

// True when OpenDataFile would find the file; prints nothing.
bool DataFileExists(const std::string& name, int searchMode);

}  // namespace ostrel

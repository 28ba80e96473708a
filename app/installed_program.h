// The distribution directory of an installed program, found from the program's own place.
#pragma once

#include <filesystem>
#include <string>

namespace ostrel {

// The share directory of an installation relative to the directory of its program
// ("../share/ostrel" for the usual layout), as the install rules lay them out.
extern const char* const kShareDirFromProgramDir;

// The distribution directory of the installation the program at `program` belongs to: its
// directory joined to kShareDirFromProgramDir, when that is a directory; else empty (a program
// run from its build tree, or copied out of its installation).
std::string DistributionDirBeside(const std::filesystem::path& program);

// Points the library at the distribution beside the running program (/proc/self/exe), so an
// installation finds its data and bin files wherever its prefix was put or moved. Leaves the
// library's built-in place when there is none or the system does not say where the program is.
void UseDistributionBesideProgram();

}  // namespace ostrel

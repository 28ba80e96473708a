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

// The directory the program is built into and the source tree it is built from.
extern const char* const kBuildProgramDir;
extern const char* const kBuildSourceDir;

// The data directory of the source tree (kBuildSourceDir + "/data") when `program` lies in the
// directory the build puts the program in (kBuildProgramDir) and that data directory exists;
// else empty (an installed program, or one copied out of its build tree).
std::string SourceDataDirOf(const std::filesystem::path& program);

// Points the library at the distribution beside the running program (/proc/self/exe), so an
// installation finds its data and bin files wherever its prefix was put or moved; and, for the
// program run from its build tree, at the data of its source tree (SetBuildTreeDataDir), whose
// lib/ beside it then serves the default bin files. Leaves the library's built-in places when
// there is none or the system does not say where the program is.
void UseDistributionBesideProgram();

}  // namespace ostrel

// The installed distribution directory (<prefix>/share/ostrel), and the data of a build tree:
// where they are and who says so.
#pragma once

#include <string>

namespace ostrel {

// The distribution directory of the installed library, <install prefix>/share/ostrel: its
// data/ serves when the default data directory holds no index, its lib/ holds the
// distribution's default bin and line files. The directory last given to
// SetInstalledDistributionDir, else the one of the prefix the library was built for.
std::string InstalledDistributionDir();

// Tells the library where its distribution directory is, for an installation that was moved
// or installed into another prefix than the one it was built for: the installed program gives
// the one beside its executable, a program built with find_package(ostrel) the one of the
// package it found (see below). The empty text returns to the built-in place. Safe to call
// from any thread; runs that have already found their data keep it.
void SetInstalledDistributionDir(const std::string& directory);

// The data directory of the source tree a program was built in, for that program run from its
// build tree: a place of the default data directory after the installed one (see
// DefaultDataPlaces), so the build-tree program finds its tree's data from any working
// directory. Empty, the default, for every other program. Safe to call from any thread.
std::string BuildTreeDataDir();
void SetBuildTreeDataDir(const std::string& directory);

// The package configuration of find_package(ostrel) defines OSTREL_SHARE_DIR for every target
// that links ostrel::ostrel, as the share directory of the prefix the package was found in, so
// the program finds the installed data wherever the prefix lies. The inline variable registers
// it once per program during static initialization (GCC and Clang do not defer it), and
// before any variable defined after this header in the same file, as a variable with
// partially-ordered initialization (C++17 [basic.start.dynamic]); so a global COstrel finds it.
#ifdef OSTREL_SHARE_DIR
namespace detail {
inline const bool kInstalledDistributionRegistered = [] {
    SetInstalledDistributionDir(OSTREL_SHARE_DIR);
    return true;
}();
}  // namespace detail
#endif

}  // namespace ostrel

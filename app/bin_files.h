// ReadBinFile and ReadLineList: the text layouts of bin-structure and line-list files.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// Largest bin or line count a file may announce; larger counts are refused as corrupt.
constexpr int kMaxFileCount = 1000000;

// Layout: lines 1-4 free text, line 5 the count N (leading integer), line 6 free text, then
// one value per line (leading number), in keV.
//
// A bin-structure file holds N bins, so N+1 edges that strictly ascend from at least 0 keV.
// A count below 1 prints "Error parsing <name>" on standard output; a count above
// kMaxFileCount, a missing or unreadable edge, or edges that do not ascend print a message on
// the error stream. Each throws ProgramExit{-1}. The file is found with OpenDataFile.
void ReadBinFile(const std::string& name, std::vector<double>& edges, int searchMode);

// A line-list file holds N line energies in file order; N of 0 or less gives an empty list. A
// count above kMaxFileCount or a missing or unreadable energy prints a message on the error
// stream and throws ProgramExit{-1}.
void ReadLineList(std::vector<double>& list, const std::string& name, int searchMode);

}  // namespace ostrel

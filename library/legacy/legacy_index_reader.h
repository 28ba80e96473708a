// Reader of a data directory's index file: the IDs whose decay chains are to be read.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// Appends the IDs of directory/Index, in file order, duplicates kept; a word starting with '#'
// comments out the rest of its line. Throws COstrelException when the file cannot be read.
void ReadLegacyIndex(const std::string& directory, std::vector<std::string>& ids);

}  // namespace ostrel

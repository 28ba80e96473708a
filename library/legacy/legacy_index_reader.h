// Reader of a data directory's index file: the IDs whose decay chains are to be read.
#pragma once

#include <string>
#include <vector>

#include "nuclide/ostrel_exception.h"

namespace ostrel {

// A directory without an index file: no data directory at all.
class CNoIndexError : public COstrelException {
  public:
    using COstrelException::COstrelException;
};

// Appends the IDs of directory/Index, in file order, duplicates kept; a word starting with '#'
// comments out the rest of its line. Throws CNoIndexError, naming the file, when the file
// cannot be read.
void ReadLegacyIndex(const std::string& directory, std::vector<std::string>& ids);

}  // namespace ostrel

// The library's exception types: COstrelException, which carries its reason, and its data-file
// kind.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

// Thrown for every failure a caller must handle (no database, no index file, an unsupported
// database identifier or input unit, a nuclide without decay data, intensities beyond the range
// of double); what() names the bad value and where it came from, in the words the program and
// the Python module show.
//
//     try {
//         source.loadConfig(problem);
//     } catch (const ostrel::COstrelException& error) {
//         std::cerr << error.what() << '\n';
//     }
class COstrelException : public std::runtime_error {
  public:
    explicit COstrelException(const std::string& reason) : std::runtime_error(reason) {}
};

// A data file that is not laid out as its reader expects (a line cut short, a number that is
// not one, a bad type letter). The readers catch it and report the file as unreadable.
class CDataFileError : public COstrelException {
  public:
    using COstrelException::COstrelException;
};

}  // namespace ostrel

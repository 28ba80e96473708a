// DataLibraryInfo: what a data directory's README says about the library it holds.
#pragma once

#include <string>

namespace ostrel {

// The evaluation and the converter a data directory was generated from, as its README
// written by ostrel-convert states them. A directory without such a README (a user's own
// data) gives empty fields.
struct DataLibraryInfo {
    std::string m_evaluation;        // e.g. "ENDF/B-VIII.1 radioactive decay sublibrary"
    std::string m_converterVersion;  // e.g. "0.1.0"
};

// Reads `<directory>/README`; missing or unreadable gives empty fields.
DataLibraryInfo ReadDataLibraryInfo(const std::string& directory);

}  // namespace ostrel

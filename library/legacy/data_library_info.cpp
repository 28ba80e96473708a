// ReadDataLibraryInfo: the evaluation and converter lines of a data directory's README.
#include "legacy/data_library_info.h"

#include <sstream>

#include "legacy/legacy_line_io.h"

namespace ostrel {

namespace {

// The README's fields are "Name:" followed by blanks and the value (data_directory_writer).
bool readField(const std::string& line, const std::string& name, std::string& value) {
    if (line.compare(0, name.size(), name) != 0) {
        return false;
    }
    const std::size_t start = line.find_first_not_of(' ', name.size());
    const std::size_t end = line.find_last_not_of(" \r");
    value = start == std::string::npos ? std::string() : line.substr(start, end + 1 - start);
    return true;
}

}  // namespace

DataLibraryInfo ReadDataLibraryInfo(const std::string& directory) {
    DataLibraryInfo info;
    // Read like every data file: only a regular file, lines of at most 1 MB.
    std::string text;
    ReadWholeFile(directory.empty() ? std::string("README") : directory + "/README", text);
    std::istringstream readme(text);
    const std::string converterPrefix = "ostrel-convert ";
    std::string line;
    while (std::getline(readme, line)) {
        std::string value;
        if (info.m_evaluation.empty() && readField(line, "Evaluation:", value)) {
            // The first line names the library; a parenthesis opens its details.
            info.m_evaluation = value.substr(0, value.find(" ("));
        } else if (info.m_converterVersion.empty() && readField(line, "Converter:", value) &&
                   value.compare(0, converterPrefix.size(), converterPrefix) == 0) {
            info.m_converterVersion = value.substr(converterPrefix.size());
        }
    }
    return info;
}

}  // namespace ostrel

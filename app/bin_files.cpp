// ReadBinFile and ReadLineList: the text layouts of bin-structure and line-list files.
#include "bin_files.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "data_file.h"
#include "input_line.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// Lines 1-4 are free text, line 5 holds the count, line 6 is free text again.
constexpr int kLinesBeforeCount = 4;
constexpr int kFirstValueLine = 7;

[[noreturn]] void fail() {
    throw ProgramExit{-1};
}

// The count on line 5, read as atoi does; a missing line reads as 0, and a count beyond the
// range of int is clamped so that it is refused rather than undefined.
long readCount(std::istream& file) {
    std::string line;
    for (int i = 0; i < kLinesBeforeCount; ++i) {
        GetBoundedLine(file, line);
    }
    line.clear();
    GetBoundedLine(file, line);
    const long count = std::strtol(line.c_str(), nullptr, 10);
    GetBoundedLine(file, line);  // line 6, free text
    return count;
}

// `count` values, one per line from line 7 on, each the leading number of its line. A file
// that ends early or a line without a finite number is refused: the file is not what its
// count says, and guessing the missing values would put wrong edges or lines into a deck.
std::vector<double> readValues(std::istream& file, const std::string& what, const std::string& name,
                               long count, const std::string& announced) {
    std::vector<double> result;
    result.reserve(static_cast<std::size_t>(count));
    std::string line;
    for (long i = 0; i < count; ++i) {
        const long lineNumber = kFirstValueLine + i;
        if (!GetBoundedLine(file, line)) {
            std::cerr << what << " '" << name << "' announces " << announced << " but ends after "
                      << i << " of them." << std::endl;
            fail();
        }
        const char* begin = line.c_str();
        char* end = nullptr;
        const double value = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(value)) {
            std::cerr << what << " '" << name << "', line " << lineNumber << ": '" << line
                      << "' is not an energy in keV." << std::endl;
            fail();
        }
        result.push_back(value);
    }
    return result;
}

void refuseLargeCount(const std::string& what, const std::string& name, long count,
                      const char* items) {
    if (count > kMaxFileCount) {
        std::cerr << what << " '" << name << "' announces " << count << " " << items << "; at most "
                  << kMaxFileCount << " are accepted." << std::endl;
        fail();
    }
}

// Bins must have positive widths and lie at non-negative energies.
void requireAscendingEdges(const std::vector<double>& edges, const std::string& name) {
    if (edges.front() < 0.0) {
        std::cerr << "Bin file '" << name << "', line " << kFirstValueLine << ": edge "
                  << edges.front() << " keV is negative." << std::endl;
        fail();
    }
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (!(edges[i] > edges[i - 1])) {
            std::cerr << "Bin file '" << name << "', line " << kFirstValueLine + i << ": edge "
                      << edges[i] << " keV does not lie above the edge " << edges[i - 1]
                      << " keV before it." << std::endl;
            fail();
        }
    }
}

// A file with a line beyond the bound of every input line is no bin or line-list file.
template <typename Reading>
void readBounded(const char* what, const std::string& name, Reading reading) {
    try {
        reading();
    } catch (const InputLineTooLong&) {
        std::cerr << what << " '" << name << "' has a line longer than " << kMaxLineBytes
                  << " bytes (1 MB)." << std::endl;
        fail();
    }
}

void readBinFile(const std::string& name, std::vector<double>& edges, int searchMode) {
    std::ifstream file;
    OpenDataFile(file, name, searchMode);
    const long nBins = readCount(file);
    if (nBins < 1) {
        std::cerr << "Error parsing " << name << std::endl;
        fail();
    }
    refuseLargeCount("Bin file", name, nBins, "bins");
    const std::string announced =
        std::to_string(nBins) + " bins (" + std::to_string(nBins + 1) + " edges)";
    edges = readValues(file, "Bin file", name, nBins + 1, announced);
    requireAscendingEdges(edges, name);
}

void readLineList(std::vector<double>& list, const std::string& name, int searchMode) {
    list.clear();
    std::ifstream file;
    OpenDataFile(file, name, searchMode);
    const long nLines = readCount(file);
    if (nLines < 1) {
        return;
    }
    refuseLargeCount("Line list", name, nLines, "lines");
    list = readValues(file, "Line list", name, nLines, std::to_string(nLines) + " lines");
}

}  // namespace

void ReadBinFile(const std::string& name, std::vector<double>& edges, int searchMode) {
    readBounded("Bin file", name, [&] { readBinFile(name, edges, searchMode); });
}

void ReadLineList(std::vector<double>& list, const std::string& name, int searchMode) {
    readBounded("Line list", name, [&] { readLineList(list, name, searchMode); });
}

}  // namespace ostrel

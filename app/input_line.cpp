// GetInputLine: line reading with comment skipping.
#include "input_line.h"

namespace ostrel {

namespace {

void readRawLine(std::istream& in, std::string& line) {
    line.clear();
    std::istream::sentry guard(in, true);  // keeps leading blanks: nothing is skipped
    if (!guard) {
        return;
    }
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return;
        }
        if (c == '\n') {
            return;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

void GetInputLine(std::istream& in, std::string& line) {
    do {
        readRawLine(in, line);
    } while (!line.empty() && line.front() == '#');
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

}  // namespace ostrel

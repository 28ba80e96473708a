// GetInputLine: line reading with comment skipping, every line bounded in length.
#include "input_line.h"

namespace ostrel {

void GetInputLine(std::istream& in, std::string& line) {
    do {
        // The end of the input fails the stream even after a last line without its line feed,
        // so the problem and dialogue loops stop there.
        GetBoundedLine(in, line);
        if (in.eof()) {
            in.setstate(std::ios::failbit);
        }
    } while (!line.empty() && line.front() == '#');
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

bool GetBoundedLine(std::istream& in, std::string& line) {
    line.clear();
    std::istream::sentry guard(in, true);  // keeps leading blanks: nothing is skipped
    if (!guard) {
        return false;
    }
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        if (line.size() == kMaxLineBytes) {
            throw InputLineTooLong{};
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace ostrel

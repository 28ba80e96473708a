// GetInputLine: the line reader shared by the problem input and the deck dialogue.
#pragma once

#include <istream>
#include <string>

#include "legacy/legacy_line_io.h"

namespace ostrel {

// Thrown by the line readers below for a line longer than kMaxLineBytes (1 MB): the input is
// no text of this program's (/dev/zero as a configuration file or as standard input). The
// caller, which knows where the input came from, reports it.
struct InputLineTooLong {};

// Reads the next line without its line feed and without one trailing carriage return,
// skipping lines whose first character is '#'. At the end of the input it returns what it
// has read (possibly nothing) and leaves the stream in its end-of-input and failure state.
void GetInputLine(std::istream& in, std::string& line);

// std::getline up to the line feed, with the bound above: false, with the stream failed, only
// when the input ended before anything was read.
bool GetBoundedLine(std::istream& in, std::string& line);

}  // namespace ostrel

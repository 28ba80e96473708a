// GetInputLine: the line reader shared by the problem input and the deck dialogue.
#pragma once

#include <istream>
#include <string>

namespace ostrel {

// Reads the next line without its line feed and without one trailing carriage return,
// skipping lines whose first character is '#'. At the end of the input it returns what it
// has read (possibly nothing) and leaves the stream in its end-of-input and failure state.
void GetInputLine(std::istream& in, std::string& line);

}  // namespace ostrel

// PrintRangeError: the message of a result that leaves the range of double.
#pragma once

#include <string>

namespace ostrel {

// Prints "The result leaves the range of double: <what>." on the error stream; the caller
// then ends the run with status -1, so no output holds an infinite or NaN number.
void PrintRangeError(const std::string& what);

}  // namespace ostrel

// NumberText: a number as the run report and the refusals write it.
#pragma once

#include <sstream>
#include <string>

namespace ostrel {

// Formats a number as the standard stream does by default (six significant digits, %g): the
// form of every number of the run report and of the messages that name a value.
template <typename T>
std::string NumberText(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace ostrel

// PrintRangeError: the message of a result that leaves the range of double.
#include "range_error.h"

#include <iostream>

namespace ostrel {

void PrintRangeError(const std::string& what) {
    std::cerr << "The result leaves the range of double: " << what << "." << std::endl;
}

}  // namespace ostrel

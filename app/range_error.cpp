// PrintRangeError: the message of a result that leaves the range of double.
#include "range_error.h"

#include <iostream>

#include "facade/result_range.h"

namespace ostrel {

void PrintRangeError(const std::string& what) {
    std::cerr << CResultRangeError(what).what() << std::endl;
}

}  // namespace ostrel

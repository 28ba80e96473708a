// Database identifier: a data library named by (type, path); type 0 is a data directory.
#pragma once

#include <string>
#include <utility>

namespace ostrel {

using DatabaseId = std::pair<int, std::string>;

}  // namespace ostrel

// Number formats shared by the MCNP and ZEK deck writers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

// A card value: printf " %13.6E" (one blank, 13 characters, 6 decimals, upper-case E).
std::string CardValue(double value);

// An integrated intensity: printf "%12E".
std::string IntegratedIntensity(double value);

// A count right-aligned in `width` characters, as printf "%<width>lu".
std::string RightAligned(std::size_t count, int width);

// The number of bins between a list of edges (0 for no edges).
std::size_t BinCount(const std::vector<double>& edges);

}  // namespace ostrel

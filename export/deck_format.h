// Number formats shared by the MCNP and ZEK deck writers.
#pragma once

#include <cstddef>
#include <string>

#include <vector>
#include "facade/result.h"

namespace ostrel {

// A card value: printf " %13.6E" (one blank, 13 characters, 6 decimals, upper-case E).
std::string CardValue(double value);

// An integrated intensity: printf "%12E".
std::string IntegratedIntensity(double value);

// A count right-aligned in `width` characters, as printf "%<width>lu".
std::string RightAligned(std::size_t count, int width);

// The number of bins between a list of edges (0 for no edges).
std::size_t BinCount(const std::vector<double>& edges);

// Columns of a deck line that MCNP5 and MCNPX read (the rest of a longer line is lost).
constexpr std::size_t kDeckColumns = 80;

// Comment lines (each starting with `prefix`) that fit in kDeckColumns: a longer line is
// broken at its last blank that keeps it within the limit (or cut at the limit when there is
// none), and the rest continues on lines led by the prefix and two blanks. Every word and
// number is kept; lines that fit stay as they are, and the text keeps its final line end.
std::string FitComments(const std::string& text, const std::string& prefix);

// A deck's opening comment: the run report, each line led by the prefix, and for a problem
// with a source body the line saying the deck's source is the emitted one.
std::string DeckComment(const CResult& result, const std::string& prefix);

}  // namespace ostrel

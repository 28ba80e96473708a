// Number formats shared by the MCNP and ZEK deck writers.
#include "deck_format.h"

#include <cstdio>

namespace ostrel {

namespace {

// Large enough for any double in these formats (the widest, 1.7E+308, needs 15 characters).
constexpr std::size_t kBufferSize = 64;

}  // namespace

// The blank in the format stands outside the 13-character field, so neighbouring values stay apart
// even when a number fills its field. 1.5 takes 12 characters and gets two leading blanks, while
// -1.5 takes all 13 and gets one.
std::string CardValue(double value) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, " %13.6E", value);
    return buffer;
}

std::string IntegratedIntensity(double value) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%12E", value);
    return buffer;
}

std::string RightAligned(std::size_t count, int width) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%*lu", width, static_cast<unsigned long>(count));
    return buffer;
}

// The empty case is tested first because size() is unsigned: 0 - 1 would wrap to a huge count.
std::size_t BinCount(const std::vector<double>& edges) {
    return edges.empty() ? 0 : edges.size() - 1;
}

}  // namespace ostrel

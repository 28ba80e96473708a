// Number formats shared by the MCNP and ZEK deck writers.
#include "deck_format.h"

#include <cstdio>

namespace ostrel {

namespace {

// Large enough for any double in these formats (the widest, 1.7E+308, needs 15 characters).
constexpr std::size_t kBufferSize = 64;

}  // namespace

// The leading blank in the format separates neighbouring values on a card. Width 13 leaves room
// for a sign, so 1173.2 gives " " and then " 1.173200E+03", and -1173.2 fills the same 13 columns.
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

// The cast makes the argument match %lu on platforms where std::size_t is not unsigned long. Count
// 7 in width 5 gives four blanks and "7"; a count wider than the field is written in full.
std::string RightAligned(std::size_t count, int width) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%*lu", width, static_cast<unsigned long>(count));
    return buffer;
}

std::size_t BinCount(const std::vector<double>& edges) {
    // Without the test for no edges, size() - 1 would wrap round to the largest std::size_t. Four
    // edges give 3 bins, a single edge gives 0.
    return edges.empty() ? 0 : edges.size() - 1;
}

std::string FitComments(const std::string& text, const std::string& prefix) {
    const std::string continuation = prefix + "  ";
    std::string fitted;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lineEnd = end != std::string::npos;
        if (!lineEnd) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Each pass must shorten the line or the loop would not end. That is why a continuation
        // lead that already fills the columns stops the breaking and leaves the line long.
        while (line.size() > kDeckColumns && continuation.size() < kDeckColumns) {
            // The search includes index 80, since a blank there leaves exactly 80 characters
            // before it.
            std::size_t cut = line.rfind(' ', kDeckColumns);
            // A blank inside the lead is no use as a break: the same text would come back behind a
            // new lead on the next pass.
            if (cut == std::string::npos || cut < continuation.size()) {
                cut = kDeckColumns;
            }
            fitted += line.substr(0, cut) + "\n";
            // The blanks at the break are dropped. A 100-character line cut at index 80 with a
            // 4-character lead goes on as 4 + 19 = 23 characters.
            const std::size_t rest = line.find_first_not_of(' ', cut);
            line = continuation + (rest == std::string::npos ? "" : line.substr(rest));
        }
        fitted += line;
        if (lineEnd) {
            fitted += "\n";
        }
        // For a last line without a line end this is size() + 1, which also ends the loop.
        start = end + 1;
    }
    return fitted;
}

std::string DeckComment(const CResult& result, const std::string& prefix) {
    std::string comment = result.report(prefix);
    const SSourceEscape* escape = result.escape();
    // An escape result can exist without a body, so both tests are needed before the note is
    // added.
    if (escape != nullptr && escape->m_hasBody) {
        comment += prefix + kEmittedSourceNote + "\n";
    }
    return comment;
}

}  // namespace ostrel

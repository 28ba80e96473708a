// Fixed-column text lines for the data directory: placing texts and numbers at columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::convert {

// Significant digits every number written into a fixed field must keep at least; a field too
// narrow for them is a programming error of the layout (CLayoutError).
constexpr int kMinSignificantDigits = 6;

// The shortest text that reads back (strtod, as the loader's atof does) as exactly this value
// and has at most maxChars characters. When no exact text fits, the most precise one that
// does: fixed notation ("85.1") or an exponent without padding ("1.234567e-5", "8.51e1").
// Throws std::logic_error when fewer than minDigits significant digits fit.
std::string FormatNumber(double value, std::size_t maxChars, int minDigits = kMinSignificantDigits);

// One line of a fixed-column file, built left to right. Columns are counted from 0. Every
// field is checked: a text or number that would run into an already written column, or past
// the width given for it, throws std::logic_error, so a layout can never silently shift.
class CFixedLine {
  public:
    // Text at columns column .. column + width - 1 (left-aligned, blank-padded).
    CFixedLine& text(std::size_t column, std::string_view text, std::size_t width);
    // Free text from column on, to the end of the line.
    CFixedLine& text(std::size_t column, std::string_view text);
    CFixedLine& character(std::size_t column, char c);
    // A number read like atof from column on: written left-aligned at the column in at most
    // width characters. The caller keeps the column after the field blank (the next field
    // starts one column later), so atof stops at the end of the number.
    CFixedLine& number(std::size_t column, double value, std::size_t width,
                       int minDigits = kMinSignificantDigits);
    // An integer right-aligned in columns column .. column + width - 1.
    CFixedLine& count(std::size_t column, long long value, std::size_t width);

    const std::string& str() const { return m_line; }

  private:
    void place(std::size_t column, std::string_view text);

    std::string m_line;
};

}  // namespace ostrel::convert

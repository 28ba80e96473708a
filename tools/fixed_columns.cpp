// Fixed-column text lines: number formatting that keeps precision in narrow fields.
#include "fixed_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace ostrel::convert {

namespace {

constexpr int kMaxSignificantDigits = 17;  // enough for any double to read back exactly

// %g with p significant digits: fixed notation where it is short, else "1.2e-05".
std::string generalForm(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

// p significant digits with an unpadded exponent: "8.51e1", "1.234567e-5", "2e10".
std::string exponentForm(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    std::string text = buffer;
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::atoi(text.c_str() + e + 1);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') {
            mantissa.pop_back();
        }
        if (mantissa.back() == '.') {
            mantissa.pop_back();
        }
    }
    return exponent == 0 ? mantissa : mantissa + "e" + std::to_string(exponent);
}

std::string shorterForm(double value, int digits) {
    std::string general = generalForm(value, digits);
    std::string exponent = exponentForm(value, digits);
    return exponent.size() < general.size() ? exponent : general;
}

}  // namespace

std::string FormatNumber(double value, std::size_t maxChars, int minDigits) {
    if (!std::isfinite(value)) {
        throw std::logic_error("number to write is not finite");
    }
    // The fewest significant digits that read back exactly (std::to_chars gives the shortest
    // round trip); from there down, the first form that fits is the most precise one.
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const std::string_view mantissa = shortest.substr(0, shortest.find('e'));
    int digits = 0;
    for (const char c : mantissa) {
        digits += (c >= '0' && c <= '9') ? 1 : 0;
    }
    for (int d = std::min(digits, kMaxSignificantDigits); d >= 1; --d) {
        std::string text = shorterForm(value, d);
        if (text.size() <= maxChars) {
            if (d < digits && d < minDigits) {
                break;  // neither exact nor precise enough
            }
            return text;
        }
    }
    throw std::logic_error("field of " + std::to_string(maxChars) + " characters too narrow for " +
                           generalForm(value, 17));
}

void CFixedLine::place(std::size_t column, std::string_view text) {
    if (column < m_line.size()) {
        throw std::logic_error("field at column " + std::to_string(column) +
                               " overlaps the text before it: " + m_line);
    }
    m_line.append(column - m_line.size(), ' ');
    m_line.append(text);
}

CFixedLine& CFixedLine::text(std::size_t column, std::string_view text, std::size_t width) {
    if (text.size() > width) {
        throw std::logic_error("text '" + std::string(text) + "' wider than its " +
                               std::to_string(width) + " columns");
    }
    place(column, text);
    return *this;
}

CFixedLine& CFixedLine::text(std::size_t column, std::string_view text) {
    place(column, text);
    return *this;
}

CFixedLine& CFixedLine::character(std::size_t column, char c) {
    place(column, std::string_view(&c, 1));
    return *this;
}

CFixedLine& CFixedLine::number(std::size_t column, double value, std::size_t width, int minDigits) {
    place(column, FormatNumber(value, width, minDigits));
    return *this;
}

CFixedLine& CFixedLine::count(std::size_t column, long long value, std::size_t width) {
    const std::string digits = std::to_string(value);
    if (digits.size() > width) {
        throw std::logic_error("count " + digits + " wider than its " + std::to_string(width) +
                               " columns");
    }
    place(column + width - digits.size(), digits);
    return *this;
}

}  // namespace ostrel::convert

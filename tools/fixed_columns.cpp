// Fixed-column text lines: number formatting that keeps precision in narrow fields.
#include "fixed_columns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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

bool readsBackExactly(const std::string& text, double value) {
    return std::strtod(text.c_str(), nullptr) == value;
}

}  // namespace

std::string FormatNumber(double value, std::size_t maxChars, int minDigits) {
    if (!std::isfinite(value)) {
        throw std::logic_error("number to write is not finite");
    }
    std::string best;
    int bestDigits = 0;
    for (int digits = 1; digits <= kMaxSignificantDigits; ++digits) {
        std::string text = shorterForm(value, digits);
        if (text.size() > maxChars) {
            continue;
        }
        if (readsBackExactly(text, value)) {
            return text;
        }
        best = text;
        bestDigits = digits;
    }
    if (bestDigits < minDigits) {
        throw std::logic_error("field of " + std::to_string(maxChars) +
                               " characters too narrow for " + generalForm(value, 17));
    }
    return best;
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

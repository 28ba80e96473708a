// Line and field primitives of the data-file readers, on streams and on in-memory text.
#include "legacy/legacy_line_io.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

// 'X' for a printable character, else its code ("of code 0").
std::string describeLetter(char letter) {
    const auto code = static_cast<unsigned char>(letter);
    if (code > 32 && code < 127) {
        return std::string("'") + letter + "'";
    }
    return "of code " + std::to_string(code);
}

CDataFileError ShortLine(std::size_t minLength) {
    return CDataFileError("a line is shorter than its " + std::to_string(minLength) +
                          " characters");
}

// White space as a stream's word extraction sees it in the classic locale.
bool isWordSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Carries the length of the current line across the chunks of a file; false as soon as a line
// grows beyond kMaxLineBytes.
bool withinLineBound(const char* chunk, std::size_t size, std::size_t& lineLength) {
    const char* const end = chunk + size;
    for (const char* position = chunk; position < end;) {
        const void* found = std::memchr(position, '\n', static_cast<std::size_t>(end - position));
        const char* const lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
        lineLength += static_cast<std::size_t>(lineEnd - position);
        if (lineLength > kMaxLineBytes) {
            return false;
        }
        if (found == nullptr) {
            break;
        }
        lineLength = 0;
        position = lineEnd + 1;
    }
    return true;
}

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string MakeFilename(const std::string& directory, const std::string& id, bool brem) {
    std::string path;
    path.reserve(directory.size() + id.size() + 5);
    path += directory;
    path += '/';
    path += id;
    path += brem ? ".BRM" : ".GAM";
    return path;
}

int ParseTypeString(char letter) {
    switch (letter) {
        case 'S':
            return 0;
        case 'A':
            return 1;
        case 'B':
            return 2;
        case 'I':
            return 3;
        default:
            throw CDataFileError("the decay type letter " + describeLetter(letter) +
                                 " is none of S, A, B and I");
    }
}

void SizeString(char* buffer, int width) {
    if (width < 0) {
        return;
    }
    buffer[width] = '\0';
    // A field copied from a short line is NUL-padded; those NULs end the text as blanks do.
    for (int i = width - 1; i >= 0 && (buffer[i] == ' ' || buffer[i] == '\0'); --i) {
        buffer[i] = '\0';
    }
    const std::size_t length = std::strlen(buffer);
    std::size_t leading = 0;
    while (leading < length && buffer[leading] == ' ') {
        ++leading;
    }
    if (leading > 0) {
        std::memmove(buffer, buffer + leading, length - leading + 1);
    }
}

void GetLine(std::ifstream& in, std::string& line, std::size_t minLength) {
    std::getline(in, line);
    if (!in.good()) {
        throw CDataFileError("the file ends before the end of a line");
    }
    if (line.size() < minLength) {
        throw ShortLine(minLength);
    }
}

void EatLine(std::ifstream& in) {
    using Traits = std::ifstream::traits_type;
    for (;;) {
        const Traits::int_type c = in.get();
        if (Traits::eq_int_type(c, Traits::eof()) || c == '\n') {
            return;
        }
        if (c == '\r') {
            if (in.peek() == '\n') {
                in.get();
            }
            return;
        }
    }
}

bool IsSafeLegacyId(const std::string& id) {
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    if (!IsRegularFile(path)) {
        return false;
    }
    const std::unique_ptr<std::FILE, SFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    // A data library is thousands of small files: reading each unbuffered into one stack chunk
    // spares the stream buffer (and the size query that sets it up) and leaves one read call
    // per file plus the one that sees the end.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    text.clear();
    constexpr std::size_t kChunk = 16384;
    char chunk[kChunk];
    std::size_t lineLength = 0;  // bytes of the current line so far
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, kChunk, file.get());
        if (!withinLineBound(chunk, got, lineLength)) {
            text.clear();
            return false;
        }
        text.append(chunk, got);
        if (got < kChunk) {
            break;
        }
    }
    return std::ferror(file.get()) == 0;
}

std::string_view CLineReader::getLine(std::size_t minLength) {
    const std::size_t end = m_text.find('\n', m_position);
    if (end == std::string::npos) {
        // A last line without its '\n' leaves a stream at end of input: not accepted.
        m_position = m_text.size();
        throw CDataFileError("the file ends before the end of a line");
    }
    m_text[end] = '\0';
    const std::string_view line(m_text.data() + m_position, end - m_position);
    m_position = end + 1;
    if (line.size() < minLength) {
        throw ShortLine(minLength);
    }
    return line;
}

void CLineReader::eatLine() {
    while (m_position < m_text.size()) {
        const char c = m_text[m_position++];
        if (c == '\n') {
            return;
        }
        if (c == '\r') {
            if (m_position < m_text.size() && m_text[m_position] == '\n') {
                ++m_position;
            }
            return;
        }
    }
}

void CLineReader::skipLines(int count) {
    for (int i = 0; i < count; ++i) {
        getLine(0);
    }
}

std::string_view CLineReader::nextWord() {
    while (m_position < m_text.size() && isWordSeparator(m_text[m_position])) {
        ++m_position;
    }
    const std::size_t start = m_position;
    while (m_position < m_text.size() && !isWordSeparator(m_text[m_position])) {
        ++m_position;
    }
    return std::string_view(m_text.data() + start, m_position - start);
}

double NumberAt(std::string_view line, std::size_t column) {
    if (column >= line.size()) {
        return 0.0;
    }
    // The line is NUL-terminated in its buffer (CLineReader), so strtod stops at its end.
    const char* const text = line.data() + column;
    const char* const end = line.data() + line.size();
    const char* start = text;
    while (start < end && isWordSeparator(*start)) {
        ++start;
    }
    // std::from_chars reads the same decimal numbers as strtod, correctly rounded, several
    // times faster; what it does not take (a '+' sign, hexadecimal, a value out of range) or
    // takes differently goes to strtod itself.
    double value = 0.0;
    const auto [next, error] = std::from_chars(start, end, value);
    if (error != std::errc() || (start < end && *start == '+') ||
        (next < end && (*next == 'x' || *next == 'X'))) {
        return std::strtod(text, nullptr);
    }
    return value;
}

int CountAt(std::string_view line, std::size_t column) {
    // A count is always written: a line too short for it, a blank field or text where it
    // belongs (a stray byte before its digits, a line of another section after a damaged one)
    // would read as 0 and make a nuclide with decay modes pass for stable, so the file is
    // refused.
    const std::string field(column < line.size() ? line.substr(column) : std::string_view());
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    if (end == field.c_str()) {
        throw CDataFileError("the count '" + field + "' at column " + std::to_string(column + 1) +
                             " is not a number");
    }
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

char CharAt(std::string_view line, std::size_t column) {
    return column < line.size() ? line[column] : '\0';
}

void CopyTextField(std::string_view line, std::size_t column, char* buffer, std::size_t size) {
    const std::size_t width = size - 1;
    std::memset(buffer, 0, size);
    if (column < line.size()) {
        const std::size_t count = std::min(width, line.size() - column);
        std::memcpy(buffer, line.data() + column, count);
    }
    SizeString(buffer, static_cast<int>(width));
}

}  // namespace ostrel

// Line and field primitives shared by the data-file readers: paths, fields, line reading.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace ostrel {

// directory + "/" + id + ".BRM" (bremsstrahlung) or ".GAM" (decay data). The directory is
// used as given.
std::string MakeFilename(const std::string& directory, const std::string& id, bool brem);

// Decay-type code of a member line's type letter: 'S' 0, 'A' 1, 'B' 2, 'I' 3. Throws
// CDataFileError for any other character.
int ParseTypeString(char letter);

// Trims a fixed-width text field in place: NUL at position width, trailing blanks (and NULs)
// removed from width - 1 downwards, leading blanks removed by moving the text to the front.
// Only ' ' is a blank. The buffer must hold at least width + 1 bytes.
void SizeString(char* buffer, int width);

// Reads one line (up to, not including, '\n'; a '\r' stays) into line. Throws CDataFileError
// when the stream is not good afterwards (end of input, also a last line without '\n') or the
// line is shorter than minLength.
void GetLine(std::ifstream& in, std::string& line, std::size_t minLength);

// Discards the rest of the current line, up to and including its end: '\n', '\r', or '\r'
// followed by '\n', or the end of input.
void EatLine(std::ifstream& in);

// Whether an ID taken from an index or a data file may name a file of the data directory: it
// must not contain a path separator ('/' or '\\') or a NUL, so it can never reach outside the
// directory (an absolute path, a ".." component). Readers treat any other ID as unreadable.
bool IsSafeLegacyId(const std::string& id);

// The longest line any reader of the system accepts, data files, configuration files, standard
// input and bin files alike: 1 MB (1048576 bytes). The longest line of a real input is some
// hundred bytes; without a bound, a device such as /dev/zero would be read until memory ran out.
constexpr std::size_t kMaxLineBytes = 1048576;

// Whether path names a regular file (after symbolic links). Every reader asks before it opens a
// file: opening a FIFO blocks until a writer comes, and a device may never end.
bool IsRegularFile(const std::string& path);

// Reads a whole file into text. False when it cannot be opened or read, when it is not a
// regular file (a FIFO would block until a writer came, a device might never end), and when a
// line is longer than kMaxLineBytes.
bool ReadWholeFile(const std::string& path, std::string& text);

// The readers' fast path: lines of a file held in memory, with the rules of GetLine and
// EatLine. The text is owned by the caller and must outlive the reader; getLine terminates
// each line it returns with a NUL in place of its '\n', so the number fields of the line can
// be converted like atof/atoi without ever running into the next line.
class CLineReader {
  public:
    explicit CLineReader(std::string& text) : m_text(text) {}

    // Same acceptance as GetLine: a line that ends with '\n' and is at least minLength long,
    // else CDataFileError. The view does not include the '\n' and stays valid with the text.
    std::string_view getLine(std::size_t minLength);
    // Same as EatLine.
    void eatLine();
    // Skips count lines of any length (each must end with '\n').
    void skipLines(int count);

    // Bytes not read yet: an upper bound on the lines that can still follow.
    std::size_t bytesLeft() const { return m_text.size() - m_position; }
    bool atEnd() const { return m_position >= m_text.size(); }
    // Next word separated by white space (as a stream's >> sees it), or empty at the end.
    std::string_view nextWord();

  private:
    std::string& m_text;
    std::size_t m_position = 0;
};

// Field readers over a line from CLineReader (NUL-terminated right after its end).
// A number at column c: like atof on the text from column c on; 0 past the end of the line.
double NumberAt(std::string_view line, std::size_t column);
// A count at column c: like atoi, saturated to the int range instead of overflowing. Throws
// CDataFileError where no number stands there (past the end of the line, blanks, text).
int CountAt(std::string_view line, std::size_t column);
// The character at column c, or NUL past the end of the line.
char CharAt(std::string_view line, std::size_t column);

// Text at columns column .. column + N - 2, copied into a buffer of N bytes and trimmed with
// SizeString of width N - 1; fewer characters when the line ends sooner. Never writes past the
// buffer.
void CopyTextField(std::string_view line, std::size_t column, char* buffer, std::size_t size);
template <std::size_t N>
void TextField(std::string_view line, std::size_t column, char (&buffer)[N]) {
    CopyTextField(line, column, buffer, N);
}

}  // namespace ostrel

// Reader of ENDF-6 decay data (MF 8, MT 457): control columns, number fields and records.
// Record layouts: ENDF-6 Formats Manual (CSEWG, BNL-203218-2018-INRE), chapter 8.4.
#include "endf_decay_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "convert_error.h"

namespace ostrel::convert {

namespace {

constexpr int kDecayFile = 8;        // MF of decay data
constexpr int kDecaySection = 457;   // MT of radioactive decay data
constexpr int kDescriptionFile = 1;  // MF 1, MT 451: the descriptive header of every file
constexpr int kDescriptionSection = 451;
constexpr std::size_t kFieldWidth = 11;
constexpr std::size_t kFieldsPerLine = 6;
constexpr std::size_t kDataColumns = kFieldWidth * kFieldsPerLine;  // columns 1-66
constexpr std::size_t kControlEnd = 75;                             // MAT, MF, MT: 67-75

using LineValues = std::array<double, kFieldsPerLine>;

// One line of the decay section: its six numbers and where it came from.
struct SDataLine {
    // Starts as zeros, which is also what a blank or absent field means.
    LineValues values{};
    int lineNumber = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The cast matters: std::isdigit is undefined for a negative char, which a non-ASCII byte in a
// text line can be.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Returns i itself when there is no digit at i; the callers compare the two to detect that.
std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i;
}

// Scans one number at position i: optional sign, mantissa with at most one point, then an
// exponent written "e+5", "E-05" or, the ENDF way, "+5". Appends a strtod-readable form to
// out and returns the position after the number, or npos when there is no number there.
// exponentDigits receives the number of exponent digits (0 without an exponent).
std::size_t scanNumber(std::string_view text, std::size_t i, std::string& out,
                       int& exponentDigits) {
    exponentDigits = 0;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t intEnd = skipDigits(text, i);
    std::size_t end = intEnd;
    if (end < text.size() && text[end] == '.') {
        end = skipDigits(text, end + 1);
    }
    if (end == intEnd && intEnd == i) {
        return std::string_view::npos;  // no digit at all
    }
    // A point alone, with or without a sign, is no number, while "5." and ".5" both are.
    if (end - i == 1 && text[i] == '.') {
        return std::string_view::npos;
    }
    out.append(text.substr(start, end - start));
    i = end;
    // A sign straight after the mantissa starts an exponent, not a new number. Whatever the
    // marker, the output gets an "e", since strtod knows neither the bare sign nor the letter D:
    // "2.98957+3" becomes "2.98957e+3" and "1.5D-02" becomes "1.5e-02".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D' ||
                            text[i] == '+' || text[i] == '-')) {
        std::size_t j = i;
        if (text[j] != '+' && text[j] != '-') {
            ++j;  // the letter
        }
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent += text[j];
            ++j;
        }
        const std::size_t digitsEnd = skipDigits(text, j);
        // An exponent marker without digits makes the whole number unreadable. The mantissa is
        // already in out by then, so a caller must ignore out when it gets npos.
        if (digitsEnd == j) {
            return std::string_view::npos;
        }
        exponent.append(text.substr(j, digitsEnd - j));
        exponentDigits = static_cast<int>(digitsEnd - j);
        out += exponent;
        i = digitsEnd;
    }
    return i;
}

// The whole trimmed field has to be digits after an optional sign. The check comes before atoi
// because atoi stops at the first other character and would turn "8.0" into 8 or "4 5" into 4.
std::optional<int> asInteger(std::string_view field) {
    field = trim(field);
    if (field.empty()) {
        return std::nullopt;
    }
    std::size_t i = 0;
    if (field[0] == '-' || field[0] == '+') {
        i = 1;
    }
    if (i == field.size() || skipDigits(field, i) != field.size()) {
        return std::nullopt;
    }
    return std::atoi(std::string(field).c_str());
}

// Numbers of a data part taken by the blanks between them, for lines whose fields left their
// columns. Where a field lost its last exponent digit to the next field ("2.98957+0 30.0+00"
// for "2.98957+03 0.0+00"), the digit is moved back: a mantissa never has two digits before
// its point in ENDF-6, so a one-digit exponent followed by such a mantissa is such a slip.
std::optional<std::vector<double>> lenientNumbers(std::string_view text) {
    std::vector<double> numbers;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        // Text that is blank from the start ends here with an empty list, not with nullopt.
        if (i >= text.size()) {
            break;
        }
        std::string number;
        int exponentDigits = 0;
        std::size_t end = scanNumber(text, i, number, exponentDigits);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        bool slipped = false;
        // For "2.98957+0 30.0+00" the first scan stops at the blank with one exponent digit. The
        // digits "30" run up to a point, so the 3 is appended to give 2.98957e+03, and scanning
        // goes on at "0.0+00". In "1.0+0 3.0+0" the second character after the blank is the point,
        // so nothing is moved.
        if (exponentDigits == 1 && end + 2 < text.size() && text[end] == ' ' &&
            isDigit(text[end + 1]) && isDigit(text[end + 2])) {
            const std::size_t point = skipDigits(text, end + 1);
            if (point < text.size() && text[point] == '.') {
                number += text[end + 1];
                end += 2;  // the next number starts right after the digit
                slipped = true;
            }
        }
        // Two numbers that touch, as in "1.0+00-2.0", make the text unreadable. Only a slipped
        // digit lifts this rule, since the next number then starts with no blank before it.
        if (!slipped && end < text.size() && !isBlank(text[end])) {
            return std::nullopt;
        }
        numbers.push_back(std::strtod(number.c_str(), nullptr));
        i = end;
    }
    return numbers;
}

// MAT, MF and MT of a line, from their columns 67-75.
struct SControl {
    int mat = 0;
    int mf = 0;
    int mt = 0;
};

// Reads MAT from columns 67-70, MF from 71-72 and MT from 73-75, so "1234 8457" there gives 1234,
// 8 and 457. A short line or one field that is not an integer gives nullopt, which makes
// decayLines try lenientDecayData.
std::optional<SControl> strictControl(std::string_view line) {
    if (line.size() < kControlEnd) {
        return std::nullopt;
    }
    const auto mat = asInteger(line.substr(66, 4));
    const auto mf = asInteger(line.substr(70, 2));
    const auto mt = asInteger(line.substr(72, 3));
    if (!mat || !mf || !mt) {
        return std::nullopt;
    }
    return SControl{*mat, *mf, *mt};
}

// For a line whose control columns are out of place: the data part before a trailing
// "MAT 8457" (or "MAT 8 457"), when MAT is the file's.
std::optional<std::string_view> lenientDecayData(std::string_view line, int mat) {
    std::string_view rest = trim(line);
    // Takes the last word off rest and returns it. Each call shortens rest, so the calls below
    // must go from right to left: section first, then MAT; what remains is the data part.
    auto lastWord = [&rest]() {
        const std::size_t blank = rest.find_last_of(" \t");
        std::string_view word = blank == std::string_view::npos ? rest : rest.substr(blank + 1);
        rest = trim(rest.substr(0, rest.size() - word.size()));
        return word;
    };
    std::string_view word = lastWord();
    std::string sectionText(word);
    // With "8 457" the last word is only the MT, so the word before it is joined on and both
    // spellings are compared as "8457".
    if (word == "457") {
        sectionText = std::string(lastWord()) + "457";
    }
    if (sectionText != "8457") {
        return std::nullopt;
    }
    // Asking for the file's own MAT keeps ordinary text that happens to end in "8457" from being
    // read as data.
    const auto fileMat = asInteger(lastWord());
    if (!fileMat || *fileMat != mat) {
        return std::nullopt;
    }
    return rest;
}

// Every line is kept, blank ones too, because line numbers in messages are the index plus 1.
// Binary mode leaves the carriage returns in, and they are removed here in the same way on each
// platform.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CConvertError(path, "cannot open the file");
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // Reaching the end of the file also stops getline, but only a real read failure sets bad().
    if (in.bad()) {
        throw CConvertError(path, "read error");
    }
    return lines;
}

// Finds the MAT against which the decay lines are checked. The descriptive header decides wherever
// it stands; the first decay line is the fallback for a file without one. Only lines with readable
// control columns count.
int fileMaterial(const std::string& path, const std::vector<std::string>& lines) {
    std::optional<int> decayMat;
    for (const std::string& line : lines) {
        const auto control = strictControl(line);
        // Lines that end a material or a tape carry MAT 0 or -1 in ENDF-6 and name no material.
        if (!control || control->mat <= 0) {
            continue;
        }
        if (control->mf == kDescriptionFile && control->mt == kDescriptionSection) {
            return control->mat;
        }
        if (!decayMat && control->mf == kDecayFile && control->mt == kDecaySection) {
            decayMat = control->mat;
        }
    }
    if (!decayMat) {
        throw CConvertError(path, "no decay data (MF 8, MT 457) in the file");
    }
    return *decayMat;
}

// The six fields by their columns; badField receives the first field that is not a number
// (kFieldsPerLine when all are).
LineValues strictValues(std::string_view data, std::size_t& badField) {
    LineValues values{};
    badField = kFieldsPerLine;
    for (std::size_t k = 0; k < kFieldsPerLine; ++k) {
        const std::size_t begin = k * kFieldWidth;
        // A line may end early: fields past its end become empty and read as 0. The test is needed
        // because substr throws when it starts beyond the end.
        const std::string_view field =
            begin < data.size() ? data.substr(begin, kFieldWidth) : std::string_view();
        const auto number = ParseEndfNumber(field);
        if (!number) {
            badField = k;
            // The fields before the bad one are filled and the rest are 0, so the caller must look
            // at badField before using the values.
            return values;
        }
        values[k] = *number;
    }
    return values;
}

// Places the numbers from the first field on in the order found and leaves the rest 0: three
// numbers fill fields 1 to 3. More than six cannot be one record line and give nullopt.
std::optional<LineValues> lenientValues(std::string_view data) {
    const auto numbers = lenientNumbers(data);
    if (!numbers || numbers->size() > kFieldsPerLine) {
        return std::nullopt;
    }
    LineValues values{};
    std::copy(numbers->begin(), numbers->end(), values.begin());
    return values;
}

// Builds the error for the caller to throw. A badField below kFieldsPerLine means that the fields
// were tried by their columns, and the message names the place: index 2 is field 3, columns 23-33.
// That index lies inside data, since an absent field reads as 0 and is never the bad one.
CConvertError unreadableLine(const std::string& path, int lineNumber, std::string_view data,
                             std::size_t badField) {
    if (badField < kFieldsPerLine) {
        const std::size_t begin = badField * kFieldWidth;
        return CConvertError(
            path, lineNumber,
            "field " + std::to_string(badField + 1) + " (columns " + std::to_string(begin + 1) +
                "-" + std::to_string(begin + kFieldWidth) + ") '" +
                std::string(trim(data.substr(begin, kFieldWidth))) + "' is not an ENDF-6 number");
    }
    return CConvertError(path, lineNumber,
                         "decay data line out of its columns and not six numbers either: '" +
                             std::string(trim(data)) + "'");
}

// Picks the lines of MF 8, MT 457 and turns each into six numbers, first by columns and then, if
// that fails, by the blanks between numbers. Other sections are skipped; a line that belongs to
// the section but cannot be read either way stops the reading.
std::vector<SDataLine> decayLines(const std::string& path, const std::vector<std::string>& lines,
                                  int mat, int& lenientCount) {
    std::vector<SDataLine> result;
    lenientCount = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const int lineNumber = static_cast<int>(n + 1);
        const auto control = strictControl(line);
        std::string_view data;
        bool lenient = false;
        if (control) {
            if (control->mf != kDecayFile || control->mt != kDecaySection) {
                continue;
            }
            // Records of two materials must not be joined into one section, as the cursor would
            // read them as a single sequence.
            if (control->mat != mat) {
                throw CConvertError(path, lineNumber,
                                    "decay data of material " + std::to_string(control->mat) +
                                        " in the file of material " + std::to_string(mat));
            }
            data = std::string_view(line).substr(0, kDataColumns);
        } else {
            const auto shifted = lenientDecayData(line, mat);
            // Not an error: the line has neither usable control columns nor the trailing section
            // mark, so it is not taken as decay data.
            if (!shifted) {
                continue;
            }
            data = *shifted;
            lenient = true;
        }
        SDataLine dataLine;
        dataLine.lineNumber = lineNumber;
        std::size_t badField = kFieldsPerLine;
        if (!lenient) {
            dataLine.values = strictValues(data, badField);
        }
        // Reached with displaced control columns or with a field that failed. badField keeps its
        // value through the second attempt, so that the message can still name the field.
        if (lenient || badField < kFieldsPerLine) {
            const auto values = lenientValues(data);
            if (!values) {
                throw unreadableLine(path, lineNumber, data, badField);
            }
            dataLine.values = *values;
            lenient = true;
        }
        // Counts a line once whichever way it came to be read leniently; the total ends up in
        // lenientLines of the file.
        lenientCount += lenient ? 1 : 0;
        result.push_back(dataLine);
    }
    return result;
}

// Walks the records of the decay section line by line.
class CRecordCursor {
  public:
    CRecordCursor(const std::string& path, std::vector<SDataLine> lines)
        : m_path(path), m_lines(std::move(lines)) {}

    // The lines do not change after construction, so a returned reference stays valid while the
    // cursor moves on. The readers rely on this when they cite their head line after reading a
    // body.
    const SDataLine& next(const char* what) {
        if (m_position >= m_lines.size()) {
            // There is no line to cite at the end, so the message gives the last one read, or 0
            // for an empty section.
            const int last = m_lines.empty() ? 0 : m_lines.back().lineNumber;
            throw CConvertError(m_path, last, std::string("decay data end before the ") + what);
        }
        return m_lines[m_position++];
    }

    // The count in field k of a control line: a whole number from 0 up to what the rest of
    // the section can hold (perLine items on each remaining line).
    int count(const SDataLine& line, std::size_t k, const char* name, double perLine) const {
        const double value = line.values[k];
        const std::size_t left = m_lines.size() - m_position;
        if (value < 0.0 || value != std::floor(value)) {
            throw CConvertError(m_path, line.lineNumber,
                                std::string(name) + " = " + formatted(value) + " is not a count");
        }
        // An infinite value equals its own floor and is stopped only here. The limit also keeps
        // the cast in range and values() from reserving room for more than the section holds: with
        // 4 lines left and 6 items a line, 24 passes and 25 is refused.
        if (value > perLine * static_cast<double>(left)) {
            throw CConvertError(m_path, line.lineNumber,
                                std::string(name) + " = " + formatted(value) +
                                    " does not fit in the " + std::to_string(left) +
                                    " lines left of the decay data");
        }
        return static_cast<int>(value);
    }

    int integer(const SDataLine& line, std::size_t k, const char* name) const {
        return wholeNumber(line.values[k], line.lineNumber, name);
    }

    // A number of a record body that is an integer field (NBT, INT of a TAB1 record): checked
    // before the cast, which for an infinite or huge value would be undefined.
    int wholeNumber(double value, int lineNumber, const char* name) const {
        // Negative values are allowed here, unlike in count(). The limit of 1e9 fits a 32-bit int
        // and stops infinity, which passes the first test.
        if (value != std::floor(value) || std::fabs(value) > 1e9) {
            throw CConvertError(
                m_path, lineNumber,
                std::string(name) + " = " + formatted(value) + " is not a whole number");
        }
        return static_cast<int>(value);
    }

    // The n numbers of a LIST body (six to a line).
    std::vector<double> values(int n, const char* what) {
        std::vector<double> result;
        result.reserve(static_cast<std::size_t>(n));
        // A body starts on a new line and the unused fields of its last line are dropped: 8
        // numbers take two lines, and four fields of the second are ignored. With n = 0 no line is
        // read.
        while (static_cast<int>(result.size()) < n) {
            const SDataLine& line = next(what);
            for (std::size_t k = 0; k < kFieldsPerLine && static_cast<int>(result.size()) < n;
                 ++k) {
                result.push_back(line.values[k]);
            }
        }
        return result;
    }

    bool atEnd() const { return m_position >= m_lines.size(); }
    // The line that next() would return, or 0 at the end.
    int currentLine() const {
        return m_position < m_lines.size() ? m_lines[m_position].lineNumber : 0;
    }
    const std::string& path() const { return m_path; }

  private:
    static std::string formatted(double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }

    std::string m_path;
    std::vector<SDataLine> m_lines;
    std::size_t m_position = 0;
};

// Lists may be shorter than the six items a reader asks for; the missing ones become 0.
double valueOr(const std::vector<double>& values, std::size_t k) {
    return k < values.size() ? values[k] : 0.0;
}

SEndfDiscreteEntry readDiscreteEntry(CRecordCursor& cursor) {
    const SDataLine& head = cursor.next("discrete spectrum entry");
    SEndfDiscreteEntry entry;
    entry.energy = head.values[0];
    entry.dEnergy = head.values[1];
    entry.line = head.lineNumber;
    // NT says how many values follow. Those after the sixth are read but not kept, which leaves
    // the cursor at the next record. With NT = 4 the RIS stays 0, so a STYP 2 entry then yields no
    // positrons.
    const int nt = cursor.count(head, 4, "NT", kFieldsPerLine);
    const std::vector<double> values = cursor.values(nt, "values of a discrete entry");
    entry.rtyp = valueOr(values, 0);
    entry.type = valueOr(values, 1);
    entry.ri = valueOr(values, 2);
    entry.dri = valueOr(values, 3);
    entry.ris = valueOr(values, 4);
    entry.dris = valueOr(values, 5);
    return entry;
}

SEndfContinuum readContinuum(CRecordCursor& cursor) {
    const SDataLine& head = cursor.next("continuous spectrum");
    SEndfContinuum continuum;
    continuum.rtyp = head.values[0];
    const int lcov = cursor.integer(head, 3, "LCOV");
    // Both tables are pairs, three to a line, hence the 3.0 as the limit per line.
    const int nr = cursor.count(head, 4, "NR", kFieldsPerLine / 2.0);
    const int np = cursor.count(head, 5, "NP", kFieldsPerLine / 2.0);
    // Has to be taken before values() moves on, so that an error in the table cites the line where
    // the table begins.
    const int tableLine = cursor.currentLine();
    const std::vector<double> ranges = cursor.values(2 * nr, "interpolation table");
    for (int r = 0; r < nr; ++r) {
        continuum.rangeEnds.push_back(cursor.wholeNumber(ranges[2 * r], tableLine, "NBT"));
        continuum.interpolation.push_back(cursor.wholeNumber(ranges[2 * r + 1], tableLine, "INT"));
    }
    const std::vector<double> points = cursor.values(2 * np, "continuous spectrum points");
    for (int p = 0; p < np; ++p) {
        continuum.energy.push_back(points[2 * p]);
        continuum.density.push_back(points[2 * p + 1]);
    }
    // NBT is the number of the last point of a range, counted from 1, so the last one must equal
    // NP: 50 points in one range need NBT = 50. The test for nr comes first because back() on an
    // empty vector is undefined.
    if (nr < 1 || continuum.rangeEnds.back() != np) {
        throw CConvertError(cursor.path(), head.lineNumber,
                            "interpolation ranges do not cover the " + std::to_string(np) +
                                " points of the continuous spectrum");
    }
    if (lcov != 0) {
        // Covariance data follow as one LIST record; the converter does not use them.
        const SDataLine& covariance = cursor.next("covariance data");
        // The numbers are dropped, but reading them is what brings the cursor to the next
        // spectrum.
        cursor.values(cursor.count(covariance, 4, "NPL", kFieldsPerLine), "covariance data");
    }
    return continuum;
}

// Reads one spectrum in the order of its records: head, normalisation list, discrete entries,
// continuum. LCON 0 means discrete entries only, 1 a continuum only and 2 both, so the two tests
// below overlap for 2.
SEndfSpectrum readSpectrum(CRecordCursor& cursor) {
    const SDataLine& head = cursor.next("spectrum");
    SEndfSpectrum spectrum;
    spectrum.styp = cursor.integer(head, 1, "STYP");
    spectrum.lcon = cursor.integer(head, 2, "LCON");
    if (spectrum.lcon < 0 || spectrum.lcon > 2) {
        throw CConvertError(cursor.path(), head.lineNumber,
                            "LCON = " + std::to_string(spectrum.lcon) + " is not 0, 1 or 2");
    }
    // Each discrete entry takes at least its own head line, so NER cannot exceed the lines left.
    const int ner = cursor.count(head, 5, "NER", 1.0);
    const std::vector<double> values =
        cursor.values(cursor.count(head, 4, "NPL", kFieldsPerLine), "spectrum normalisation");
    spectrum.fd = valueOr(values, 0);
    spectrum.dfd = valueOr(values, 1);
    spectrum.erav = valueOr(values, 2);
    spectrum.derav = valueOr(values, 3);
    spectrum.fc = valueOr(values, 4);
    spectrum.dfc = valueOr(values, 5);
    if (spectrum.lcon != 1) {
        for (int e = 0; e < ner; ++e) {
            spectrum.discrete.push_back(readDiscreteEntry(cursor));
        }
    }
    if (spectrum.lcon != 0) {
        spectrum.continuum = readContinuum(cursor);
    }
    return spectrum;
}

// Reads the section from first line to last. No record carries a mark of its kind; only the counts
// tell where the next begins, so each reader must consume exactly its own lines.
SEndfDecayFile readDecaySection(const std::string& path, CRecordCursor& cursor) {
    SEndfDecayFile file;
    file.path = path;
    const SDataLine& head = cursor.next("HEAD record");
    file.za = cursor.integer(head, 0, "ZA");
    file.awr = head.values[1];
    file.lis = cursor.integer(head, 2, "LIS");
    file.liso = cursor.integer(head, 3, "LISO");
    file.nst = cursor.integer(head, 4, "NST");
    const int nsp = cursor.count(head, 5, "NSP", 1.0);
    if (file.za <= 0 || file.awr <= 0.0) {
        throw CConvertError(path, head.lineNumber, "HEAD record without ZA or AWR");
    }

    const SDataLine& halflife = cursor.next("half-life record");
    file.halflife = halflife.values[0];
    file.dHalflife = halflife.values[1];
    file.meanEnergies =
        cursor.values(cursor.count(halflife, 4, "NPL", kFieldsPerLine), "average decay energies");

    const SDataLine& modes = cursor.next("decay mode record");
    const int npl = cursor.count(modes, 4, "NPL", kFieldsPerLine);
    const int ndk = cursor.count(modes, 5, "NDK", 1.0);
    // Six numbers per mode: two modes need NPL of at least 12. This is what keeps the pointer
    // below inside the list; numbers beyond the modes are ignored.
    if (npl < 6 * ndk) {
        throw CConvertError(path, modes.lineNumber,
                            "NPL = " + std::to_string(npl) +
                                " too small for NDK = " + std::to_string(ndk) + " decay modes");
    }
    const std::vector<double> values = cursor.values(npl, "decay modes");
    for (int k = 0; k < ndk; ++k) {
        const double* m = &values[static_cast<std::size_t>(6 * k)];
        // Filled by position, so the order of the members of SEndfDecayMode must stay that of the
        // record.
        file.modes.push_back(SEndfDecayMode{m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    for (int s = 0; s < nsp; ++s) {
        file.spectra.push_back(readSpectrum(cursor));
    }
    // Lines left over mean that the counts and the records disagree, so the spectra just read
    // cannot be relied on.
    if (!cursor.atEnd()) {
        throw CConvertError(
            path, cursor.currentLine(),
            "decay data go on after the last of the " + std::to_string(nsp) + " spectra");
    }
    return file;
}

}  // namespace

// A blank field is 0 by the ENDF-6 convention. Otherwise the number must fill the whole trimmed
// field, so two numbers in one field give nullopt; npos never equals a field's size and fails the
// same test.
std::optional<double> ParseEndfNumber(std::string_view field) {
    field = trim(field);
    if (field.empty()) {
        return 0.0;
    }
    std::string number;
    int exponentDigits = 0;
    const std::size_t end = scanNumber(field, 0, number, exponentDigits);
    if (end != field.size()) {
        return std::nullopt;
    }
    return std::strtod(number.c_str(), nullptr);
}

// Goes through the lines twice, because the file's MAT has to be known before a line with
// displaced control columns can be recognised as decay data.
SEndfDecayFile ReadEndfDecayFile(const std::string& path) {
    const std::vector<std::string> lines = readLines(path);
    const int mat = fileMaterial(path, lines);
    int lenientCount = 0;
    std::vector<SDataLine> data = decayLines(path, lines, mat, lenientCount);
    // Still possible after fileMaterial succeeded, since a descriptive header alone is enough for
    // that.
    if (data.empty()) {
        throw CConvertError(path, "no decay data (MF 8, MT 457) in the file");
    }
    CRecordCursor cursor(path, std::move(data));
    SEndfDecayFile file = readDecaySection(path, cursor);
    file.mat = mat;
    file.lenientLines = lenientCount;
    if (!lines.empty()) {
        // The first line without its control columns, copied because the lines are gone once the
        // function returns.
        file.label = std::string(trim(std::string_view(lines.front()).substr(0, kDataColumns)));
    }
    return file;
}

// Looks only at the directory itself, not below it, and the extension must be ".endf" in lower
// case. Having no such file gives an empty list, not an error.
std::vector<std::string> ListEndfDecayFiles(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) {
        throw CConvertError(directory, "cannot list the directory: " + error.message());
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : it) {
        // With the error argument a failed status query returns false instead of throwing, so that
        // entry is left out.
        if (entry.path().extension() == ".endf" && entry.is_regular_file(error)) {
            files.push_back(entry.path().string());
        }
    }
    // A directory is iterated in no specified order; sorting makes the result the same on every
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ostrel::convert

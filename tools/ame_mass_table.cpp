// Reader of the AME2020 atomic mass table (mass.mas20), by its Fortran format
// a1,i3,i5,i5,i5,1x,a3,a4,1x,f14.6,f12.6,f13.5,1x,f10.5,1x,a2,f13.5,f11.5,1x,i3,1x,f13.6,f12.6.
#include "ame_mass_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "convert_error.h"

namespace ostrel::convert {

namespace {

// The mass table is read line by line into a map from (Z, A) to the atomic mass in u. Read cuts
// each nuclide line into trimmed column texts, converts them strictly, and joins the two parts of
// the mass before calling add. Lines without a mass are skipped, whereas a malformed line ends the
// whole read with an error that names the file and line. Lookups through atomicMass then need only
// the map.
constexpr double kMicro = 1e-6;

// Column ranges (from 0) of the fields the converter reads.
struct SColumns {
    std::size_t begin;
    std::size_t width;
};
// The offsets are running sums of the widths in the Fortran format above: a1 and i3 take four
// columns, so N starts at 4.
constexpr SColumns kNeutrons{4, 5};
constexpr SColumns kProtons{9, 5};
constexpr SColumns kMassNumber{14, 5};
constexpr SColumns kMassUnits{106, 3};   // integer part of the atomic mass, u
constexpr SColumns kMassMicro{110, 13};  // the rest, micro-u

std::string field(const std::string& line, SColumns columns) {
    // substr throws when the start lies past the end of the text, so a short line yields an empty
    // field here; a field cut off by the line end is merely shorter.
    if (columns.begin >= line.size()) {
        return std::string();
    }
    std::string text = line.substr(columns.begin, columns.width);
    // Estimated values carry '#' where the decimal point belongs.
    std::replace(text.begin(), text.end(), '#', '.');
    const auto notBlank = [](char c) { return c != ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    // base() of the reverse iterator points just past the last non-blank character. An all-blank
    // field is already empty by now, and nothing is erased.
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

std::optional<long> wholeNumber(const std::string& text) {
    // strtol would take an empty text as 0 with end at the terminator, which the check below could
    // not tell from a real zero.
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up, so "12x" is refused rather than read as 12.
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

std::optional<double> decimalNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

bool isBlankLine(const std::string& line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

CAmeMassTable CAmeMassTable::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw CConvertError(path, "cannot open the mass table");
    }
    CAmeMassTable table;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A file with CRLF line ends leaves the '\r' on the line, where it would end up in the
        // last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (lineNumber <= kHeaderLines || isBlankLine(line)) {
            continue;
        }
        const auto n = wholeNumber(field(line, kNeutrons));
        const auto z = wholeNumber(field(line, kProtons));
        const auto a = wholeNumber(field(line, kMassNumber));
        // N + Z = A also catches shifted columns that still happen to hold numbers. The empty
        // optionals are ruled out first, as the later terms dereference them.
        if (!n || !z || !a || *n < 0 || *z < 0 || *n + *z != *a) {
            throw CConvertError(path, lineNumber,
                                "not a nuclide line of the AME2020 table (N, Z and A in "
                                "columns 5-19, N + Z = A)");
        }
        const std::string microText = field(line, kMassMicro);
        // This test must come before the conversion, which would reject the '*' and turn a missing
        // mass into an error.
        if (microText.find('*') != std::string::npos) {
            continue;  // a mass the evaluation could not give
        }
        const auto units = wholeNumber(field(line, kMassUnits));
        const auto micro = decimalNumber(microText);
        if (!units || !micro) {
            throw CConvertError(path, lineNumber,
                                "atomic mass in columns 107-123 is not a number: '" +
                                    field(line, kMassUnits) + " " + microText + "'");
        }
        // Units of 1 and a micro part of 7825 give 1.007825 u.
        table.add(static_cast<int>(*z), static_cast<int>(*a),
                  static_cast<double>(*units) + *micro * kMicro);
    }
    // getline ends the loop both at the end of the file and on a failed read; only bad() tells a
    // truncated read from a complete one.
    if (in.bad()) {
        throw CConvertError(path, lineNumber, "read error");
    }
    if (table.size() == 0) {
        throw CConvertError(
            path, "no nuclides after the " + std::to_string(kHeaderLines) + "-line header");
    }
    return table;
}

void CAmeMassTable::add(int atomicNumber, int massNumber, double atomicMass) {
    // A repeated (Z, A) replaces the earlier mass.
    m_masses[{atomicNumber, massNumber}] = atomicMass;
}

std::optional<double> CAmeMassTable::atomicMass(int atomicNumber, int massNumber) const {
    const auto it = m_masses.find({atomicNumber, massNumber});
    if (it == m_masses.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace ostrel::convert

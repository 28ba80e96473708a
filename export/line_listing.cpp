// WriteLineListing: the human-readable list of gamma lines (output.lin).
#include "line_listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace ostrel {

namespace {

// Room for any double in "%10.4f" (a field widens past 10 characters, up to 309 digits).
constexpr std::size_t kBufferSize = 400;

// Lines of intensity 0 (at age 0 those of every daughter not yet grown in) are no emission;
// both listings leave them out and say how many.
bool listed(const CPhotonComputer::CGammaEntry& line) {
    return line.getIntensity() != 0.0;
}

void writeLeftOut(std::ostream& out, const CLineList& lines) {
    int leftOut = 0;
    for (const CPhotonComputer::CGammaEntry& line : lines) {
        leftOut += listed(line) ? 0 : 1;
    }
    if (leftOut > 0) {
        out << "Lines of zero intensity left out of both listings: " << leftOut << "\n";
    }
}

// The value as printf's "%<width>.<precision>f" or "e" writes it. std::to_chars with a precision
// gives printf's correctly rounded digits at a fraction of its cost; printf itself writes the
// infinities and NaNs, whose spelling to_chars does not promise to share.
std::string Field(double value, std::chars_format format, int precision, int width,
                  const char* printfFormat) {
    char buffer[kBufferSize];
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, printfFormat, value);
        return buffer;
    }
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    const std::size_t length = static_cast<std::size_t>(written.ptr - buffer);
    const std::size_t padding =
        length < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - length : 0;
    std::string field(padding, ' ');
    field.append(buffer, length);
    return field;
}

std::string energyField(double energy) {
    return Field(energy, std::chars_format::fixed, 4, 10, "%10.4f");
}

std::string intensityField(double intensity) {
    return Field(intensity, std::chars_format::scientific, 5, 12, "%12.5e");
}

// A listed line's fields, as both listings write them; with a source body, its escape
// fraction and escaping rate after its emission (empty without one).
struct SListedLine {
    std::string m_energy;
    std::string m_intensity;
    std::string m_escape;
};

std::string escapeFields(const SLineDoseRate& line) {
    return ' ' + intensityField(line.m_escapeFraction) + ' ' + intensityField(line.m_escaping);
}

// Rows are put together in `rows` and handed to the stream some 64 kB at a time.
constexpr std::size_t kRowChunk = 1 << 16;

void FlushRows(std::ostream& out, std::string& rows) {
    out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    rows.clear();
}

// Adds one row of a table, two fields and the line's origin.
void WriteRow(std::ostream& out, const std::string& first, const std::string& second,
              const std::string& origin, std::string& rows) {
    rows += first;
    rows += ' ';
    rows += second;
    rows += " | ";
    rows += origin;
    rows += '\n';
    if (rows.size() >= kRowChunk) {
        FlushRows(out, rows);
    }
}

}  // namespace

void WriteLineListing(std::ostream& out, const CResult& result, const SWriterInputs&) {
    WriteLineListing(out, result.report(), result);
}

void WriteLineListing(std::ostream& out, const std::string& report, const COstrel& source) {
    WriteLineListing(out, report, source.result());
}

void WriteLineListing(std::ostream& out, const std::string& report, const CResult& result) {
    const CLineList byEnergy = result.linesByEnergy();
    out << report << "=======================================================\n";
    writeLeftOut(out, byEnergy);

    out << "Sorted by Energy:\n";
    const CPhotonComputer::CPhotonIterator end = byEnergy.end();
    std::string rows;
    rows.reserve(2 * kRowChunk);
    const SSourceEscape* escape = result.escape();
    const bool body = escape != nullptr && escape->m_hasBody;
    const std::string escapeHeads = body ? "   Escape    Escaping ph/s" : "";
    const std::string escapeRules = body ? " ------------ ------------" : "";
    if (body) {
        out << "Escape: the uncollided escape fraction of each line from the source body, and the "
               "photons per second of the whole body that leave it ("
            << kUncollidedNote << ")\n";
    }
    out << " Energy   Intensity" << escapeHeads << "   Originating Initial Isotopes and Decay(s)\n";
    out << "-------- ------------" << escapeRules
        << " ----------------------------------------------\n";
    // Each line's fields are formatted once, for both listings; the table holds one line per
    // energy, so the second listing finds them by energy among the first listing's, which are
    // in increasing energy.
    std::vector<SListedLine> fields;
    std::vector<double> energies;
    fields.reserve(result.lineCount());
    energies.reserve(fields.capacity());
    std::size_t index = 0;
    for (auto line = byEnergy.begin(); line != end; ++line, ++index) {
        if (!listed(*line)) {
            continue;
        }
        energies.push_back(line->getEnergy());
        fields.push_back({energyField(line->getEnergy()), intensityField(line->getIntensity()),
                          body ? escapeFields(escape->m_lines[index]) : std::string()});
        WriteRow(out, fields.back().m_energy, fields.back().m_intensity + fields.back().m_escape,
                 line->getParentDescription(), rows);
    }
    FlushRows(out, rows);

    out << "Sorted by Intensity:\n";
    out << " Intensity    Energy " << escapeHeads << " Originating Initial Isotopes and Decay(s)\n";
    out << "------------ --------" << escapeRules
        << " ----------------------------------------------\n";
    const CLineList byIntensity = result.linesByIntensity();
    for (auto line = byIntensity.begin(); line != byIntensity.end(); ++line) {
        if (!listed(*line)) {
            continue;
        }
        const auto place = std::lower_bound(energies.begin(), energies.end(), line->getEnergy());
        const SListedLine& known = fields[static_cast<std::size_t>(place - energies.begin())];
        WriteRow(out, known.m_intensity, known.m_energy + known.m_escape,
                 line->getParentDescription(), rows);
    }
    FlushRows(out, rows);
}

}  // namespace ostrel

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

void writeLeftOut(std::ostream& out, const CPhotonComputer& photons) {
    int leftOut = 0;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        leftOut += listed(*line) ? 0 : 1;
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

// A listed line's two fields, as both listings write them, and its origin.
struct SListedLine {
    double m_energyValue;
    double m_intensityValue;
    std::string m_energy;
    std::string m_intensity;
    CPhotonComputer::CGammaEntry m_line;  // keeps the line's origin for its description
};

// The listed lines in ascending energy (the table holds one line per energy), whatever order
// the engine keeps them in.
std::vector<SListedLine> listedByEnergy(const CPhotonComputer& photons) {
    std::vector<SListedLine> lines;
    lines.reserve(static_cast<std::size_t>(photons.getNGammas()));
    const CPhotonComputer::CPhotonIterator end = photons.endGammas();
    for (auto line = photons.beginGammas(); line != end; ++line) {
        if (listed(*line)) {
            lines.push_back(
                {line->getEnergy(), line->getIntensity(), std::string(), std::string(), *line});
        }
    }
    const auto byEnergy = [](const SListedLine& a, const SListedLine& b) {
        return a.m_energyValue < b.m_energyValue;
    };
    if (!std::is_sorted(lines.begin(), lines.end(), byEnergy)) {
        std::sort(lines.begin(), lines.end(), byEnergy);
    }
    return lines;
}

// The order of the second listing: by intensity, highest first; equal intensities keep their
// order by energy (a stable sort, as the engine's own sort by intensity).
std::vector<const SListedLine*> byIntensity(const std::vector<SListedLine>& lines) {
    std::vector<const SListedLine*> order;
    order.reserve(lines.size());
    for (const SListedLine& line : lines) {
        order.push_back(&line);
    }
    std::stable_sort(order.begin(), order.end(), [](const SListedLine* a, const SListedLine* b) {
        return a->m_intensityValue > b->m_intensityValue;
    });
    return order;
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

void WriteLineListing(std::ostream& out, const COstrel& source, const WriterInputs&) {
    WriteLineListing(out, source.getReport(""), source);
}

void WriteLineListing(std::ostream& out, const std::string& report, const COstrel& source) {
    const CPhotonComputer& photons = source.getPhotonComputer();
    out << report << "=======================================================\n";
    writeLeftOut(out, photons);

    // Each line's fields are formatted once, for both listings.
    std::vector<SListedLine> lines = listedByEnergy(photons);
    std::string rows;
    rows.reserve(2 * kRowChunk);
    out << "Sorted by Energy:\n";
    out << " Energy   Intensity   Originating Initial Isotopes and Decay(s)\n";
    out << "-------- ------------ ----------------------------------------------\n";
    for (SListedLine& line : lines) {
        line.m_energy = energyField(line.m_energyValue);
        line.m_intensity = intensityField(line.m_intensityValue);
        WriteRow(out, line.m_energy, line.m_intensity, line.m_line.getParentDescription(), rows);
    }
    FlushRows(out, rows);

    out << "Sorted by Intensity:\n";
    out << " Intensity    Energy  Originating Initial Isotopes and Decay(s)\n";
    out << "------------ -------- ----------------------------------------------\n";
    for (const SListedLine* line : byIntensity(lines)) {
        WriteRow(out, line->m_intensity, line->m_energy, line->m_line.getParentDescription(), rows);
    }
    FlushRows(out, rows);
}

}  // namespace ostrel

// WriteLineListing: the human-readable list of gamma lines (output.lin).
#include "line_listing.h"

#include <cstdio>

namespace ostrel {

namespace {

// Room for any double in "%10.4f" (a field widens past 10 characters, up to 309 digits).
constexpr std::size_t kBufferSize = 400;

// Sort keys handed to computeGammas, one for each of the two tables.
constexpr int kByEnergy = 0;
constexpr int kByIntensity = 1;

// Lines of intensity 0 (at age 0 those of every daughter not yet grown in) are no emission;
// both listings leave them out and say how many.
bool listed(const CPhotonComputer::CGammaEntry& line) {
    // The comparison is exact, so a line of 1e-300 is still listed.
    return line.getIntensity() != 0.0;
}

// Counts by the same test the tables use to skip lines, so the number matches what they omit;
// nothing is printed when it is 0.
void writeLeftOut(std::ostream& out, const CPhotonComputer& photons) {
    int leftOut = 0;
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        leftOut += listed(*line) ? 0 : 1;
    }
    if (leftOut > 0) {
        out << "Lines of zero intensity left out of both listings: " << leftOut << "\n";
    }
}

// Right-aligned in ten characters: 661.657 becomes "  661.6570".
std::string energyField(double energy) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%10.4f", energy);
    return buffer;
}

// Twelve characters leave room for a three-digit exponent: 1.5e-120 fills them as "1.50000e-120",
// while 0.000123456 gets one leading blank.
std::string intensityField(double intensity) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%12.5e", intensity);
    return buffer;
}

}  // namespace

void WriteLineListing(const std::string& fileName, const std::string& report, COstrel& source) {
    OutputFiles files;
    WriteLineListing(OpenLineListing(files, fileName), report, source);
    // Comes last, so an exception thrown while the listing is written skips the commit.
    files.commit();
}

std::ostream& OpenLineListing(OutputFiles& files, const std::string& fileName) {
    return files.open(fileName, "lines file", false);
}

// Writes one list as two tables, having the photon computer sort it again in between. The sort
// acts on the computer's own list, not on a copy, so the energy table must be fully written before
// the second computeGammas call.
void WriteLineListing(std::ostream& out, const std::string& report, COstrel& source) {
    CPhotonComputer& photons = source.getPhotonComputer();
    out << report << "=======================================================\n";
    writeLeftOut(out, photons);

    out << "Sorted by Energy:\n";
    photons.computeGammas(kByEnergy);
    const CPhotonComputer::CPhotonIterator end = photons.endGammas();
    out << " Energy   Intensity   Originating Initial Isotopes and Decay(s)\n";
    out << "-------- ------------ ----------------------------------------------\n";
    for (auto line = photons.beginGammas(); line != end; ++line) {
        if (!listed(*line)) {
            continue;
        }
        out << energyField(line->getEnergy()) << " " << intensityField(line->getIntensity())
            << " | " << line->getParentDescription() << "\n";
    }

    out << "Sorted by Intensity:\n";
    out << " Intensity    Energy  Originating Initial Isotopes and Decay(s)\n";
    out << "------------ -------- ----------------------------------------------\n";
    // From here on the lines come in intensity order, and the loop below has to fetch its starting
    // iterator after this call.
    photons.computeGammas(kByIntensity);
    for (auto line = photons.beginGammas(); line != end; ++line) {
        if (!listed(*line)) {
            continue;
        }
        // The sort key leads the row, so the two number columns swap places compared with the
        // energy table.
        out << intensityField(line->getIntensity()) << " " << energyField(line->getEnergy())
            << " | " << line->getParentDescription() << "\n";
    }
}

}  // namespace ostrel

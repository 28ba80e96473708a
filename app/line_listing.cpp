// WriteLineListing: the human-readable list of gamma lines (output.lin).
#include "line_listing.h"

#include <cstdio>

namespace ostrel {

namespace {

// Room for any double in "%10.4f" (a field widens past 10 characters, up to 309 digits).
constexpr std::size_t kBufferSize = 400;

constexpr int kByEnergy = 0;
constexpr int kByIntensity = 1;

std::string energyField(double energy) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%10.4f", energy);
    return buffer;
}

std::string intensityField(double intensity) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%12.5e", intensity);
    return buffer;
}

}  // namespace

void WriteLineListing(const std::string& fileName, const std::string& report, COstrel& source) {
    OutputFiles files;
    WriteLineListing(OpenLineListing(files, fileName), report, source);
    files.commit();
}

std::ostream& OpenLineListing(OutputFiles& files, const std::string& fileName) {
    return files.open(fileName, "lines file", false);
}

void WriteLineListing(std::ostream& out, const std::string& report, COstrel& source) {
    CPhotonComputer& photons = source.getPhotonComputer();
    out << report << "=======================================================\n";

    out << "Sorted by Energy:\n";
    photons.computeGammas(kByEnergy);
    const CPhotonComputer::CPhotonIterator end = photons.endGammas();
    out << " Energy   Intensity   Originating Initial Isotopes and Decay(s)\n";
    out << "-------- ------------ ----------------------------------------------\n";
    for (auto line = photons.beginGammas(); line != end; ++line) {
        out << energyField(line->getEnergy()) << " " << intensityField(line->getIntensity())
            << " | " << line->getParentDescription() << "\n";
    }

    out << "Sorted by Intensity:\n";
    out << " Intensity    Energy  Originating Initial Isotopes and Decay(s)\n";
    out << "------------ -------- ----------------------------------------------\n";
    photons.computeGammas(kByIntensity);
    for (auto line = photons.beginGammas(); line != end; ++line) {
        out << intensityField(line->getIntensity()) << " " << energyField(line->getEnergy())
            << " | " << line->getParentDescription() << "\n";
    }
}

}  // namespace ostrel

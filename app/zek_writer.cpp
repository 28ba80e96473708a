// ZEKWriter: the source definitions and detector bins of a ZEK input deck.
#include "zek_writer.h"

#include <fstream>
#include <iostream>

#include "deck_format.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// Writes the photon sources and detector bins of one MCInput as deck text. The file overload of
// write opens the deck and passes its stream to the stream overload, which emits an optional
// header, up to three source sections (lines, bins, bremsstrahlung) and then the detector blocks.
// Each source section is a heading, its pairs from writePairs and a footer with its total, and all
// three share one running source number. Energies are scaled by m_energyScale on the way out,
// intensities are not.
constexpr std::size_t kValuesPerLine = 4;
const char* const kArrayIndent = "            ";  // 12 blanks

void writeHeader(std::ostream& out, const MCInput& mc) {
    out << mc.m_comment;
    if (!mc.m_lineEnergies.empty()) {
        out << "\n"
            << "$ " << mc.m_lineEnergies.size() << " unbinned lines between "
            << mc.m_lineEnergies.front() << " keV and " << mc.m_lineEnergies.back() << " keV\n";
    }
    out << "$ Total Intensity of Unbinned lines is " << mc.m_lineTotal << "\n";
    out << "$ Total Intensity of Binned lines is " << mc.m_binTotal << "\n";
    out << "$ Intensity of Bremmstrahlung " << mc.m_bremTotal << "\n";
    // Shown only for a positive prompt total; these photons sit in the continuum bins, so the
    // bremsstrahlung section counts them in its own footer total.
    if (mc.m_promptTotal > 0.0) {
        out << "$ Intensity of prompt fission photons " << mc.m_promptTotal
            << " (in the continuum bins)\n"
            << "$   of " << mc.m_promptAll << " above 0.1 MeV in all\n";
    }
    out << "$ Total intensity of all sources is " << mc.m_grandTotal << "\n";
    out << "$ ========================================================\n";
}

void writeDefineEnergy(std::ostream& out, int source) {
    out << "     DEFINE ENERGY =   " << source << "  PHOTON\n";
}

void writeSourceFooter(std::ostream& out, int source, double total) {
    out << "$  " << source << "    ASSOCIATED photon intensities (photons/sec/gm):\n";
    out << "$        The integrated intensity for this input type is " << IntegratedIntensity(total)
        << " Photons/s/gm\n";
}

void writeDetector(std::ostream& out, const char* header) {
    out << header << "\n";
    out << "     REACTION\n";
    out << "     DRF\n";
    out << "     MASKS\n";
    out << "     BIN ENERGY = PHOTON\n";
    out << "\n";
}

}  // namespace

// The factor multiplies energies only. The shift pairs energy i with intensity i + shift: with
// three entries and shift 1 the lines are E0 I1, E1 I2 and E2 alone, and I0 is never written.
void ZEKWriter::writePairs(const std::vector<double>& energies,
                           const std::vector<double>& intensities, std::size_t shift,
                           std::ostream& stream, double factor) const {
    // Equal lengths are required even with a shift, because the bound on i + shift below is tested
    // against the energy count alone.
    if (energies.size() != intensities.size()) {
        std::cerr << "Array length mismatch...not written" << std::endl;
        return;
    }
    const std::size_t n = energies.size();
    for (std::size_t i = 0; i < n; ++i) {
        stream << CardValue(energies[i] * factor);
        if (i + shift < n) {
            stream << CardValue(intensities[i + shift]);
        }
        stream << "\n";
    }
}

void ZEKWriter::writeArray(const std::vector<double>& values, std::ostream& stream,
                           double factor) const {
    // The inner loop advances i, so the outer one has no step of its own: 10 values give lines of
    // 4, 4 and 2, and an empty array writes nothing.
    for (std::size_t i = 0; i < values.size();) {
        stream << kArrayIndent;
        for (std::size_t k = 0; k < kValuesPerLine && i < values.size(); ++k, ++i) {
            stream << CardValue(values[i] * factor);
        }
        stream << "\n";
    }
}

void ZEKWriter::write(const std::string& fileName, const MCInput& mc) const {
    std::ofstream out(fileName);
    if (!out.is_open()) {
        std::cerr << "Unable to open ZEK deck file '" << fileName << "'" << std::endl;
        throw ProgramExit{-1};
    }
    write(out, mc);

    // The stream buffers its output, so a failed write may show only once flushed; testing before
    // the flush could miss it.
    out.flush();
    if (!out) {
        std::cerr << "Unable to write ZEK deck file '" << fileName << "'" << std::endl;
        throw ProgramExit{-1};
    }
}

void ZEKWriter::write(std::ostream& out, const MCInput& mc) const {
    // Advances only past sections that are written, so numbers stay consecutive: without lines,
    // the bins become source 1.
    int source = 1;
    // An empty comment drops the whole header, totals included.
    if (!mc.m_comment.empty()) {
        writeHeader(out, mc);
    }

    if (!mc.m_lineEnergies.empty()) {
        writeDefineEnergy(out, source);
        out << "LINE       $" << RightAligned(mc.m_lineEnergies.size(), 7) << " Lines\n";
        writePairs(mc.m_lineEnergies, mc.m_lineIntensities, 0, out, m_energyScale);
        out << "$\n";
        writeSourceFooter(out, source, mc.m_lineTotal);
        out << "$ \n"
            << "$ \n";
        ++source;
    }

    if (!mc.m_binEdges.empty()) {
        writeDefineEnergy(out, source);
        out << "BIN       $" << RightAligned(BinCount(mc.m_binEdges), 7) << " Bins\n";
        // Each edge carries the bin that starts at it; the last edge stands alone.
        writePairs(mc.m_binEdges, mc.m_binIntensities, 1, out, m_energyScale);
        out << "$ \n";
        writeSourceFooter(out, source, mc.m_binTotal);
        out << "$\n"
            << "$\n";
        ++source;
    }

    if (!mc.m_bremEdges.empty()) {
        out << "SC  " << source << "    BREMSSTRAHLUNG energy bin boundries (MeV) -"
            << RightAligned(BinCount(mc.m_bremEdges), 4) << " bins:\n";
        writePairs(mc.m_bremEdges, mc.m_bremIntensities, 1, out, m_energyScale);
        out << "$ \n";
        // The bins hold both kinds of photons, so the footer total is their sum.
        writeSourceFooter(out, source, mc.m_bremTotal + mc.m_promptTotal);
        out << "$\n"
            << "$\n";
        ++source;
    }

    writeDetector(out, "DETECTOR NUMBER = 104    TITLE = UNSCAT BINS");
    // The tally array follows the second heading of each pair; the first heading has none.
    writeDetector(out, "DETECTOR NUMBER = ***    TITLE = UNSCAT BINS");
    writeArray(mc.m_unscatteredTally, out, m_energyScale);
    writeDetector(out, "DETECTOR NUMBER = 204    TITLE = SCATRD BINS");
    writeDetector(out, "DETECTOR NUMBER = 100    TITLE = SCATRD BINS");
    writeArray(mc.m_scatteredTally, out, m_energyScale);
    out << "$\n";
    out << "$       The integrated intensity for ALL INPUT TYPES is "
        << IntegratedIntensity(mc.m_grandTotal) << " Photons/s/gm\n";
}

}  // namespace ostrel

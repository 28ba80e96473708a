// MCNPWriter: the source and flux-tally cards of an MCNP/MCNPX input deck.
#include "mcnp_writer.h"

#include <fstream>
#include <iostream>

#include "deck_format.h"
#include "program_exit.h"

namespace ostrel {

namespace {

// Values per card line; continuation lines start with enough blanks to continue the card.
constexpr std::size_t kValuesPerLine = 4;
// MCNP reads a line whose first five columns are blank as more of the card above it. The tally
// cards also pass this string as their label, so that their values start on a line of their own.
const char* const kContinuation = "          ";  // 10 blanks

// The leading C and blanks make this an MCNP comment line, so the total informs the reader of the
// deck without altering the source.
void writeIntegratedIntensity(std::ostream& out, double total) {
    out << "C        The integrated intensity for this input type is " << IntegratedIntensity(total)
        << " Photons/s/gm\n";
}

// The run report is already made of comment lines; the summary follows it in keV.
void writeHeader(std::ostream& out, const MCInput& mc) {
    out << mc.m_comment;
    // The guard keeps front() and back() off an empty vector. The two give the true range only
    // when the energies are in order. They are printed unscaled, in keV, unlike the SI1 card made
    // from the same vector.
    if (!mc.m_lineEnergies.empty()) {
        out << "\n"
            << "C " << mc.m_lineEnergies.size() << " unbinned lines between "
            << mc.m_lineEnergies.front() << " keV and " << mc.m_lineEnergies.back() << " keV\n";
    }
    out << "C Intensity of Unbinned lines is " << mc.m_lineTotal << "\n";
    out << "C Intensity of Binned lines is " << mc.m_binTotal << "\n";
    out << "C Intensity of Bremmstrahlung " << mc.m_bremTotal << "\n";
    // Prompt photons have no distribution of their own: they are part of the continuum, so the SC3
    // section adds this total to the bremsstrahlung one.
    if (mc.m_promptTotal > 0.0) {
        out << "C Intensity of prompt fission photons " << mc.m_promptTotal
            << " (in the continuum bins)\n"
            << "C   of " << mc.m_promptAll << " above 0.1 MeV in all\n";
    }
    out << "C Total intensity of all sources is " << mc.m_grandTotal << "\n";
    out << "C ========================================================\n";
}

}  // namespace

// Writes the label with up to four values, then continuation lines of up to four. Nine values give
// lines of 4, 4 and 1; eight give two lines and no blank third. An empty vector still writes the
// label and a line end. Each value is multiplied by the factor before it is formatted.
void MCNPWriter::writeArray(const std::vector<double>& values, std::ostream& stream,
                            const std::string& label, double factor) const {
    stream << label;
    std::size_t i = 0;
    for (; i < values.size() && i < kValuesPerLine; ++i) {
        stream << CardValue(values[i] * factor);
    }
    stream << "\n";
    while (i < values.size()) {
        stream << kContinuation;
        // Both counters advance together: k ends a full line, i ends the list, and i carries over
        // to the next line.
        for (std::size_t k = 0; k < kValuesPerLine && i < values.size(); ++k, ++i) {
            stream << CardValue(values[i] * factor);
        }
        stream << "\n";
    }
}

void MCNPWriter::write(const std::string& fileName, const MCInput& mc) const {
    std::ofstream out(fileName);
    if (!out.is_open()) {
        std::cerr << "Unable to open MCNP deck file '" << fileName << "'" << std::endl;
        throw ProgramExit{-1};
    }
    write(out, mc);

    // A deck cut short (a full disk) must not pass for a written one.
    out.flush();
    // Stream errors persist until cleared, so this one test after the flush also catches a failure
    // at any earlier card.
    if (!out) {
        std::cerr << "Unable to write MCNP deck file '" << fileName << "'" << std::endl;
        throw ProgramExit{-1};
    }
}

// Writes the header, source distributions 1 to 3, then the tally cards. An empty energy vector
// drops its whole section, and an empty m_comment drops the header with its totals, but the tally
// cards are written in every case.
void MCNPWriter::write(std::ostream& out, const MCInput& mc) const {
    if (!mc.m_comment.empty()) {
        writeHeader(out, mc);
    }

    if (!mc.m_lineEnergies.empty()) {
        out << "SC1      DISCRETE GAMMA LINE energies (MeV) -"
            << RightAligned(mc.m_lineEnergies.size(), 5) << " lines:\n";
        // MCNP pairs the SI1 and SP1 entries by position, so both vectors must keep the same order
        // and length. Only energies take m_energyScale; intensities go out with a factor of 1.0.
        writeArray(mc.m_lineEnergies, out, "SI1      L", m_energyScale);
        out << "C \n";
        out << "SC1      ASSOCIATED photon intensities (photons/sec/gm):\n";
        writeArray(mc.m_lineIntensities, out, "SP1      D", 1.0);
        writeIntegratedIntensity(out, mc.m_lineTotal);
        out << "C \n"
            << "C \n";
    }

    if (!mc.m_binEdges.empty()) {
        out << "SC2        Energy boundries (MeV) for BINNED GAMMA LINES -"
            << RightAligned(BinCount(mc.m_binEdges), 4) << " bins:\n";
        // H makes the entries histogram bin boundaries, one more than there are bins, which is why
        // the title uses BinCount and not the vector's size.
        writeArray(mc.m_binEdges, out, "SI2        H", m_energyScale);
        out << "C \n";
        out << "SC2        ASSOCIATED photon intensities (photons/sec/gm):\n";
        // The histogram form wants the 0 of m_binIntensities ahead of the first bin.
        writeArray(mc.m_binIntensities, out, "SP2        D", 1.0);
        writeIntegratedIntensity(out, mc.m_binTotal);
        out << "C \n"
            << "C \n";
    }

    if (!mc.m_bremEdges.empty()) {
        out << "SC3      BREMSSTRAHLUNG energy bin boundries (MeV) -"
            << RightAligned(BinCount(mc.m_bremEdges), 4) << " bins:\n";
        writeArray(mc.m_bremEdges, out, "SI3      H", m_energyScale);
        out << "C \n";
        out << "SC3      ASSOCIATED photon intensities (photons/sec/gm):\n";
        writeArray(mc.m_bremIntensities, out, "SP3      D", 1.0);
        // The continuum bins hold both kinds of photons: with 3 for bremsstrahlung and 2 for
        // prompt fission, the total passed on is 5.
        writeIntegratedIntensity(out, mc.m_bremTotal + mc.m_promptTotal);
        out << "C\n"
            << "C\n";
    }

    // The nt entry suppresses the total over the user bins 0 and 1. No F104 or F204 card is
    // written here, so the tallies themselves must be defined elsewhere in the deck.
    out << "FU104    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n";
    out << "C\n";
    out << "E104     $ UNSCATTERED FLUX TALLY, energy bin boundries (MeV) -"
        << RightAligned(BinCount(mc.m_unscatteredTally), 5) << " bins:\n";
    // The $ on the E104 line turns the rest of that line into a comment, so values placed there
    // would be lost. With kContinuation as the label, they begin on the next line and still belong
    // to the card.
    writeArray(mc.m_unscatteredTally, out, kContinuation, m_energyScale);
    out << "C\n"
        << "C\n";
    out << "FU204    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n";
    out << "C\n";
    out << "E204     $ SCATTERED FLUX TALLY, energy bin boundries (MeV) -"
        << RightAligned(BinCount(mc.m_scatteredTally), 5) << " bins:\n";
    writeArray(mc.m_scatteredTally, out, kContinuation, m_energyScale);
    out << "C\n";
    out << "C       The integrated intensity for ALL INPUT TYPES is "
        << IntegratedIntensity(mc.m_grandTotal) << " Photons/s/gm\n";
}

}  // namespace ostrel

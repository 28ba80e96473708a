// MCNPWriter: the source and flux-tally cards of an MCNP/MCNPX input deck.
#include "mcnp_writer.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "deck_format.h"

namespace ostrel {

namespace {

// Values per card line; continuation lines start with enough blanks to continue the card.
constexpr std::size_t kValuesPerLine = 4;
const char* const kContinuation = "          ";  // 10 blanks
const char* const kCommentPrefix = "C ";

// How the deck writes each of the three sources of kDeckSources (in that order); the three
// differ only in these bytes.
struct SSourceSection {
    int number;                  // the distribution number of its SI/SP cards
    const char* title;           // SC card ahead of the energies, up to the count
    int countWidth;              // printf width of the count
    const char* countUnit;       // after the count
    const char* energyLabel;     // SI card, with its form: L discrete, H histogram
    const char* intensityTitle;  // SC card ahead of the intensities
    const char* intensityLabel;  // SP card
    const char* closing;         // each of the two comment lines that end the section
};

const std::array<SSourceSection, kDeckSources.size()> kSourceSections = {{
    {1, "SC1      DISCRETE GAMMA LINE energies (MeV) -", 5, " lines:", "SI1      L",
     "SC1      ASSOCIATED photon intensities (photons/sec/gm):", "SP1      D", "C \n"},
    // The histogram form wants the 0 of the intensities ahead of the first bin.
    {2, "SC2        Energy boundries (MeV) for BINNED GAMMA LINES -", 4, " bins:", "SI2        H",
     "SC2        ASSOCIATED photon intensities (photons/sec/gm):", "SP2        D", "C \n"},
    {3, "SC3      BREMSSTRAHLUNG energy bin boundries (MeV) -", 4, " bins:", "SI3      H",
     "SC3      ASSOCIATED photon intensities (photons/sec/gm):", "SP3      D", "C\n"},
}};

// The distribution of distributions that combines the sections written.
const char* const kCombinedUse =
    "C Sources combined: SDEF PAR=2 ERG=D4 with your own position cards (POS, CEL...)\n";
const char* const kCombinedSections = "SI4      S";
const char* const kCombinedIntensities = "SP4      D";

void writeIntegratedIntensity(std::ostream& out, double total) {
    out << "C      The integrated intensity for this input type is " << IntegratedIntensity(total)
        << " Photons/s/gm\n";
}

// The run report is already made of comment lines; the summary follows it in keV. A line
// feed alone would end MCNP's card block, so the report and the summary are parted by "C".
std::string header(const MCInput& mc, const std::string& comment) {
    std::ostringstream out;
    out << comment;
    if (!mc.m_lineEnergies.empty()) {
        out << "C\n"
            << kCommentPrefix << mc.m_lineEnergies.size() << " unbinned lines between "
            << mc.m_lineEnergies.front() << " keV and " << mc.m_lineEnergies.back() << " keV\n";
    }
    out << "C Intensity of Unbinned lines is " << mc.m_lineTotal << "\n";
    out << "C Intensity of Binned lines is " << mc.m_binTotal << "\n";
    out << "C Intensity of Bremmstrahlung " << mc.m_bremTotal << "\n";
    if (mc.m_promptTotal > 0.0) {
        out << "C Intensity of prompt fission photons " << mc.m_promptTotal
            << " (in the continuum bins)\n"
            << "C   of " << mc.m_promptAll << " above 0.1 MeV in all\n";
    }
    if (mc.m_gammaContinuumAll > 0.0) {
        out << "C Intensity of continuous gamma spectra " << mc.m_gammaContinuumTotal
            << " (in the continuum bins)\n"
            << "C   of " << mc.m_gammaContinuumAll << " in all\n";
    }
    out << "C Total intensity of all sources is " << mc.m_grandTotal << "\n";
    const std::string note = DeckShareNote(mc);
    if (!note.empty()) {
        out << kCommentPrefix << note << "\n";
    }
    out << "C ========================================================\n";
    return FitComments(out.str(), kCommentPrefix);
}

// Distribution numbers in the width of a card value, so they stand over their intensities.
std::string distributionNumber(int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %13d", number);
    return buffer;
}

}  // namespace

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
        for (std::size_t k = 0; k < kValuesPerLine && i < values.size(); ++k, ++i) {
            stream << CardValue(values[i] * factor);
        }
        stream << "\n";
    }
}

// A card without values would leave a line of blanks alone, which ends MCNP's card block.
void MCNPWriter::writeTallyBoundaries(const std::vector<double>& boundaries,
                                      std::ostream& out) const {
    if (!boundaries.empty()) {
        writeArray(boundaries, out, kContinuation, m_energyScale);
    }
}

void MCNPWriter::write(std::ostream& out, const MCInput& mc, const std::string& comment) const {
    if (!comment.empty()) {
        out << header(mc, comment);
    }

    std::vector<int> written;
    std::vector<double> totals;
    for (std::size_t i = 0; i < kDeckSources.size(); ++i) {
        const SDeckSource& source = kDeckSources[i];
        const SSourceSection& section = kSourceSections[i];
        const std::vector<double>& energies = mc.*source.energies;
        if (energies.empty()) {
            continue;
        }
        out << section.title << RightAligned(SourceCount(mc, source), section.countWidth)
            << section.countUnit << "\n";
        writeArray(energies, out, section.energyLabel, m_energyScale);
        out << "C \n";
        out << section.intensityTitle << "\n";
        writeArray(mc.*source.intensities, out, section.intensityLabel, 1.0);
        writeIntegratedIntensity(out, SourceTotal(mc, source));
        out << section.closing << section.closing;
        written.push_back(section.number);
        totals.push_back(SourceTotal(mc, source));
    }

    if (!written.empty()) {
        out << kCombinedUse << kCombinedSections;
        for (const int number : written) {
            out << distributionNumber(number);
        }
        out << "\n";
        writeArray(totals, out, kCombinedIntensities, 1.0);
        out << "C\n"
            << "C\n";
    }

    out << "FU104    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n";
    out << "C\n";
    out << "E104     $ UNSCATTERED FLUX TALLY, energy bin boundries (MeV) -"
        << RightAligned(BinCount(mc.m_unscatteredTally), 5) << " bins:\n";
    writeTallyBoundaries(mc.m_unscatteredTally, out);
    out << "C\n"
        << "C\n";
    out << "FU204    0 1 nt $ Tally SCATTERED and UNSCATTERED flux separately\n";
    out << "C\n";
    out << "E204     $ SCATTERED FLUX TALLY, energy bin boundries (MeV) -"
        << RightAligned(BinCount(mc.m_scatteredTally), 5) << " bins:\n";
    writeTallyBoundaries(mc.m_scatteredTally, out);
    out << "C\n";
    out << "C      The integrated intensity for ALL INPUT TYPES is "
        << IntegratedIntensity(mc.m_grandTotal) << " Photons/s/gm\n";
}

void WriteMcnpDeck(std::ostream& out, const CResult& result, const SWriterInputs& inputs) {
    MCInput mc;
    FillMCInput(result, inputs.m_deck, mc);
    MCNPWriter().write(out, mc, DeckComment(result, kCommentPrefix));
}

}  // namespace ostrel

// ZEKWriter: the source definitions and detector bins of a ZEK input deck.
#include "zek_writer.h"

#include <array>
#include <fstream>
#include <iostream>
#include <sstream>

#include "deck_format.h"

namespace ostrel {

namespace {

// Turns a computed result into the text of a ZEK deck. WriteZekDeck fills an MCInput, and
// ZEKWriter::write then streams it in fixed order: an optional comment header, one block per
// non-empty source, the detector blocks with their bins, and a closing total. The source blocks
// are driven by two tables read in step, kDeckSources for the data and kSourceSections for the
// wording. Energies go from keV to MeV as they are written, while intensities pass unscaled.
constexpr std::size_t kValuesPerLine = 4;
const char* const kArrayIndent = "            ";  // 12 blanks

// Also handed to DeckComment and FitComments, so the run report and the summary carry the same
// lead.
const char* const kCommentPrefix = "$ ";

// One source of the deck: the discrete lines are pairs of an energy and its intensity, the
// binned sources pairs of an edge and the bin that starts at it. The three differ only in
// these bytes.
struct SSourceSection {
    const char* kindLine;    // ahead of the count: "LINE" or "BIN" and its blanks
    const char* countUnit;   // after the count
    std::size_t shift;       // of writePairs
    const char* afterPairs;  // comment line after the pairs
    const char* closing;     // each of the two comment lines that end the section
};

// How the deck writes each of the three sources of kDeckSources, in that order.
const std::array<SSourceSection, kDeckSources.size()> kSourceSections = {{
    {"LINE       $", " Lines", 0, "$\n", "$ \n"},
    {"BIN       $", " Bins", 1, "$ \n", "$\n"},
    {"BIN       $", " Bins", 1, "$ \n", "$\n"},
}};

// Builds the whole header as one string because FitComments works on the finished text, report and
// summary together.
std::string header(const MCInput& mc, const std::string& comment) {
    std::ostringstream out;
    out << comment;
    // The range is taken from the first and last entries, so it holds only for energies in
    // ascending order. These stay in keV, unlike the values of the deck.
    if (!mc.m_lineEnergies.empty()) {
        out << "\n"
            << kCommentPrefix << mc.m_lineEnergies.size() << " unbinned lines between "
            << mc.m_lineEnergies.front() << " keV and " << mc.m_lineEnergies.back() << " keV\n";
    }
    out << "$ Total Intensity of Unbinned lines is " << mc.m_lineTotal << "\n";
    out << "$ Total Intensity of Binned lines is " << mc.m_binTotal << "\n";
    out << "$ Intensity of Bremmstrahlung " << mc.m_bremTotal << "\n";
    if (mc.m_promptTotal > 0.0) {
        out << "$ Intensity of prompt fission photons " << mc.m_promptTotal
            << " (in the continuum bins)\n"
            << "$   of " << mc.m_promptAll << " above 0.1 MeV in all\n";
    }
    // Tests the whole continuum, not the part in the bins, so a continuum with nothing in the bins
    // is still reported, with 0 as its binned share.
    if (mc.m_gammaContinuumAll > 0.0) {
        out << "$ Intensity of continuous gamma spectra " << mc.m_gammaContinuumTotal
            << " (in the continuum bins)\n"
            << "$   of " << mc.m_gammaContinuumAll << " in all\n";
    }
    out << "$ Total intensity of all sources is " << mc.m_grandTotal << "\n";
    const std::string note = DeckShareNote(mc);
    if (!note.empty()) {
        out << kCommentPrefix << note << "\n";
    }
    out << "$ ========================================================\n";
    return FitComments(out.str(), kCommentPrefix);
}

void writeDefineEnergy(std::ostream& out, int source) {
    out << "     DEFINE ENERGY =   " << source << "  PHOTON\n";
}

void writeSourceFooter(std::ostream& out, int source, double total) {
    out << "$  " << source << "    ASSOCIATED photon intensities (photons/sec/gm):\n";
    out << "$      The integrated intensity for this input type is " << IntegratedIntensity(total)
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

void ZEKWriter::writePairs(const std::vector<double>& energies,
                           const std::vector<double>& intensities, std::size_t shift,
                           std::ostream& stream, double factor) const {
    // Checked before anything is written, since the loop below bounds both lists by the number of
    // energies.
    if (energies.size() != intensities.size()) {
        std::cerr << "Array length mismatch...not written" << std::endl;
        return;
    }
    const std::size_t n = energies.size();
    for (std::size_t i = 0; i < n; ++i) {
        stream << CardValue(energies[i] * factor);
        // With shift 1 and three edges, the rows are e0 with v1, e1 with v2, then e2 alone as the
        // closing edge; v0 is never written. With shift 0 each energy has its own intensity.
        if (i + shift < n) {
            stream << CardValue(intensities[i + shift]);
        }
        stream << "\n";
    }
}

void ZEKWriter::writeArray(const std::vector<double>& values, std::ostream& stream,
                           double factor) const {
    // The inner loop advances i, so ten values give lines of 4, 4 and 2, and an empty list gives
    // no line.
    for (std::size_t i = 0; i < values.size();) {
        stream << kArrayIndent;
        for (std::size_t k = 0; k < kValuesPerLine && i < values.size(); ++k, ++i) {
            stream << CardValue(values[i] * factor);
        }
        stream << "\n";
    }
}

void ZEKWriter::write(std::ostream& out, const MCInput& mc, const std::string& comment) const {
    if (!comment.empty()) {
        out << header(mc, comment);
    }

    // Counts only the sources written: without discrete lines, the first binned source becomes
    // number 1.
    int source = 1;
    for (std::size_t i = 0; i < kDeckSources.size(); ++i) {
        const SDeckSource& content = kDeckSources[i];
        // Same index in both tables, so a source added to kDeckSources needs its row in
        // kSourceSections at the same place; a missing last row would compile but leave null
        // strings.
        const SSourceSection& section = kSourceSections[i];
        const std::vector<double>& energies = mc.*content.energies;
        if (energies.empty()) {
            continue;
        }
        writeDefineEnergy(out, source);
        out << section.kindLine << RightAligned(SourceCount(mc, content), 7) << section.countUnit
            << "\n";
        writePairs(energies, mc.*content.intensities, section.shift, out, m_energyScale);
        out << section.afterPairs;
        writeSourceFooter(out, source, SourceTotal(mc, content));
        out << section.closing << section.closing;
        ++source;
    }

    writeDetector(out, "DETECTOR NUMBER = 104    TITLE = UNSCAT BINS");
    // The unscattered bins follow this second header; the 104 block before it gets no values.
    writeDetector(out, "DETECTOR NUMBER = ***    TITLE = UNSCAT BINS");
    writeArray(mc.m_unscatteredTally, out, m_energyScale);
    writeDetector(out, "DETECTOR NUMBER = 204    TITLE = SCATRD BINS");
    writeDetector(out, "DETECTOR NUMBER = 100    TITLE = SCATRD BINS");
    writeArray(mc.m_scatteredTally, out, m_energyScale);
    out << "$\n";
    out << "$      The integrated intensity for ALL INPUT TYPES is "
        << IntegratedIntensity(mc.m_grandTotal) << " Photons/s/gm\n";
}

void WriteZekDeck(std::ostream& out, const CResult& result, const SWriterInputs& inputs) {
    MCInput mc;
    // Must come before write, which takes every number from mc.
    FillMCInput(result, inputs.m_deck, mc);
    ZEKWriter().write(out, mc, DeckComment(result, kCommentPrefix));
}

}  // namespace ostrel

// Text of the conversion summary.
#include "conversion_report.h"

#include <sstream>

namespace ostrel::convert {

namespace {

// Turns the tallies of a finished conversion into plain text, without reading or changing anything
// else. One function gives the counts as single lines, the other gives the entries behind them as
// titled lists built by a shared helper. The two texts are independent, so a caller can print
// either alone or join them, as the command-line tool does and as the data directory's README
// does. A change of wording here therefore shows in both places.
void listSection(std::ostringstream& out, const char* title, const std::vector<SLeftOut>& entries) {
    out << title << " (" << entries.size() << "):\n";
    for (const SLeftOut& entry : entries) {
        out << "  " << entry.what << ": " << entry.reason << "\n";
    }
}

}  // namespace

// The labels are padded by hand so that the values start at column 24; only the longer continuous
// gamma label pushes its value to column 26.
std::string SummaryCounts(const SConversionSummary& s) {
    std::ostringstream out;
    out << "Evaluation files read:  " << s.evaluationFiles << "\n";
    out << "Nuclides written:       " << s.nuclides << " (" << s.radioactive
        << " with decay modes, " << s.stable << " stable or without a half-life; " << s.isomers
        << " isomers; " << s.missingDaughters << " daughters without a file of their own)\n";
    out << "Decay modes written:    " << s.decayModes << " (" << s.mergedModes
        << " evaluation modes merged into one with the same daughter; " << s.fissionModes
        << " fission modes not written as decay modes)\n";
    out << "Photon lines written:   " << s.photonLines << " (" << s.linesLoaderDrops
        << " that the loader leaves out: intensity 0 or uncertainty not below the "
           "intensity; "
        << s.leftOutLines.size() << " lines of modes not written)\n";
    out << "Bremsstrahlung spectra: " << s.spectra << " (" << s.leftOutSpectra.size()
        << " left out)\n";
    out << "Beta spectra:           " << s.betaSpectra << " (" << s.uniqueBranches[0]
        << " first- and " << s.uniqueBranches[1] << " second-forbidden unique branches; "
        << s.fittedBetaSpectra << " with a shape factor fitted to ERAV; " << s.betaSpectraOffMean
        << " more than 2 % off ERAV, notes)\n";
    out << "Electrons and captures: " << s.discreteElectrons
        << " conversion and Auger electron energies, " << s.captureBranches
        << " capture branches (internal bremsstrahlung)\n";
    // The last number is the remainder, not a count of its own: 10 nuclides with 7 masses from the
    // table and 2 from AWR leave 1. It holds only while the two counts do not overlap.
    out << "Atomic masses:          " << s.massesFromTable << " from AME2020, " << s.massesFromAwr
        << " from AWR, " << s.nuclides - s.massesFromTable - s.massesFromAwr
        << " estimated otherwise (notes)\n";
    out << "Continuous gamma spectra: " << s.continuousGammaSpectra << " kept ("
        << s.leftOutContinua.size() << " left out; " << s.continuaOnPoints
        << " in bins around their tabulated energies, as their mean energies have them)\n";
    out << "Mean decay energies:    " << s.meanEnergies
        << " nuclides with a half-life (notes: those without)\n";
    return out.str();
}

// An empty list still prints its heading with (0), so a reader can tell that nothing was left out.
std::string SummaryDetails(const SConversionSummary& s) {
    std::ostringstream out;
    listSection(out, "Nuclides left out or added", s.leftOutNuclides);
    listSection(out, "Decay modes left out", s.leftOutModes);
    listSection(out, "Photon lines left out", s.leftOutLines);
    listSection(out, "Bremsstrahlung spectra left out", s.leftOutSpectra);
    listSection(out, "Continuous gamma spectra left out", s.leftOutContinua);
    listSection(out, "Notes", s.notes);
    return out.str();
}

}  // namespace ostrel::convert

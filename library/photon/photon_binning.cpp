// CPhotonComputer: binned spectra, the selection of discrete lines, cumulative lists and totals.
#include "photon/photon_computer.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// 0, then the running sums of the values, in order.
std::vector<double> RunningSums(const std::vector<double>& values) {
    std::vector<double> sums;
    sums.reserve(values.size() + 1);
    // The leading 0 gives n values n + 1 sums and keeps back() defined for an empty list. Values
    // 2, 3 give 0, 2, 5, so value i spans sums i to i + 1, the entry form CGuideTable searches.
    sums.push_back(0.0);
    for (const double value : values) {
        sums.push_back(sums.back() + value);
    }
    return sums;
}

void ComputeBinnedCumulative(CPhotonComputer::CBinnedData& binning) {
    binning.m_cumulative = RunningSums(binning.m_values);
    binning.m_total = binning.m_cumulative.back();
}

}  // namespace

// Bin k runs from edge k-1, included, to edge k, excluded. With edges 10, 20, 30 the energy 5
// gives -1, 10 gives 1, 20 gives 2, and 30 or more gives 3, the edge count, which is no bin.
// Callers must reject both outer results before indexing m_values.
int CPhotonComputer::CBinnedData::findBin(double energy) {
    const int edges = static_cast<int>(m_edges.size());
    if (edges == 0 || energy < m_edges[0]) {
        return -1;
    }
    for (int k = 1; k < edges; ++k) {
        if (m_edges[k - 1] <= energy && energy < m_edges[k]) {
            return k;
        }
    }
    return edges;
}

// Both ends of the window count: energy 100 with width 0.5 takes lines from 99.5 to 100.5. A
// negative width matches nothing.
bool CPhotonComputer::CLineSelectionCmp::operator()(const CGammaEntryPrivate& line) const {
    return std::fabs(m_energy - line.m_energy) <= m_width;
}

bool CPhotonComputer::CLineSelectionCmp::operator()(
    const std::pair<const double, CGammaEntryPrivate>& line) const {
    return (*this)(line.second);
}

void CPhotonComputer::setBinning(EBinSubject subject, const std::vector<double>& edges) {
    CBinnedData& binning = (subject == BREM) ? m_bremSpectrum : m_binnedGammas;
    // The running sums and guides still describe the old edges; clearing the flag makes the next
    // computeGammas rebuild them.
    m_guidesCurrent = false;
    binning.m_defined = 1;
    binning.m_edges = edges;
    // One value per edge, with value k for the bin that ends at edge k; value 0 has no bin and
    // stays 0 for the lines.
    binning.m_values.assign(edges.size(), 0.0);
    // The prompt fission photons and the continuous gamma spectra ride on the bremsstrahlung
    // binning.
    if (subject == BREM) {
        // Folds are looked up by the emitter's electrons alone, not by edges, so those made for
        // the old binning would be found again and misapplied.
        m_folds.clear();
        m_promptSpectrum.m_defined = 1;
        m_promptSpectrum.m_edges = edges;
        m_promptSpectrum.m_values.assign(edges.size(), 0.0);
        m_continuumSpectrum.m_defined = 1;
        m_continuumSpectrum.m_edges = edges;
        m_continuumSpectrum.m_values.assign(edges.size(), 0.0);
    }
}

void CPhotonComputer::setBinning(EBinSubject subject, const double* edges, int count) {
    // A count of zero or less gives an empty binning, and the pointer is not read.
    setBinning(subject,
               count > 0 ? std::vector<double>(edges, edges + count) : std::vector<double>());
}

void CPhotonComputer::selectGammas(const std::vector<double>& energies, double width) {
    selectGammas(energies.begin(), energies.end(), width);
}

void CPhotonComputer::selectGammas(const double* energies, int count, double width) {
    selectGammas(energies, energies + (count > 0 ? count : 0), width);
}

// Binning only the lines that stay unselected gives the same bins as adding every line and
// subtracting the selected ones, without the rounding residue that subtraction leaves: a bin
// whose lines are all selected holds exactly 0, never a tiny negative intensity.
void CPhotonComputer::binUnselectedLines(const LineSet& chosen, CBinnedData& binned) const {
    const int edges = static_cast<int>(binned.m_edges.size());
    for (const CGammaEntryPrivate& line : m_lines) {
        // Membership goes by the line's address in m_lines, so the chosen set must come from this
        // same table.
        if (chosen.count(&line) != 0) {
            continue;
        }
        const int k = binned.findBin(line.m_energy);
        if (k >= 0 && k < edges) {
            binned.m_values[static_cast<std::size_t>(k)] += line.m_intensity;
        }
    }
}

void CPhotonComputer::selectedLines(const std::vector<double>& energies, double width,
                                    std::vector<const CGammaEntryPrivate*>& selected,
                                    CBinnedData& binned) const {
    // As a set, it takes a line that lies near two of the energies only once.
    LineSet chosen;
    for (const double energy : energies) {
        collectLinesNear(energy, width, chosen);
    }
    // Copied for its edges; the values are then cleared and filled for this choice, while the
    // computer's own selection and bins stay as they are.
    binned = m_binnedGammas;
    binned.m_values.assign(binned.m_edges.size(), 0.0);
    binUnselectedLines(chosen, binned);
    ComputeBinnedCumulative(binned);
    selected.assign(chosen.begin(), chosen.end());
    std::stable_sort(selected.begin(), selected.end(), &CGammaEntryPrivate::EnergyCompare);
}

// Adds to what is already chosen, so calls for several energies build up one selection. Each call
// scans the whole table.
void CPhotonComputer::collectLinesNear(double energy, double width, LineSet& chosen) const {
    const CLineSelectionCmp isNear(energy, width);
    for (const CGammaEntryPrivate& line : m_lines) {
        if (isNear(line)) {
            chosen.insert(&line);
        }
    }
}

// The selection points into m_lines and lasts only as long as that table; forgetGammas clears
// both. The binned gammas must hold their new values before this call, because it ends by summing
// them.
void CPhotonComputer::takeSelection(const LineSet& chosen) {
    m_selectedGammas.assign(chosen.begin(), chosen.end());
    std::stable_sort(m_selectedGammas.begin(), m_selectedGammas.end(),
                     &CGammaEntryPrivate::EnergyCompare);
    computeCumulatives();
}

// The sampling guides are rebuilt with the lists they index, so they never go stale.
void CPhotonComputer::computeCumulatives() {
    // Sums and energies follow the current order of m_gammaList, so entry i of the guide is energy
    // i. Intensities 2, 0, 3 give 0, 2, 2, 5: a lookup of 2 finds entry 2, and the line without
    // intensity is never drawn.
    m_lineCumulative.assign(1, 0.0);
    m_lineCumulative.reserve(m_gammaList.size() + 1);
    m_lineEnergies.clear();
    m_lineEnergies.reserve(m_gammaList.size());
    for (const CGammaEntryPrivate* line : m_gammaList) {
        m_lineCumulative.push_back(m_lineCumulative.back() + line->m_intensity);
        m_lineEnergies.push_back(line->m_energy);
    }
    m_lineIntensity = m_lineCumulative.back();
    m_lineGuide.build(m_lineCumulative);

    // Each spectrum is summed before its guide is built, since the guide copies the list it is
    // given.
    ComputeBinnedCumulative(m_bremSpectrum);
    m_bremGuide.build(m_bremSpectrum.m_cumulative);
    ComputeBinnedCumulative(m_promptSpectrum);
    m_promptGuide.build(m_promptSpectrum.m_cumulative);
    ComputeBinnedCumulative(m_continuumSpectrum);
    m_continuumGuide.build(m_continuumSpectrum.m_cumulative);
    ComputeBinnedCumulative(m_binnedGammas);
    // Set last, once the lists and guides agree; computeGammas then skips this work until an
    // order, a binning or the content changes.
    m_guidesCurrent = true;
}

}  // namespace ostrel

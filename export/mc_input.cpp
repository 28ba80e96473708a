// MCInput and SDeckChoices: what both Monte Carlo decks hold, gathered from a computed result.
#include "mc_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deck_format.h"

namespace ostrel {

namespace {

// Energies that always get an unscattered-tally window, keV, as the decks have always placed
// them: one for annihilation radiation and one for the 2614 keV line of Tl-208 that dominates
// the thorium series. Both lie a little off the physical energies (510.999 keV, the electron
// rest energy of CODATA 2018, and 2614.511 keV in ENDF/B-VIII.1), and their +-1 ppm windows do
// not reach those; a discrete line at either energy still gets its own window.
constexpr double kAnnihilationEnergy = 511.008;
constexpr double kThalliumEnergy = 2614.35;

// Half-width of an unscattered-tally window: one part per million of the line energy.
constexpr double kWindowLow = 0.999999;
constexpr double kWindowHigh = 1.000001;

using Iterator = CPhotonComputer::CPhotonIterator;

// The lines of the window in ascending energy, whatever order the engine keeps its table in
// (its energies are unique, so the order is the table's order by energy).
void appendWindowLines(Iterator line, const Iterator& end, const SDeckChoices& choices,
                       MCInput& mcInput) {
    std::vector<std::pair<double, double>> lines;
    for (; line != end; ++line) {
        const double energy = line->getEnergy();
        // A line of intensity 0 is no source; it would only lengthen SI1/SP1 and the tally.
        if (energy < choices.m_windowMin || energy > choices.m_windowMax ||
            line->getIntensity() == 0.0) {
            continue;
        }
        lines.emplace_back(energy, line->getIntensity());
    }
    const auto byEnergy = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(lines.begin(), lines.end(), byEnergy)) {
        std::sort(lines.begin(), lines.end(), byEnergy);
    }
    for (const auto& [energy, intensity] : lines) {
        mcInput.m_lineEnergies.push_back(energy);
        mcInput.m_lineIntensities.push_back(intensity);
    }
}

// Lines kept discrete are subtracted from the bins they were first added to, which can leave
// a rounding residue below zero in a bin that held only such lines (-5.7e-14 next to lines
// of 270 photons/s/g). A source probability cannot be negative, and transport codes refuse
// one, so such residues count as empty bins.
void copyBinned(const CPhotonComputer::CBinnedData& binned, std::vector<double>& edges,
                std::vector<double>& intensities) {
    std::vector<double> values = binned.m_values;
    std::replace_if(
        values.begin(), values.end(), [](double value) { return value < 0.0; }, 0.0);
    CopyValues(intensities, values);
    CopyValues(edges, binned.m_edges, intensities.size());
}

// The bremsstrahlung (when wanted) plus the prompt fission photons and the continuous gamma
// spectra on the same binning.
CPhotonComputer::CBinnedData continuumOf(const CPhotonComputer& photons, bool brem) {
    CPhotonComputer::CBinnedData continuum = photons.getBrem();
    if (!brem) {
        std::fill(continuum.m_values.begin(), continuum.m_values.end(), 0.0);
    }
    for (const CPhotonComputer::CBinnedData* shared :
         {&photons.getPromptFission(), &photons.getGammaContinuum()}) {
        const std::vector<double>& values = shared->m_values;
        for (std::size_t k = 0; k < values.size() && k < continuum.m_values.size(); ++k) {
            continuum.m_values[k] += values[k];
        }
    }
    return continuum;
}

// Whether two boundaries (keV) print as the same card value, seven significant digits (the
// decks write them in MeV, which only moves the point): windows that close would give equal
// tally boundaries, which a transport code refuses, so they are merged.
bool printsEqual(double a, double b) {
    char first[32];
    char second[32];
    std::snprintf(first, sizeof first, "%.6E", a);
    std::snprintf(second, sizeof second, "%.6E", b);
    return std::strcmp(first, second) == 0;
}

void appendIfMissing(std::vector<double>& energies, double energy) {
    if (std::find(energies.begin(), energies.end(), energy) == energies.end()) {
        energies.push_back(energy);
    }
}

// Appends one window [low, high] to the tally. A window that reaches below the first
// boundary or above the window's end loses that side, so every boundary lies strictly
// above the one before it and below the end.
void appendWindow(std::vector<double>& tally, double low, double high, double end) {
    if (low > tally.back()) {
        tally.push_back(low);
    }
    if (high < end && high > tally.back()) {
        tally.push_back(high);
    }
}

// The record from the discrete lines, the binned lines and the photon engine's continua.
void fillRecord(Iterator firstLine, const Iterator& endLine,
                const CPhotonComputer::CBinnedData& binnedLines, const CPhotonComputer& photons,
                double reportTotal, const SDeckChoices& choices, MCInput& mcInput) {
    const bool brem = choices.m_brem.value_or(photons.sampleBrem());
    appendWindowLines(firstLine, endLine, choices, mcInput);

    copyBinned(binnedLines, mcInput.m_binEdges, mcInput.m_binIntensities);
    // The continuum section: the bremsstrahlung (only with m_brem), the prompt fission photons
    // and the continuous gamma spectra, which share its binning, bin by bin.
    const CPhotonComputer::CBinnedData continuum = continuumOf(photons, brem);
    copyBinned(continuum, mcInput.m_bremEdges, mcInput.m_bremIntensities);

    mcInput.m_lineTotal = SumArray(mcInput.m_lineIntensities);
    mcInput.m_binTotal = SumArray(mcInput.m_binIntensities);
    mcInput.m_promptTotal = SumArray(photons.getPromptFission().m_values);
    mcInput.m_promptAll = photons.getPromptFissionIntensity();
    mcInput.m_gammaContinuumTotal = SumArray(photons.getGammaContinuum().m_values);
    mcInput.m_gammaContinuumAll = photons.getGammaContinuumIntensity();
    mcInput.m_bremTotal = brem ? SumArray(photons.getBrem().m_values) : 0.0;
    if (mcInput.m_promptTotal == 0.0 && mcInput.m_gammaContinuumTotal == 0.0) {
        mcInput.m_bremTotal = SumArray(mcInput.m_bremIntensities);
    }
    mcInput.m_grandTotal = mcInput.m_lineTotal + mcInput.m_binTotal + mcInput.m_bremTotal +
                           mcInput.m_promptTotal + mcInput.m_gammaContinuumTotal;
    mcInput.m_reportTotal = reportTotal;
    mcInput.m_windowMin = choices.m_windowMin;
    mcInput.m_windowMax = choices.m_windowMax;

    FillTallyBins(mcInput, choices);
}

}  // namespace

std::pair<double, double> DefaultDeckWindow(double linesLow, double linesHigh) {
    if (linesHigh != 0.0) {
        return {linesLow, linesHigh};
    }
    return {kDefaultDeckWindowMin, kDefaultDeckWindowMax};
}

SDeckChoices WithBinningWindow(SDeckChoices choices, const std::vector<double>& gammaEdges) {
    if (choices.m_lines != EDeckLines::kAllDiscrete && !gammaEdges.empty()) {
        choices.m_windowMin = gammaEdges.front();
        choices.m_windowMax = gammaEdges.back();
    }
    return choices;
}

SLineSelection DeckLineSelection(const CResult& result, const SDeckChoices& choices) {
    switch (choices.m_lines) {
        case EDeckLines::kAllDiscrete:
            return SLineSelection{{}, result.photons().getBinnedGammas()};
        case EDeckLines::kAllBinned:
            return result.selectLines({}, kDeckSelectionWidth);
        case EDeckLines::kSelectedDiscrete:
            break;
    }
    return result.selectLines(choices.m_discreteEnergies, kDeckSelectionWidth);
}

void FillMCInput(const CResult& result, const SLineSelection& selection,
                 const SDeckChoices& choices, MCInput& mcInput) {
    const CLineList discrete = choices.m_lines == EDeckLines::kAllDiscrete
                                   ? result.linesByEnergy()
                                   : CLineList(selection.m_discrete, result.decay());
    const bool anyDiscrete = choices.m_lines != EDeckLines::kAllBinned;
    fillRecord(discrete.begin(), anyDiscrete ? discrete.end() : discrete.begin(),
               selection.m_binned, result.photons(), result.totalIntensity(), choices, mcInput);
}

void FillMCInput(const CResult& result, const SDeckChoices& choices, MCInput& mcInput) {
    FillMCInput(result, DeckLineSelection(result, choices), choices, mcInput);
}

void FillMCInput(const COstrel& source, const SDeckChoices& choices, MCInput& mcInput) {
    const CPhotonComputer& photons = source.getPhotonComputer();
    Iterator first = photons.beginGammas();
    Iterator end = photons.endGammas();
    if (choices.m_lines == EDeckLines::kAllBinned) {
        end = first;
    } else if (choices.m_lines == EDeckLines::kSelectedDiscrete) {
        first = photons.beginSelectedGammas();
        end = photons.endSelectedGammas();
    }
    fillRecord(first, end, photons.getBinnedGammas(), photons, photons.getTotalIntensity(), choices,
               mcInput);
}

std::size_t SourceCount(const MCInput& mcInput, const SDeckSource& source) {
    const std::vector<double>& energies = mcInput.*source.energies;
    return source.binned ? BinCount(energies) : energies.size();
}

double SourceTotal(const MCInput& mcInput, const SDeckSource& source) {
    double total = mcInput.*source.total;
    for (double MCInput::*carried : source.alsoCarried) {
        total += carried != nullptr ? mcInput.*carried : 0.0;
    }
    return total;
}

std::string DeckShareNote(const MCInput& mc) {
    if (!(mc.m_reportTotal > 0.0) || mc.m_grandTotal >= kDeckShareNoted * mc.m_reportTotal) {
        return {};
    }
    std::ostringstream note;
    note << "Decks carry " << 100.0 * mc.m_grandTotal / mc.m_reportTotal
         << "% of the emission; the window " << mc.m_windowMin << "-" << mc.m_windowMax << " keV";
    // The prompt fission photons and continuous gamma spectra beyond the continuum's bins are
    // not in the decks either.
    std::vector<std::string> held;
    const std::pair<std::pair<double, double>, const char*> continua[] = {
        {{mc.m_promptTotal, mc.m_promptAll}, "the prompt fission photons"},
        {{mc.m_gammaContinuumTotal, mc.m_gammaContinuumAll}, "the continuous gamma spectra"}};
    for (const auto& [amounts, name] : continua) {
        if (amounts.second > amounts.first) {
            std::ostringstream share;
            share << 100.0 * amounts.first / amounts.second << "% of " << name;
            held.push_back(share.str());
        }
    }
    if (held.empty()) {
        note << " cuts the rest.";
        return note.str();
    }
    note << " and the continuum bins, which hold " << held.front();
    if (held.size() > 1) {
        note << " and " << held.back();
    }
    note << ", cut the rest.";
    return note.str();
}

// Windows of lines closer than about two parts per million overlap; they are merged into one
// window, since a transport code refuses tally boundaries that do not strictly ascend.
void FillTallyBins(MCInput& mcInput, const SDeckChoices& choices) {
    std::vector<double> energies = mcInput.m_lineEnergies;
    appendIfMissing(energies, kAnnihilationEnergy);
    appendIfMissing(energies, kThalliumEnergy);
    std::sort(energies.begin(), energies.end());

    std::vector<double>& tally = mcInput.m_unscatteredTally;
    tally.assign(1, choices.m_windowMin);
    bool open = false;
    double low = 0.0;
    double high = 0.0;
    for (const double energy : energies) {
        if (!(choices.m_windowMin < energy && energy < choices.m_windowMax)) {
            continue;
        }
        const double nextLow = energy * kWindowLow;
        const double nextHigh = energy * kWindowHigh;
        if (open && (nextLow <= high || printsEqual(nextLow, high))) {
            high = std::max(high, nextHigh);
            continue;
        }
        if (open) {
            appendWindow(tally, low, high, choices.m_windowMax);
        }
        low = nextLow;
        high = nextHigh;
        open = true;
    }
    if (open) {
        appendWindow(tally, low, high, choices.m_windowMax);
    }
    tally.push_back(choices.m_windowMax);

    mcInput.m_scatteredTally = choices.m_tallyEdges;
}

void CopyValues(std::vector<double>& destination, const std::vector<double>& source) {
    const auto lastNonZero =
        std::find_if(source.rbegin(), source.rend(), [](double value) { return value != 0.0; });
    destination.assign(source.begin(), lastNonZero.base());
}

void CopyValues(std::vector<double>& destination, const std::vector<double>& source,
                std::size_t count) {
    const std::size_t copied = std::min(count, source.size());
    destination.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(copied));
}

double SumArray(std::vector<double> values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

}  // namespace ostrel

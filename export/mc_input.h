// MCInput and SDeckChoices: what both Monte Carlo decks hold, gathered from a computed result.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facade/ostrel.h"
#include "facade/result.h"

namespace ostrel {

// How the gamma lines enter the decks: each discrete inside the window, only the selected
// lines discrete (the others binned), or every line binned.
enum class EDeckLines { kAllDiscrete, kSelectedDiscrete, kAllBinned };

// Window of the discrete source and unscattered tally when the problem gives no line range:
// the span of the gamma lines that matter for shielding and detectors, keV.
constexpr double kDefaultDeckWindowMin = 90.0;
constexpr double kDefaultDeckWindowMax = 3300.0;

// Lines within this distance of an energy asked to stay discrete are selected, keV.
constexpr double kDeckSelectionWidth = 0.1;

// What the decks take beyond the computed result: the binnings themselves are the problem's
// (SProblem::m_bremEdges for the continuum, m_gammaEdges for the binned lines).
struct SDeckChoices {
    EDeckLines m_lines = EDeckLines::kAllDiscrete;
    // The energies of the lines kept discrete (kSelectedDiscrete), keV: a line list.
    std::vector<double> m_discreteEnergies;
    // Whether the continuum section carries the bremsstrahlung; empty: the problem's own
    // switch (CPhotonComputer::sampleBrem).
    std::optional<bool> m_brem;
    double m_windowMin = kDefaultDeckWindowMin;  // keV
    double m_windowMax = kDefaultDeckWindowMax;
    std::vector<double> m_tallyEdges;  // the scattered tally's bin edges, keV
};

// DeckChoices: this type's name before it took its prefix, kept for callers' code.
using DeckChoices = SDeckChoices;

// The window of a deck that names none: the problem's line range when it has one (a high end
// above 0, CPhotonComputer::getLinesRange), else kDefaultDeckWindowMin to kDefaultDeckWindowMax.
std::pair<double, double> DefaultDeckWindow(double linesLow, double linesHigh);

// With binned lines the window is the range of the gamma binning (when it has edges: the
// problem's m_gammaEdges), as the binned source covers it; all-discrete choices keep their own.
SDeckChoices WithBinningWindow(SDeckChoices choices, const std::vector<double>& gammaEdges);

// Energies in keV, intensities in photons per second per gram of the input material. Each
// binned source has one intensity per edge: entry 0 (below the first edge) is 0 and entry
// i >= 1 holds the bin from edge i-1 to edge i; trailing empty bins are dropped.
struct MCInput {
    std::vector<double> m_lineEnergies;
    std::vector<double> m_lineIntensities;
    std::vector<double> m_binEdges;
    std::vector<double> m_binIntensities;
    std::vector<double> m_bremEdges;
    std::vector<double> m_bremIntensities;
    std::vector<double> m_unscatteredTally;  // strictly ascending boundaries
    std::vector<double> m_scatteredTally;
    double m_lineTotal = 0.0;
    double m_binTotal = 0.0;
    double m_bremTotal = 0.0;
    // The prompt fission photons binned into the continuum section with the bremsstrahlung
    // (m_bremIntensities holds both, and the continuous gamma spectra); 0 without fission.
    double m_promptTotal = 0.0;
    double m_promptAll = 0.0;  // the whole model above its cut, binned or not
    // The continuous gamma spectra binned into the same continuum section (0 without them).
    double m_gammaContinuumTotal = 0.0;
    double m_gammaContinuumAll = 0.0;  // the whole spectra, binned or not
    double m_grandTotal = 0.0;
    // The run report's total intensity (every line and the bremsstrahlung of the run) and the
    // energy window of the discrete source, keV: what the decks leave out is measured by them.
    double m_reportTotal = 0.0;
    double m_windowMin = 0.0;
    double m_windowMax = 0.0;
};

// The three source sections of both decks, in the order they are written (discrete lines,
// binned lines, the continuum): what each carries of the record. The writers add their bytes.
struct SDeckSource {
    std::vector<double> MCInput::*energies;  // line energies, or bin edges
    bool binned;                             // energies are the edges of bins
    std::vector<double> MCInput::*intensities;
    double MCInput::*total;
    // Also carried by the section: the prompt fission photons and the continuous gamma
    // spectra share the continuum's bins.
    std::array<double MCInput::*, 2> alsoCarried;
};
inline constexpr std::array<SDeckSource, 3> kDeckSources = {{
    {&MCInput::m_lineEnergies,
     false,
     &MCInput::m_lineIntensities,
     &MCInput::m_lineTotal,
     {nullptr, nullptr}},
    {&MCInput::m_binEdges,
     true,
     &MCInput::m_binIntensities,
     &MCInput::m_binTotal,
     {nullptr, nullptr}},
    {&MCInput::m_bremEdges,
     true,
     &MCInput::m_bremIntensities,
     &MCInput::m_bremTotal,
     {&MCInput::m_promptTotal, &MCInput::m_gammaContinuumTotal}},
}};

// The number of lines or bins of a section, and the intensity it carries.
std::size_t SourceCount(const MCInput& mcInput, const SDeckSource& source);
double SourceTotal(const MCInput& mcInput, const SDeckSource& source);

// Sources carrying less than this share of the report's total intensity are pointed out.
constexpr double kDeckShareNoted = 0.99;

// When the decks carry less than kDeckShareNoted of m_reportTotal, one line (without prefix or
// line end) giving the share they carry and the window that cuts the rest; else empty.
std::string DeckShareNote(const MCInput& mcInput);

// The deck's division of the result's lines: every line discrete (no line selected, the
// result's gamma binning with nothing in it), or the lines within kDeckSelectionWidth of
// m_discreteEnergies (none for kAllBinned) kept discrete and the others binned on the problem's
// gamma edges. The result is left as it is.
SLineSelection DeckLineSelection(const CResult& result, const SDeckChoices& choices);

// Fills the record from the result and the deck's line selection: the discrete lines of
// m_lines inside the window, in ascending energy (lines of intensity 0, such as those of
// daughters not yet grown in at age 0, are left out), the binned lines, the continuum (the
// bremsstrahlung only when m_brem says so, the prompt fission photons and the continuous gamma
// spectra), the totals, the report's total and the tallies.
void FillMCInput(const CResult& result, const SLineSelection& selection,
                 const SDeckChoices& choices, MCInput& mcInput);
// The same with the selection of the choices (DeckLineSelection).
void FillMCInput(const CResult& result, const SDeckChoices& choices, MCInput& mcInput);
// The same from a facade whose lines CPhotonComputer::selectGammas has divided.
void FillMCInput(const COstrel& source, const SDeckChoices& choices, MCInput& mcInput);

// The unscattered tally gives each discrete line inside the window, 511.008 keV and
// 2614.35 keV a window of +-1 part per million, merging windows that touch so that the
// boundaries strictly ascend; the scattered tally takes m_tallyEdges.
void FillTallyBins(MCInput& mcInput, const SDeckChoices& choices);

// The source without its trailing zero entries.
void CopyValues(std::vector<double>& destination, const std::vector<double>& source);
// The first `count` entries of the source (all of them when it has fewer).
void CopyValues(std::vector<double>& destination, const std::vector<double>& source,
                std::size_t count);

// The sum of the entries, 0 for none.
double SumArray(std::vector<double> values);

}  // namespace ostrel

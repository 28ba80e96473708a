// MCInput: the content of both Monte Carlo decks, gathered from the photon engine.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "options.h"

namespace ostrel {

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
    std::string m_comment;  // the run report, with the comment prefix of the file it heads
    double m_lineTotal = 0.0;
    double m_binTotal = 0.0;
    double m_bremTotal = 0.0;
    // The prompt fission photons binned into the continuum section with the bremsstrahlung
    // (m_bremIntensities holds both); 0 without fission.
    double m_promptTotal = 0.0;
    double m_promptAll = 0.0;  // the whole model above its cut, binned or not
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
    // Also carried by the section: the prompt fission photons share the continuum's bins.
    double MCInput::*alsoCarried;
};
inline constexpr std::array<SDeckSource, 3> kDeckSources = {{
    {&MCInput::m_lineEnergies, false, &MCInput::m_lineIntensities, &MCInput::m_lineTotal, nullptr},
    {&MCInput::m_binEdges, true, &MCInput::m_binIntensities, &MCInput::m_binTotal, nullptr},
    {&MCInput::m_bremEdges, true, &MCInput::m_bremIntensities, &MCInput::m_bremTotal,
     &MCInput::m_promptTotal},
}};

// The number of lines or bins of a section, and the intensity it carries.
std::size_t SourceCount(const MCInput& mcInput, const SDeckSource& source);
double SourceTotal(const MCInput& mcInput, const SDeckSource& source);

// Sources carrying less than this share of the report's total intensity are pointed out.
constexpr double kDeckShareNoted = 0.99;

// When the decks carry less than kDeckShareNoted of m_reportTotal, one line (without prefix or
// line end) giving the share they carry and the window that cuts the rest; else empty.
std::string DeckShareNote(const MCInput& mcInput);

// Fills the record from the result and the deck's line selection (DeckLineSelection):
// the discrete lines of m_lineMode inside [m_eMin, m_eMax] (lines of intensity 0, such as
// those of daughters not yet grown in at age 0, are left out), the binned lines, the
// continuum (the bremsstrahlung only with m_brem, and the prompt fission photons), the totals,
// the report's total and the tallies.
void FillMCInput(const Result& result, const LineSelection& selection, const Options& options,
                 MCInput& mcInput);
// The same from a facade whose lines the line selection has divided (ApplyLineSelection).
void FillMCInput(const COstrel& source, const Options& options, MCInput& mcInput);

// The unscattered tally gives each discrete line inside the window, 511.008 keV and
// 2614.35 keV a window of +-1 part per million, merging windows that touch so that the
// boundaries strictly ascend; the scattered tally takes the edges of m_tallyBins.
void FillTallyBins(MCInput& mcInput, const Options& options);

// The source without its trailing zero entries.
void CopyValues(std::vector<double>& destination, const std::vector<double>& source);
// The first `count` entries of the source (all of them when it has fewer).
void CopyValues(std::vector<double>& destination, const std::vector<double>& source,
                std::size_t count);

// The sum of the entries, 0 for none.
double SumArray(std::vector<double> values);

}  // namespace ostrel

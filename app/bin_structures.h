// Bin structures of the Monte Carlo decks and their hand-over to the photon engine.
#pragma once

#include <vector>

#include "facade/ostrel.h"
#include "options.h"
#include "photon/photon_computer.h"

namespace ostrel {

// Largest number of bins a generated structure may have.
constexpr int kMaxGeneratedBins = 1000000;

// N+1 equally spaced edges from min to max (the last exactly max). Throws ProgramExit{-1},
// with a message on the error stream, unless 1 <= N <= kMaxGeneratedBins and min < max.
void EqualBins(std::vector<double>& edges, int nBins, double min, double max);

// m_nBins bins from m_min whose widths follow a detector resolution dE ~ s sqrt(E) + p
// (s = m_slope, p = m_pedestal), scaled so the last edge ends within 0.01 keV of m_max.
// Throws ProgramExit{-1}, with a message on the error stream, for a count outside
// 1 ... kMaxGeneratedBins, a range without min < max, or a resolution that gives no positive
// bin width at m_min.
void ProportionalBins(std::vector<double>& edges, const Options::SubOptions& subOptions);

// The built-in structures: KOVA (65 bins, NaI), MORSE (35 bins) and GADRAS (1000 bins, HPGe).
const std::vector<double>& KovaBinEdges();
const std::vector<double>& MorseBinEdges();
// Edge i = 0.1 i^1.5 keV for i = 1 ... 1001; built once and shared by the whole process.
const std::vector<double>& GadrasBinEdges();

// The edges of a binning choice (kinds 1 to 7); empty for kind 0 (no binning).
std::vector<double> MakeBinEdges(const Options::SubOptions& subOptions);

// Sets the edges of the choice as the photon engine's binning of `subject`; kind 0 sets none.
void ApplyBinning(COstrel& source, const Options::SubOptions& subOptions,
                  CPhotonComputer::EBinSubject subject);

// Divides the computed lines into discrete and binned ones by m_lineMode: 0 leaves every line
// discrete, 10 bins all, 1 and 2 keep the lines of m_lineFile (default or user file)
// discrete, within 0.1 keV.
void ApplyLineSelection(COstrel& source, const Options& options);

// The energies of the line list of m_lineMode (the default list or the user's m_lineFile,
// ReadLineList); none for the modes without one.
std::vector<double> DiscreteLineEnergies(const Options& options);

}  // namespace ostrel

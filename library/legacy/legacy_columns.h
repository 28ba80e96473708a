// Columns of the fixed-column data files, shared by the loader and the converter.
#pragma once

#include <cstddef>

namespace ostrel::legacy_columns {

// Columns are counted from 0. A number is read like atof from its column, which skips leading
// blanks: a writer keeps the column before a number blank (or starts the number one column in)
// so that the number before it ends there.

// Decay data file (.GAM), gamma section.
constexpr std::size_t kName = 19;           // name line: the nuclide's name
constexpr std::size_t kAtomicMass = 54;     // name line: atomic mass, u
constexpr std::size_t kLineCount = 16;      // number of gamma lines
constexpr std::size_t kIntensityFlag = 24;  // '%' (per 100 decays), 'R' or 'r'
constexpr std::size_t kCommonError = 30;    // common relative uncertainty, %
// Optional mean energy line, the fourth line of the file: a label from column 0, then the mean
// energies per decay (eV) of light particles, electromagnetic radiation and heavy particles.
constexpr char kMeanEnergyLabel[] = "Mean energies (eV):";
constexpr std::size_t kMeanEnergyLP = 22;
constexpr std::size_t kMeanEnergyEM = 40;
constexpr std::size_t kMeanEnergyHP = 58;
// One gamma line.
constexpr std::size_t kEnergy = 5;        // keV
constexpr std::size_t kIntensity = 17;    // photons per 100 decays
constexpr std::size_t kUncertainty = 28;  // same unit
constexpr std::size_t kTag = 41;          // where the line comes from, optional
// The tags of the spectrum a line comes from: the evaluation's gamma spectrum (STYP 0) and its
// X-ray spectrum (STYP 9), which holds the annihilation radiation too.
constexpr char kGammaTag[] = "gamma";
constexpr char kXrayTag[] = "xray";
// The widest tag the loader keeps: a longer word is cut to it.
constexpr std::size_t kTagWidth = 5;
static_assert(sizeof kGammaTag - 1 <= kTagWidth && sizeof kXrayTag - 1 <= kTagWidth,
              "a line tag is wider than the loader keeps");

// Decay data file, chain section.
constexpr std::size_t kChainCount = 26;
constexpr std::size_t kMemberCount = 15;
// One chain member.
constexpr std::size_t kMemberName = 5;
constexpr std::size_t kGammaFile = 15;
constexpr std::size_t kBremFile = 28;
constexpr std::size_t kHalflife = 40;   // s
constexpr std::size_t kAuxValue1 = 54;  // the converter writes the evaluation's RTYP
constexpr std::size_t kType = 61;       // decay type letter
constexpr std::size_t kBranch = 67;     // branch fraction
constexpr std::size_t kAuxValue2 = 78;
constexpr std::size_t kInclude = 86;  // 'Y' or 'y' to include

// Optional continuous gamma spectrum, at the end of a nuclide's own decay data file after its
// chains: a label line with the number of bins, a line about the spectrum, a heading, the bin
// boundaries (keV, one more than bins), a heading, and the photons per decay of the nuclide in
// each bin; numbers six to a line, each in a field of 13 columns.
constexpr char kContinuumLabel[] = "Continuous gamma spectrum, bins:";
constexpr std::size_t kContinuumBinCount = 34;
constexpr int kContinuumNumbersPerLine = 6;
constexpr std::size_t kContinuumFieldWidth = 13;

// Bremsstrahlung file (.BRM): numbers seven to a line, each in a field of 11 columns.
constexpr int kBremNumbersPerLine = 7;
constexpr std::size_t kBremFieldWidth = 11;

// Spontaneous fission file (.SFY): header lines of a label and a value, then one row per
// fission product.
constexpr std::size_t kFissionValue = 22;   // header lines: nuclide, nu-bar, product count
constexpr std::size_t kFissionProduct = 5;  // product row: the product's name
constexpr std::size_t kFissionYield = 15;   // product row: independent yield per fission

}  // namespace ostrel::legacy_columns

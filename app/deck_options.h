// AskMonteCarloOptions: the dialogue that chooses the Monte Carlo decks and their binnings.
#pragma once

#include <ostream>

#include "options.h"

namespace ostrel {

// Default bin-structure and line-list files of the distribution (searched in its lib/).
extern const char* const kDefaultGammaBinFile;  // "dfltbins.dat"
extern const char* const kDefaultBremBinFile;   // "dfltbrem.dat"
extern const char* const kDefaultTallyBinFile;  // "dflttaly.dat"
extern const char* const kDefaultLineFile;      // "dfltlins.dat"

// Asks whether decks are wanted (a configuration file that ends before the question wants
// none) and, if so, the bremsstrahlung binning (only when the problem
// has bremsstrahlung), how gamma lines enter the deck and the scattered-tally binning. Reads
// m_input, m_interactive, m_brem, m_linesMin and m_linesMax; fills m_makeDecks, m_lineMode,
// m_lineFile, m_eMin, m_eMax and the three binning sub-options; writes every answer to record.
void AskMonteCarloOptions(Options& options, std::ostream& record);

}  // namespace ostrel

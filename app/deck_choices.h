// DeckChoicesOf: the deck choices of the program's dialogue, as the deck writers take them.
#pragma once

#include "facade/ostrel.h"
#include "mc_input.h"
#include "options.h"

namespace ostrel {

// The line mode with the energies of its line list (read from m_lineFile), the bremsstrahlung
// switch, the window and the scattered-tally edges (m_tallyBins) of the options.
SDeckChoices DeckChoicesOf(const Options& options);

// FillMCInput and FillTallyBins with the choices of the options.
void FillMCInput(const COstrel& source, const Options& options, MCInput& mcInput);
void FillTallyBins(MCInput& mcInput, const Options& options);

}  // namespace ostrel

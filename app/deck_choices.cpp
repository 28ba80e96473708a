// DeckChoicesOf: the deck choices of the program's dialogue, as the deck writers take them.
#include "deck_choices.h"

#include "bin_structures.h"

namespace ostrel {

namespace {

// Translates the dialogue's options into the choices the deck writers take, then forwards them to
// the writers' own overloads. The default list and the user's list both end as kSelectedDiscrete,
// because by then they differ only in the energies read.
EDeckLines deckLinesOf(int lineMode) {
    switch (lineMode) {
        case kAllDiscrete:
            return EDeckLines::kAllDiscrete;
        case kAllBinned:
            return EDeckLines::kAllBinned;
        default:
            return EDeckLines::kSelectedDiscrete;
    }
}

}  // namespace

SDeckChoices DeckChoicesOf(const Options& options) {
    SDeckChoices choices;
    choices.m_lines = deckLinesOf(options.m_lineMode);
    choices.m_discreteEnergies = DiscreteLineEnergies(options);
    choices.m_brem = options.m_brem;
    choices.m_windowMin = options.m_eMin;
    choices.m_windowMax = options.m_eMax;
    choices.m_tallyEdges = MakeBinEdges(options.m_tallyBins);
    return choices;
}

void FillMCInput(const COstrel& source, const Options& options, MCInput& mcInput) {
    FillMCInput(source, DeckChoicesOf(options), mcInput);
}

// The SDeckChoices argument selects the other overload, so this does not call itself. The choices
// are built anew from the options on each call.
void FillTallyBins(MCInput& mcInput, const Options& options) {
    FillTallyBins(mcInput, DeckChoicesOf(options));
}

}  // namespace ostrel

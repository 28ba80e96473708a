// AskMonteCarloOptions: the dialogue that chooses the Monte Carlo decks and their binnings.
#include "deck_options.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "mc_input.h"
#include "prompts.h"

namespace ostrel {

// Runs the question dialogue that settles whether decks are made, how gamma lines enter them and
// which binnings they use. Each question reads the same input stream, so the order of the
// questions is also the order of answers in a configuration file. The answers go to the record in
// that order, which lets it be replayed as input. Some questions depend on earlier answers or on
// the problem, so moving or adding one changes which existing files still read correctly.
const char* const kDefaultGammaBinFile = "dfltbins.dat";
const char* const kDefaultBremBinFile = "dfltbrem.dat";
const char* const kDefaultTallyBinFile = "dflttaly.dat";
const char* const kDefaultLineFile = "dfltlins.dat";

namespace {

void printLineMenu() {
    std::cout << "\nSelect binning options for gamma lines:\n\n";
    std::cout << "  1) Keep all lines discrete\n";
    std::cout << "  2) Bin all lines\n";
    std::cout << "  3) Keep the default lines\n";
    std::cout << "  4) Read the line list from a file\n";
}

// Asks again while the number is above kChoices. Each try is written to a scratch stream and only
// the last is copied to the record: after 7 and then 2, the record holds just the answer 2.
int askLineChoice(std::istream& in, bool interactive, std::ostream& record) {
    constexpr int kChoices = 4;
    int choice = 0;
    std::ostringstream attempt;
    do {
        // Without this reset the rejected answers would pile up and reach the record too.
        attempt.str("");
        AskInt(in, choice, interactive, "Select (1-4)", attempt);
    } while (choice > kChoices);
    record << attempt.str();
    return choice;
}

// A yes keeps the window already in m_eMin and m_eMax; a no has AskRange replace both. The caller
// must therefore have set the default window first.
void askWindow(Options& options, std::ostream& record) {
    std::istream& in = *options.m_input;
    if (options.m_interactive) {
        std::cout << "\nDo you want to use the default energy range (" << options.m_eMin << " , "
                  << options.m_eMax << ")\n"
                  << "for the gamma line sources and unscattered tally?";
    }
    if (!AskYesNo(in, options.m_interactive, record, true)) {
        AskRange(in, options.m_eMin, options.m_eMax, options.m_interactive, record);
    }
}

}  // namespace

void AskMonteCarloOptions(Options& options, std::ostream& record) {
    std::istream& in = *options.m_input;
    const bool interactive = options.m_interactive;
    // Set before any question, so the three names are in place even when no decks are wanted, and
    // AskBinning receives them preset.
    options.m_gammaBins.m_fileName = kDefaultGammaBinFile;
    options.m_bremBins.m_fileName = kDefaultBremBinFile;
    options.m_tallyBins.m_fileName = kDefaultTallyBinFile;

    const std::pair<double, double> window =
        DefaultDeckWindow(options.m_linesMin, options.m_linesMax);
    options.m_eMin = window.first;
    options.m_eMax = window.second;

    // A configuration file may hold the problem alone: it asks for no decks. The recording
    // gives the answer, so it replays as well on standard input.
    if (!interactive && AtEndOfInput(in)) {
        options.m_makeDecks = false;
        record << "n\n";
        return;
    }
    if (interactive) {
        std::cout << "Do you want to produce Monte Carlo input decks? ";
    }
    options.m_makeDecks = AskYesNo(in, interactive, record, true);
    if (!options.m_makeDecks) {
        return;
    }

    // Without bremsstrahlung the question is skipped altogether, so the input must then hold no
    // answer for it.
    if (options.m_brem) {
        AskBinning(in, "Bremsstrahlung", interactive, options.m_bremBins, record);
    }

    if (interactive) {
        printLineMenu();
    }
    const int choice = askLineChoice(in, interactive, record);
    // Choices 1 and 2 use no line list; clearing the name keeps one from an earlier call from
    // surviving.
    options.m_lineFile.clear();
    switch (choice) {
        case 1:
            options.m_lineMode = kAllDiscrete;
            // Only this choice asks for the window, as it has no gamma binning to go with.
            askWindow(options, record);
            break;
        case 2:
            options.m_lineMode = kAllBinned;
            AskBinning(in, "gammas", interactive, options.m_gammaBins, record);
            break;
        case 3:
            // The discrete lines come from the list, yet a gamma binning is still asked for, as
            // with choice 4.
            options.m_lineMode = kDefaultListDiscrete;
            options.m_lineFile = kDefaultLineFile;
            AskBinning(in, "gammas", interactive, options.m_gammaBins, record);
            break;
        default:
            options.m_lineMode = kUserListDiscrete;
            AskString(in, options.m_lineFile, interactive, "Enter Filename",
                      std::string(kDefaultLineFile), record);
            AskBinning(in, "gammas", interactive, options.m_gammaBins, record);
            break;
    }

    if (options.m_lineMode != kAllDiscrete && interactive) {
        std::cout << "\nEnergy range for gamma sources and unscattered tally set to match gamma "
                     "binning.\n";
    }

    // Asked last whatever the line choice; DeckChoicesOf later turns these bins into the tally
    // edges.
    AskBinning(in, "scattered tally", interactive, options.m_tallyBins, record);
}

}  // namespace ostrel

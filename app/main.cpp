// The ostrel program: reads a problem, ages it, and writes its gamma-ray source term.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "command_line.h"
#include "deck_options.h"
#include "facade/ostrel.h"
#include "legacy/database_manager.h"
#include "line_listing.h"
#include "mc_input.h"
#include "mcnp_writer.h"
#include "options.h"
#include "photon/photon_computer.h"
#include "problem_input.h"
#include "program_exit.h"
#include "zek_writer.h"

namespace {

using ostrel::COstrel;
using ostrel::CPhotonComputer;
using ostrel::MCInput;
using ostrel::Options;
using ostrel::ProgramExit;

// Shares are summed in double precision, so a complete mixture such as 33 + 56 + 11 percent
// may total 1 plus a few units in the last place; the checks allow for that rounding.
constexpr double kTotalTolerance = 1e-9;
constexpr double kWarningTotal = 0.999;

void printInputComposition(const COstrel& source) {
    const ostrel::CDecayComputer& decay = source.getDecayComputer();
    std::cout << std::endl;
    std::cout << "Input composition: (fractional units)" << std::endl;
    ostrel::PrintComposition(decay.getInputMixture());
    const double seconds = decay.getAge();
    std::cout << "Age: " << seconds << " s, " << seconds / ostrel::CDecayComputer::m_secs_per_year
              << " yrs " << std::endl;
}

// Refuses an empty or over-full mixture; warns about one below 99.9 %.
void checkTotal(double total) {
    if (total == 0.0) {
        std::cerr << std::endl;
        std::cerr << "Error: The total isotope concentration must be "
                  << "between 99.9% and 100%" << std::endl;
        throw ProgramExit{-1};
    }
    if (total < kWarningTotal - kTotalTolerance) {
        std::cout << std::endl;
        std::cout << "Warning: The total isotope concentration is less than 99.9%" << std::endl;
        std::cout << "  but unspecified isotopes are assumed to be inert and" << std::endl;
        std::cout << "  processing is continuing." << std::endl;
        std::cout << std::endl;
    }
    if (total > 1.0 + kTotalTolerance) {
        std::cerr << std::endl;
        std::cerr << "Error: The total isotope concentration cannot be "
                  << "greater than 100%" << std::endl;
        throw ProgramExit{-1};
    }
}

// The recording of the user's input replays the run when given back as a configuration
// file, so a recording that cannot be written is an error, not a silent loss.
void writeRecording(const std::string& recording) {
    std::ofstream file("output.def");
    if (!file.is_open()) {
        std::cerr << "Unable to open recording file 'output.def'" << std::endl;
        throw ProgramExit{-1};
    }
    file << recording;
}

// Sets the deck binnings; with a gamma binning the deck window becomes the binning's range.
void applyDeckBinnings(COstrel& source, Options& options) {
    ostrel::ApplyBinning(source, options.m_bremBins, CPhotonComputer::BREM);
    ostrel::ApplyBinning(source, options.m_gammaBins, CPhotonComputer::LINES);
    if (options.m_lineMode != 0) {
        const std::vector<double>& edges = source.getPhotonComputer().getBinnedGammas().m_edges;
        if (!edges.empty()) {
            options.m_eMin = edges.front();
            options.m_eMax = edges.back();
        }
    }
}

void computeLines(COstrel& source) {
    try {
        source.getPhotonComputer().computeGammas(0);
    } catch (...) {
        std::cerr << "Problem computing gamma distributions from aged mixture." << std::endl;
        throw ProgramExit{-1};
    }
}

void printLineSummary(const COstrel& source, const Options& options) {
    const CPhotonComputer& photons = source.getPhotonComputer();
    std::cout << photons.getNGammas() << " lines computed";
    if (options.m_linesMax != 0.0) {
        std::cout << " between " << options.m_linesMin << " keV and " << options.m_linesMax
                  << " keV";
    }
    std::cout << "." << std::endl;
    std::cout << "Total Gamma Line Intensity: " << photons.getLineIntensity() << " ph/s/gm"
              << std::endl;
    if (options.m_brem) {
        std::cout << "Total Bremsstrahlung Intensity: " << photons.getBremIntensity() << " ph/s/gm"
                  << std::endl;
    }
    if (photons.getPromptFissionIntensity() > 0.0) {
        std::cout << "Total Prompt Fission Photon Intensity: "
                  << photons.getPromptFissionIntensity() << " ph/s/gm (above 0.1 MeV)" << std::endl;
    }
}

void writeDecks(COstrel& source, const Options& options, MCInput& mc) {
    ostrel::ApplyLineSelection(source, options);
    mc.m_comment = source.getReport("C ");
    ostrel::FillMCInput(source, options, mc);
    ostrel::MCNPWriter().write("output.mci", mc);
    mc.m_comment = source.getReport("$ ");
    ostrel::ZEKWriter().write("output.zek", mc);
}

void printDeckSummary(const MCInput& mc) {
    if (!mc.m_lineEnergies.empty()) {
        std::cout << mc.m_lineEnergies.size() << " unbinned lines between "
                  << mc.m_lineEnergies.front() << " keV and " << mc.m_lineEnergies.back() << " keV"
                  << std::endl;
    }
    std::cout << "Intensity of Unbinned lines is " << mc.m_lineTotal << std::endl;
    std::cout << "Intensity of Binned lines is " << mc.m_binTotal << std::endl;
    std::cout << "Intensity of Bremsstrahlung " << mc.m_bremTotal << std::endl;
    if (mc.m_promptTotal > 0.0) {
        std::cout << "Intensity of prompt fission photons " << mc.m_promptTotal << std::endl;
    }
    std::cout << "Total Intensity of all sources is " << mc.m_grandTotal << std::endl;
}

void printFileList(bool withDecks) {
    std::cout << std::endl;
    std::cout << std::endl;
    std::cout << "Gamma-ray spectrum and mixture composition written to files:" << std::endl;
    std::cout << "  output.lin = Human readable list of lines" << std::endl;
    if (withDecks) {
        std::cout << "  output.mci = MCNP/MCNPX input format" << std::endl;
        std::cout << "  output.zek = ZEK input format" << std::endl;
    }
    std::cout << "  output.def = Recording of user input" << std::endl;
    std::cout << std::endl;
}

int run(int argc, const char* const* argv) {
    if (ostrel::CDatabaseManager::getIsotopeDatabase(0, "") == nullptr) {
        std::cerr << "Unable to load database. Exiting..." << std::endl;
        return -1;
    }
    Options options;
    ostrel::ReadCommandLine(argc, argv, options);
    COstrel source;
    std::ifstream configFile;
    if (options.m_interactive) {
        options.m_input = &std::cin;
    } else {
        configFile.open(options.m_configFile);
        if (!configFile.is_open()) {
            std::cerr << "Unable to open config file '" << options.m_configFile << "'."
                      << std::endl;
            return -1;
        }
        options.m_input = &configFile;
    }
    std::ostringstream record;
    ostrel::ReadProblem(source, options, record);
    if (!options.m_quiet) {
        printInputComposition(source);
    }
    checkTotal(ostrel::SumComposition(source.getDecayComputer().getInputMixture()));
    ostrel::AskMonteCarloOptions(options, record);
    writeRecording(record.str());
    if (options.m_makeDecks) {
        applyDeckBinnings(source, options);
    }
    computeLines(source);
    if (options.m_interactive) {
        printLineSummary(source, options);
    }
    MCInput mc;
    if (options.m_makeDecks) {
        writeDecks(source, options, mc);
        if (options.m_interactive) {
            printDeckSummary(mc);
        }
    }
    mc.m_comment = source.getReport("");
    ostrel::WriteLineListing("output.lin", mc.m_comment, source);
    if (options.m_interactive) {
        printFileList(options.m_makeDecks);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int status = -1;
    try {
        status = run(argc, argv);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    } catch (const std::exception& error) {
        // No stage is meant to let anything else escape (memory exhaustion, a library fault);
        // stop with a message and the error status rather than abort.
        std::cerr << "Unexpected error: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Unexpected error." << std::endl;
    }
    std::cout.flush();
    std::cerr.flush();
    return status;
}

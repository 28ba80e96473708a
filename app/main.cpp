// The ostrel program: reads a problem, ages it, and writes its gamma-ray source term.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "command_line.h"
#include "data_file.h"
#include "deck_choices.h"
#include "deck_options.h"
#include "export_outputs.h"
#include "facade/ostrel.h"
#include "facade/result_range.h"
#include "input_line.h"
#include "installed_program.h"
#include "legacy/database_manager.h"
#include "mc_input.h"
#include "message_streams.h"
#include "nuclide/ostrel_exception.h"
#include "options.h"
#include "output_files.h"
#include "output_formats.h"
#include "photon/photon_computer.h"
#include "problem_input.h"
#include "program_exit.h"
#include "range_error.h"

namespace {

using ostrel::CAging;
using ostrel::CPhotonComputer;
using ostrel::CResult;
using ostrel::MCInput;
using ostrel::Options;
using ostrel::OutputFiles;
using ostrel::ProgramExit;
using ostrel::SProblem;
using ostrel::SWriterInputs;

void printInputComposition(const CAging& aging) {
    const ostrel::CDecayComputer& decay = aging.decay();
    std::cout << std::endl;
    std::cout << "Input composition: (fractional units)" << std::endl;
    ostrel::PrintComposition(decay.getInputMixture());
    const double seconds = decay.getAge();
    std::cout << "Age: " << seconds << " s, " << seconds / ostrel::CDecayComputer::m_secs_per_year
              << " yrs " << std::endl;
}

// Warns about a mixture below 99.9 %; the facade refuses one of 0 or above 100 % (with the
// rounding of decimal shares, ostrel::kShareTotalTolerance) for every caller alike.
void checkTotal(double total) {
    if (total < ostrel::kShareTotalWarning - ostrel::kShareTotalTolerance) {
        std::cout << std::endl;
        std::cout << "Warning: The total isotope concentration is less than 99.9%" << std::endl;
        std::cout << "  but unspecified isotopes are assumed to be inert and" << std::endl;
        std::cout << "  processing is continuing." << std::endl;
        std::cout << std::endl;
    }
}

// The recording of the user's input replays the run when given back as a configuration
// file, so a recording that cannot be written is an error, not a silent loss. Staged first,
// so an unwritable directory is reported before the lines are computed.
void writeRecording(OutputFiles& files, const std::string& recording) {
    ostrel::OpenOutput(files, ostrel::OutputFormatNamed("recording")) << recording;
}

// Puts the deck binnings into the problem (with a gamma binning the deck window becomes the
// binning's range: ostrel::WithBinningWindow).
void putDeckBinnings(SProblem& problem, const Options& options) {
    problem.m_bremEdges = ostrel::MakeBinEdges(options.m_bremBins);
    problem.m_gammaEdges = ostrel::MakeBinEdges(options.m_gammaBins);
}

// Without decks no binning is chosen, yet the summary and the report give the bremsstrahlung
// total: the spectrum is binned on the distribution's default bremsstrahlung bins, as a deck
// of the default choice would be. Without that file the continuum is not counted, and the
// run says so rather than report a bare 0.
void putReportBremBinning(SProblem& problem, const Options& options) {
    if (!options.m_brem) {
        return;
    }
    if (!ostrel::DataFileExists(ostrel::kDefaultBremBinFile, ostrel::kDistributionFile)) {
        std::cerr << "Warning: '" << ostrel::kDefaultBremBinFile
                  << "' not found; the bremsstrahlung is not counted." << std::endl;
        return;
    }
    Options::SubOptions defaultBins;
    defaultBins.m_kind = ostrel::kDefaultBinFile;
    defaultBins.m_fileName = ostrel::kDefaultBremBinFile;
    problem.m_bremEdges = ostrel::MakeBinEdges(defaultBins);
}

// The photon engine refuses an input that weighs nothing and intensities beyond the range of
// double; only the second has an input of positive, finite mean mass. The lines are kept by
// intensity, the order the particle file samples from.
CResult computeLines(const SProblem& problem, const CAging& aging) {
    try {
        return ostrel::Compute(problem, aging, ostrel::ELineOrder::kByIntensity);
    } catch (const ostrel::CProblemRefusal& refusal) {
        // A source body the attenuation tables cannot serve: the reason, not a range error.
        std::cerr << "Problem computing the source body: " << refusal.what() << std::endl;
        throw ProgramExit{-1};
    } catch (const ostrel::COstrelException& error) {
        std::cerr << "Problem computing gamma distributions from aged mixture." << std::endl;
        const double meanMass = aging.decay().getInputMixture().computeAverageMass();
        if (meanMass > 0.0 && std::isfinite(meanMass)) {
            ostrel::PrintRangeError(error.what());
        }
        throw ProgramExit{-1};
    }
}

// Every number an output writes (the listing, the decks, the exports, the summary on standard
// output) comes from the computed result; one that is not finite refuses the run before any
// of them is written.
void checkResultRange(const CResult& result) {
    if (const std::optional<std::string> what = ostrel::NonFiniteResult(result)) {
        ostrel::PrintRangeError(*what);
        throw ProgramExit{-1};
    }
}

// What leaves the source body and its dose rate, as the report gives them.
void printEscape(const ostrel::SSourceEscape& escape) {
    for (const std::string& line : ostrel::EscapeReportLines(escape)) {
        std::cout << line;
    }
    std::cout << std::flush;
}

void printLineSummary(const CResult& result, const Options& options) {
    const CPhotonComputer& photons = result.photons();
    std::cout << result.lineCount() << " lines computed";
    if (options.m_linesMax != 0.0) {
        std::cout << " between " << options.m_linesMin << " keV and " << options.m_linesMax
                  << " keV";
    }
    std::cout << "." << std::endl;
    std::cout << "Total Gamma Line Intensity: " << result.lineIntensity() << " ph/s/gm"
              << std::endl;
    if (options.m_brem) {
        std::cout << "Total Bremsstrahlung Intensity: " << photons.getBremIntensity() << " ph/s/gm"
                  << std::endl;
        std::cout << ostrel::BremRangeText(photons) << std::endl;
        if (const std::optional<std::string> matrix = ostrel::BremMatrixText(photons)) {
            std::cout << *matrix << std::endl;
        }
    }
    ostrel::PrintActivitySummary(result.decay(), std::cout);
    if (photons.getPromptFissionIntensity() > 0.0) {
        std::cout << "Total Prompt Fission Photon Intensity: "
                  << photons.getPromptFissionIntensity() << " ph/s/gm (above 0.1 MeV)" << std::endl;
    }
    if (photons.getGammaContinuumIntensity() > 0.0) {
        std::cout << "Total Continuous Gamma Intensity: " << photons.getGammaContinuumIntensity()
                  << " ph/s/gm" << std::endl;
    }
}

// The deck record of the summaries, and both decks staged, written from the same choices.
void writeDecks(const CResult& result, const Options& options, MCInput& mc, OutputFiles& files) {
    SWriterInputs inputs;
    inputs.m_deck =
        ostrel::WithBinningWindow(ostrel::DeckChoicesOf(options), result.problem().m_gammaEdges);
    ostrel::FillMCInput(result, inputs.m_deck, mc);
    // Each part is at most the finite total intensity; only rounding could tip a sum over.
    if (!std::isfinite(mc.m_grandTotal)) {
        ostrel::PrintRangeError("the total intensity of the deck is not a finite number");
        throw ProgramExit{-1};
    }
    ostrel::WriteOutput(files, ostrel::OutputFormatNamed("mcnp"), result, inputs);
    ostrel::WriteOutput(files, ostrel::OutputFormatNamed("zek"), result, inputs);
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
    if (mc.m_gammaContinuumAll > 0.0) {
        std::cout << "Intensity of continuous gamma spectra " << mc.m_gammaContinuumTotal
                  << std::endl;
    }
    std::cout << "Total Intensity of all sources is " << mc.m_grandTotal << std::endl;
}

// Printed in every run with decks, like the warning about the mixture's total: a deck that
// carries a small part of the emission must not pass unnoticed.
void printDeckShareNote(const MCInput& mc) {
    const std::string note = ostrel::DeckShareNote(mc);
    if (!note.empty()) {
        std::cout << note << std::endl;
    }
}

// Files an earlier run left under the names this run could have written but did not: a deck
// of another problem beside this one's listing must not pass for this run's.
void printEarlierFiles(const OutputFiles& files, const std::vector<std::string>& earlier) {
    for (const std::string& name : earlier) {
        std::cout << "Warning: '" << files.pathOf(name)
                  << "' is a file of an earlier run; this run did not write it." << std::endl;
    }
}

// Standard output closed on the reader's side (`ostrel ... | head -1`) or on a full disk: the
// run's messages were lost, so it fails rather than leave files nobody was told of.
void checkStandardOutput() {
    std::cout.flush();
    std::fflush(stdout);
    if (std::cout && std::ferror(stdout) == 0) {
        return;
    }
    // The write that failed is long past; one more line end, on a stream already broken, tells
    // why (a pipe without reader, a full disk).
    const bool refused = ::write(STDOUT_FILENO, "\n", 1) < 0;
    const int reason = errno;
    std::cerr << "Unable to write standard output"
              << (refused ? std::string(": ") + std::strerror(reason) : std::string()) << std::endl;
    throw ProgramExit{-1};
}

// Runs a stage that reads the problem or the dialogue; a line beyond the bound of every input
// line means the input is no text of this program's (/dev/zero given as the input).
template <typename Stage>
void readingInput(const Options& options, Stage stage) {
    try {
        stage();
    } catch (const ostrel::InputLineTooLong&) {
        std::cerr << "Error: a line of "
                  << (options.m_interactive ? std::string("standard input")
                                            : "config file '" + options.m_configFile + "'")
                  << " is longer than " << ostrel::kMaxLineBytes << " bytes (1 MB)." << std::endl;
        throw ProgramExit{-1};
    }
}

int run(int argc, const char* const* argv) {
    ostrel::UseDistributionBesideProgram();
    ostrel::AnswerInformationSwitches(argc, argv);
    Options options;
    const ostrel::CIsotopeDatabase* database = ostrel::CDatabaseManager::getIsotopeDatabase(0, "");
    if (database == nullptr) {
        const std::string reason = ostrel::CDatabaseManager::getLoadError(0, "");
        if (!reason.empty()) {
            std::cerr << reason << std::endl;
        }
        std::cerr << "Unable to load database. Exiting..." << std::endl;
        ostrel::PrintDataPlaces(std::cerr);
        return -1;
    }
    ostrel::ReadCommandLine(argc, argv, options);
    ostrel::MessageStreams messages(options);
    options.m_shownDiagnostics.show(database->getDiagnostics());
    ostrel::CheckOutputDirectory(options.m_outputDir);
    ostrel::OutputFiles files(options.m_outputDir);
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
    std::optional<CAging> aging;
    readingInput(options, [&] { aging = ostrel::ReadProblem(*database, options, record); });
    ostrel::CheckRoomForParticleFile(files, options);
    if (!options.m_quiet) {
        printInputComposition(*aging);
    }
    checkTotal(ostrel::SumComposition(aging->decay().getInputMixture()));
    readingInput(options, [&] { ostrel::AskMonteCarloOptions(options, record); });
    writeRecording(files, record.str());
    SProblem problem = aging->problem();
    if (options.m_makeDecks) {
        putDeckBinnings(problem, options);
    } else {
        putReportBremBinning(problem, options);
    }
    const CResult result = computeLines(problem, *aging);
    options.m_shownDiagnostics.show(result.diagnostics());
    checkResultRange(result);
    if (options.m_interactive) {
        printLineSummary(result, options);
    }
    if (!options.m_quiet && result.escape() != nullptr) {
        printEscape(*result.escape());
    }
    MCInput mc;
    if (options.m_makeDecks) {
        writeDecks(result, options, mc, files);
        if (options.m_interactive) {
            printDeckSummary(mc);
        }
        printDeckShareNote(mc);
    }
    ostrel::WriteOutput(files, ostrel::OutputFormatNamed("listing"), result, SWriterInputs());
    ostrel::WriteRequestedExports(files, result, options);
    // The writers may read data on demand; what the data said meanwhile is shown too.
    options.m_shownDiagnostics.show(database->getDiagnostics());
    messages.writeResult(options.m_standardOutputResult);
    // Every file of the run is put in place together, and only when the whole run succeeded.
    checkStandardOutput();
    const std::vector<std::string> earlier = files.commit(ostrel::EveryOutputFile());
    if (options.m_interactive) {
        ostrel::PrintFileList(options);
    }
    printEarlierFiles(files, earlier);
    checkStandardOutput();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output is a write error, reported, not a silent death that would leave
    // the temporary files behind.
    std::signal(SIGPIPE, SIG_IGN);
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

// The ostrel program: reads a problem, ages it, and writes its gamma-ray source term.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "command_line.h"
#include "facade/ostrel.h"
#include "legacy/database_manager.h"
#include "options.h"
#include "problem_input.h"
#include "program_exit.h"

namespace {

using ostrel::COstrel;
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
    writeRecording(record.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int status = -1;
    try {
        status = run(argc, argv);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    std::cout.flush();
    std::cerr.flush();
    return status;
}

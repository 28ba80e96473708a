// ReadCommandLine: the switches and the configuration file name of the ostrel program.
#include "command_line.h"

#include <fstream>
#include <iostream>
#include <string>

#include "legacy/data_library_info.h"
#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "program_exit.h"

namespace ostrel {

const char* const kUsageLine = "Usage: ostrel [-hq] [config file]";

namespace {

constexpr const char* kProgramVersion = OSTREL_VERSION;
constexpr const char* kHelpSwitch = "--help";
constexpr const char* kVersionSwitch = "--version";

// Acts on --help or --version, ending the run; any other argument is left alone.
void answerInformationSwitch(const std::string& argument) {
    if (argument == kHelpSwitch) {
        PrintHelp(std::cout, true);
        throw ProgramExit{0};
    }
    if (argument == kVersionSwitch) {
        PrintVersion(std::cout);
        throw ProgramExit{0};
    }
}

bool onlyQuietLetters(const std::string& argument) {
    return argument.size() > 1 && argument.find_first_not_of('q', 1) == std::string::npos;
}

std::string placesText() {
    std::string text;
    for (const DataPlace& place : DefaultDataPlaces()) {
        text += (text.empty() ? "" : ", ") + place.m_path + " (" + place.m_origin + ")";
    }
    return text;
}

[[noreturn]] void failWithUsage(const char* message) {
    std::cerr << message << std::endl;
    std::cerr << kUsageLine << std::endl;
    throw ProgramExit{-1};
}

void readSwitches(const std::string& argument, Options& options) {
    if (argument.size() == 1) {
        failWithUsage("Unrecognized switch");
    }
    for (std::size_t i = 1; i < argument.size(); ++i) {
        switch (argument[i]) {
            case 'q':
                options.m_quiet = true;
                break;
            case 'h':
                PrintHelp(std::cerr);
                throw ProgramExit{0};
            default:
                failWithUsage("Unrecognized switch");
        }
    }
}

}  // namespace

void PrintHelp(std::ostream& out, bool longForm) {
    out << kUsageLine << std::endl;
    out << "  -h: this help" << std::endl;
    out << "  -q: quiet (suppress output to stdout)" << std::endl;
    if (longForm) {
        out << "  --help: this help, on standard output" << std::endl;
        out << "  --version: the program's version and its data library" << std::endl;
    }
    out << "  config file: a file containing what would otherwise be input on stdin." << std::endl;
    out << "If the config file is not specified, ostrel accepts input interactively" << std::endl;
    out << "from stdin." << std::endl;
    if (longForm) {
        out << "The problem: <nuclide> <share> ... [units atom|weight|Bq|Ci] [mass <grams>]"
            << std::endl;
        out << "  [brem on|off] [range <low keV> <high keV>] age <number>[s|min|h|d|y]"
            << std::endl;
        out << "Shares are atom percent unless units say weight percent or activities;"
            << std::endl;
        out << "an age without a unit is in years." << std::endl;
    }
}

void PrintVersion(std::ostream& out) {
    out << "ostrel " << kProgramVersion << std::endl;
    DatabaseId id(0, "");
    CanonicalizeId(id);
    if (!std::ifstream(id.second + "/Index").is_open()) {
        out << "Data library: none found; data directories tried: " << placesText() << std::endl;
        return;
    }
    const DataLibraryInfo info = ReadDataLibraryInfo(id.second);
    out << "Data library: "
        << (info.m_evaluation.empty() ? std::string("not named by its README") : info.m_evaluation);
    if (!info.m_converterVersion.empty()) {
        out << ", converted by ostrel-convert " << info.m_converterVersion;
    }
    out << std::endl;
    out << "Data directory: " << id.second << std::endl;
}

void PrintDataPlaces(std::ostream& out) {
    out << "Data directories tried: " << placesText() << std::endl;
}

void AnswerInformationSwitches(int argc, const char* const* argv) {
    bool haveConfigFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        answerInformationSwitch(argument);
        const bool fileName = argument.empty() || argument.front() != '-';
        if (fileName ? haveConfigFile : !onlyQuietLetters(argument)) {
            return;
        }
        haveConfigFile = haveConfigFile || fileName;
    }
}

void ReadCommandLine(int argc, const char* const* argv, Options& options) {
    options.m_interactive = true;
    options.m_quiet = false;
    options.m_configFile.clear();
    bool haveConfigFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        answerInformationSwitch(argument);
        if (argument.empty() || argument.front() != '-') {
            if (haveConfigFile) {
                failWithUsage("Too many arguments.");
            }
            options.m_configFile = argument;
            options.m_interactive = false;
            haveConfigFile = true;
        } else {
            readSwitches(argument, options);
        }
    }
}

}  // namespace ostrel

// ReadCommandLine: the switches and the configuration file name of the ostrel program.
#include "command_line.h"

#include <iostream>
#include <string>

#include "program_exit.h"

namespace ostrel {

const char* const kUsageLine = "Usage: ostrel [-hq] [config file]";

namespace {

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

void PrintHelp(std::ostream& out) {
    out << kUsageLine << std::endl;
    out << "  -h: this help" << std::endl;
    out << "  -q: quiet (suppress output to stdout)" << std::endl;
    out << "  config file: a file containing what would otherwise be input on stdin." << std::endl;
    out << "If the config file is not specified, ostrel accepts input interactively" << std::endl;
    out << "from stdin." << std::endl;
}

void ReadCommandLine(int argc, const char* const* argv, Options& options) {
    options.m_interactive = true;
    options.m_quiet = false;
    options.m_configFile.clear();
    bool haveConfigFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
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

// ReadCommandLine: the switches and the configuration file name of the ostrel program.
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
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

// The options of the outputs for other programs, each "--name value" or "--name=value".

[[noreturn]] void failWithValue(const std::string& option, const std::string& value,
                                const char* wanted) {
    std::cerr << option << ": '" << value << "' is not " << wanted << std::endl;
    std::cerr << kUsageLine << std::endl;
    throw ProgramExit{-1};
}

// Digits only: strtoull alone would take "-5" as a huge number and " 5" as 5.
bool parseWholeNumber(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool parseRadius(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value) && value >= 0.0;
}

bool takesValue(const std::string& name) {
    return name == "--output-dir" || name == "--mcpl" || name == "--mcpl-sphere" ||
           name == "--seed";
}

void applyLongOption(const std::string& name, const std::string& value, Options& options) {
    Options::ExportRequests& exports = options.m_exports;
    if (name == "--json") {
        exports.m_json = true;
    } else if (name == "--csv") {
        exports.m_csv = true;
    } else if (name == "--html") {
        exports.m_html = true;
    } else if (name == "--output-dir") {
        if (value.empty()) {
            failWithValue(name, value, "a directory name");
        }
        options.m_outputDir = value;
    } else if (name == "--mcpl") {
        std::uint64_t count = 0;
        if (!parseWholeNumber(value, count) || count == 0) {
            failWithValue(name, value, "a number of photons (a whole number, at least 1)");
        }
        exports.m_mcplCount = count;
    } else if (name == "--mcpl-sphere") {
        if (!parseRadius(value, exports.m_mcplSphere)) {
            failWithValue(name, value, "a radius in cm (a finite number, at least 0)");
        }
    } else if (name == "--seed") {
        std::uint64_t seed = 0;
        if (!parseWholeNumber(value, seed)) {
            failWithValue(name, value, "a seed (a whole number from 0 to 18446744073709551615)");
        }
        exports.m_seed = seed;
    }
}

// Reads the long option at argv[index], and its value from the next argument unless it was
// given after '='; returns the index of the last argument used.
int readLongOption(int argc, const char* const* argv, int index, Options& options) {
    const std::string argument = argv[index];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool isFlag = name == "--json" || name == "--csv" || name == "--html";
    if (!isFlag && !takesValue(name)) {
        std::cerr << "Unrecognized option '" << name << "'" << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
    if (isFlag) {
        if (equals != std::string::npos) {
            std::cerr << name << " takes no value" << std::endl;
            std::cerr << kUsageLine << std::endl;
            throw ProgramExit{-1};
        }
        applyLongOption(name, std::string(), options);
        return index;
    }
    if (equals != std::string::npos) {
        applyLongOption(name, argument.substr(equals + 1), options);
        return index;
    }
    if (index + 1 >= argc || argv[index + 1] == nullptr) {
        std::cerr << name << ": a value must follow" << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
    applyLongOption(name, argv[index + 1], options);
    return index + 1;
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
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            i = readLongOption(argc, argv, i, options);
        } else if (argument.empty() || argument.front() != '-') {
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
    const Options::ExportRequests& exports = options.m_exports;
    if (!exports.m_mcplCount && (exports.m_mcplSphere != 0.0 || exports.m_seed)) {
        std::cerr << "--mcpl-sphere and --seed describe the photons of --mcpl N, which is not "
                     "given"
                  << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
}

}  // namespace ostrel

// ReadCommandLine: the switches and the configuration file name of the ostrel program.
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "export_outputs.h"
#include "legacy/data_library_info.h"
#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "mcpl_source.h"
#include "output_formats.h"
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

[[noreturn]] void failWithUsage(const std::string& message) {
    std::cerr << message << std::endl;
    std::cerr << kUsageLine << std::endl;
    throw ProgramExit{-1};
}

void readSwitches(const std::string& argument, Options& options) {
    if (argument.size() == 1) {
        failWithUsage("Unrecognized switch '" + argument + "'");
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
                failWithUsage(std::string("Unrecognized switch '") + argument[i] + "' in '" +
                              argument + "'");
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

std::string radiusWanted() {
    std::ostringstream wanted;
    wanted << "a radius the particle file can hold (single-precision positions: at most "
           << kMcplMaxSphereRadiusCm << " cm)";
    return wanted.str();
}

// A switch of the output table that asks for its file without a value ("--json").
bool isOutputFlag(const std::string& name) {
    const OutputFormat* format = OutputFormatOfSwitch(name);
    return format != nullptr && format->m_countOf == nullptr;
}

bool takesValue(const std::string& name) {
    const OutputFormat* format = OutputFormatOfSwitch(name);
    return (format != nullptr && format->m_countOf != nullptr) || name == "--output-dir" ||
           name == "--mcpl-sphere" || name == "--seed";
}

// A switch of the output table: a flag, or the number of particles of a particle list.
void applyOutputSwitch(const OutputFormat& format, const std::string& value, Options& options) {
    std::uint64_t count = 0;
    if (format.m_countOf != nullptr && (!parseWholeNumber(value, count) || count == 0)) {
        failWithValue(
            format.m_switch, value,
            (std::string("a number of ") + format.m_countOf + " (a whole number, at least 1)")
                .c_str());
    }
    options.m_exports.m_switches[format.m_switch] = count;
}

void applyLongOption(const std::string& name, const std::string& value, Options& options) {
    Options::ExportRequests& exports = options.m_exports;
    if (const OutputFormat* format = OutputFormatOfSwitch(name)) {
        applyOutputSwitch(*format, value, options);
    } else if (name == "--output-dir") {
        if (value.empty()) {
            failWithValue(name, value, "a directory name");
        }
        options.m_outputDir = value;
    } else if (name == "--mcpl-sphere") {
        if (!parseRadius(value, exports.m_mcplSphere)) {
            failWithValue(name, value, "a radius in cm (a finite number, at least 0)");
        }
        // MCPL stores positions in single precision: a photon beyond it would lie at infinity.
        if (exports.m_mcplSphere > kMcplMaxSphereRadiusCm) {
            failWithValue(name, value, radiusWanted().c_str());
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
    const bool isFlag = isOutputFlag(name);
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

void PrintHelp(std::ostream& out, bool longForm) {
    out << kUsageLine << std::endl;
    out << "  -h: this help" << std::endl;
    out << "  -q: quiet (suppress output to stdout)" << std::endl;
    if (longForm) {
        out << "  --help: this help, on standard output" << std::endl;
        out << "  --version: the program's version and its data library" << std::endl;
        out << "  --output-dir DIR: write every output file into DIR (default: here)" << std::endl;
        out << "  --json, --csv, --html: also write output.json, output.csv and" << std::endl;
        out << "    output_brem.csv, output.html (a report with the spectrum)" << std::endl;
        out << "  --mcpl N: also write N source photons to output.mcpl;" << std::endl;
        out << "    --mcpl-sphere R: uniform in a sphere of R cm; --seed S: reproducible"
            << std::endl;
        out << "  --mcpl-neutrons N: also write N spontaneous-fission neutrons to" << std::endl;
        out << "    output-neutrons.mcpl (the same sphere and seed)" << std::endl;
    }
    out << "  config file: a file containing what would otherwise be input on stdin." << std::endl;
    out << "If the config file is not specified, ostrel accepts input interactively" << std::endl;
    out << "from stdin." << std::endl;
    if (longForm) {
        out << "The problem: <nuclide> <share> ... [units atom|weight|Bq|Ci] [mass <grams>]"
            << std::endl;
        out << "  [brem on|off] [range <low keV> <high keV>] age <number> [s|min|h|d|y]"
            << std::endl;
        out << "Shares are atom percent unless units say weight percent or activities;"
            << std::endl;
        out << "an age without a unit is in years, and nothing else follows it on its line."
            << std::endl;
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
    if (IsConverterDirectory(id.second)) {
        const std::vector<std::string> strays = StrayDataFiles(id.second);
        for (const std::string& stray : strays) {
            out << "Note: " << stray << " is not a file ostrel-convert writes; it is not read"
                << std::endl;
        }
    }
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
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            i = readLongOption(argc, argv, i, options);
        } else if (argument.empty() || argument.front() != '-') {
            if (haveConfigFile) {
                failWithUsage("Too many arguments: '" + argument + "' after the config file '" +
                              options.m_configFile + "'.");
            }
            options.m_configFile = argument;
            options.m_interactive = false;
            haveConfigFile = true;
        } else {
            readSwitches(argument, options);
        }
    }
    const Options::ExportRequests& exports = options.m_exports;
    if (!AsksParticleFile(exports) && (exports.m_mcplSphere != 0.0 || exports.m_seed)) {
        std::cerr << "--mcpl-sphere and --seed describe the photons of --mcpl N, which is not "
                     "given"
                  << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
}

}  // namespace ostrel

// Fuzz target: the command line of the ostrel program (AnswerInformationSwitches, then
// ReadCommandLine, as the program calls them) on fuzzed arguments. Every argument list either
// ends the reading with a message on the error stream that names an argument it refuses, or
// with the help or version text on request, or gives options the later stages can act on as
// they are: nothing is accepted that a run would then misread.
//
// Input layout: the arguments, separated by NUL bytes (at most kMaxArguments of them).
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"
#include "mcpl_source.h"
#include "options.h"
#include "program_exit.h"

using ostrel_fuzz::Require;

namespace {

constexpr std::size_t kMaxArguments = 16;

// The program's name, then the arguments of the input (none for an empty input).
std::vector<std::string> splitArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments = {"ostrel"};
    if (size == 0) {
        return arguments;
    }
    arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    return arguments;
}

// The standard streams captured for one input, put back when it is done.
class CapturedStreams {
  public:
    CapturedStreams()
        : m_out(std::cout.rdbuf(m_outText.rdbuf())), m_err(std::cerr.rdbuf(m_errText.rdbuf())) {}
    ~CapturedStreams() {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;
    std::string out() const { return m_outText.str(); }
    std::string err() const { return m_errText.str(); }

  private:
    std::ostringstream m_outText;
    std::ostringstream m_errText;
    std::streambuf* m_out;
    std::streambuf* m_err;
};

bool isLongOption(const std::string& argument) {
    return argument.size() > 2 && argument.compare(0, 2, "--") == 0;
}

// The name of a long option given as "--name=value".
std::string optionName(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A refusal names what it refuses: one of the arguments quoted, the name of a long option, or
// the options that need --mcpl.
bool namesAnArgument(const std::string& message, const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (contains(message, "'" + argument + "'")) {
            return true;
        }
        if (isLongOption(argument) && contains(message, optionName(argument))) {
            return true;
        }
        if (argument.size() > 1 && argument.front() == '-') {
            for (std::size_t k = 1; k < argument.size(); ++k) {
                if (contains(message, std::string("'") + argument[k] + "' in '" + argument + "'")) {
                    return true;
                }
            }
        }
    }
    return contains(message, "--mcpl");
}

// The last value given to a long option, as the program reads it ("--name value" or
// "--name=value"); false when the option is not given.
bool lastValueOf(const std::vector<std::string>& arguments, const std::string& name,
                 std::string& value) {
    bool found = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!isLongOption(argument)) {
            continue;
        }
        if (argument == name && i + 1 < arguments.size()) {
            value = arguments[++i];
            found = true;
        } else if (optionName(argument) == name && argument.size() > name.size()) {
            value = argument.substr(name.size() + 1);
            found = true;
        } else if (argument == "--output-dir" || argument == "--mcpl-sphere" ||
                   argument == "--seed" || argument == "--mcpl") {
            ++i;  // the value of another option is no argument of its own
        }
    }
    return found;
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// What the run acts on: a configuration file, one of the arguments, exactly when not
// interactive (an empty name is refused when the run opens it); a count of at least one photon
// given in digits, or with an exponent when it comes to that whole number; a radius of 0 or more
// that the file's single-precision positions hold, and a seed, only with a count; an output
// directory that names one. Each value is the last one given on the line.
void checkAccepted(const ostrel::Options& options, const std::vector<std::string>& arguments) {
    Require(!options.m_interactive || options.m_configFile.empty());
    const ostrel::Options::ExportRequests& exports = options.m_exports;
    std::string value;
    const std::optional<std::uint64_t> photons = exports.count("--mcpl");
    if (lastValueOf(arguments, "--mcpl", value)) {
        Require(photons && *photons >= 1);
        if (allDigits(value)) {
            errno = 0;
            Require(*photons == std::strtoull(value.c_str(), nullptr, 10) && errno == 0);
        } else {
            // A whole number below 2^64 is exact in long double's 64-bit significand.
            Require(value.find_first_of("eE") != std::string::npos);
            Require(static_cast<long double>(*photons) == std::strtold(value.c_str(), nullptr));
        }
    } else {
        Require(!photons);
    }
    Require(exports.m_mcplSphere >= 0.0 && exports.m_mcplSphere <= ostrel::kMcplMaxSphereRadiusCm);
    const bool particleFile = exports.asks("--mcpl") || exports.asks("--mcpl-neutrons");
    Require(exports.m_mcplSphere == 0.0 || particleFile);
    Require(!exports.m_seed || particleFile);
    if (lastValueOf(arguments, "--seed", value)) {
        Require(allDigits(value) && exports.m_seed);
    }
    if (lastValueOf(arguments, "--output-dir", value)) {
        Require(!value.empty() && options.m_outputDir == value);
    } else {
        Require(options.m_outputDir.empty());
    }
    if (!options.m_interactive) {
        bool named = false;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            named = named || arguments[i] == options.m_configFile;
        }
        Require(named && (options.m_configFile.empty() || options.m_configFile.front() != '-'));
    }
}

bool asksForInformation(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "--version" ||
            (!isLongOption(argument) && argument.size() > 1 && argument.front() == '-' &&
             contains(argument, "h"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::SilenceStandardStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = splitArguments(data, size);
    if (arguments.size() > kMaxArguments + 1) {
        return 0;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());

    ostrel::Options options;
    const CapturedStreams streams;
    try {
        ostrel::AnswerInformationSwitches(argc, argv.data());
        ostrel::ReadCommandLine(argc, argv.data(), options);
    } catch (const ostrel::ProgramExit& exit) {
        if (exit.m_status == 0) {
            // Help or version, on request only, and said.
            Require(asksForInformation(arguments));
            Require(!streams.out().empty() || !streams.err().empty());
            return 0;
        }
        Require(exit.m_status == -1);
        Require(contains(streams.err(), ostrel::kUsageLine));
        Require(namesAnArgument(streams.err(), arguments));
        return 0;
    }
    Require(streams.err().empty());
    checkAccepted(options, arguments);
    return 0;
}

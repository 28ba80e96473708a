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

#include "data_file.h"
#include "export_outputs.h"
#include "legacy/data_library_info.h"
#include "legacy/database_id.h"
#include "legacy/legacy_collection.h"
#include "mcpl_source.h"
#include "output_formats.h"
#include "program_exit.h"

namespace ostrel {

// Turns the program's arguments into Options and answers requests for help or version.
// ReadCommandLine walks the arguments from left to right: long options go through readLongOption
// to applyLongOption, which checks and stores their values, groups of letters go to readSwitches,
// and one remaining argument may name the config file. AnswerInformationSwitches is a separate
// look at the same arguments that fills no Options and leaves complaints to ReadCommandLine.
// Answered requests and refused arguments both leave by throwing ProgramExit, with 0 and -1
// respectively, so callers get control back normally only when the run may go on.
const char* const kUsageLine =
    "Usage: ostrel [-hq] [--help] [--version] [--output-dir DIR] [--json [-]]\n"
    "              [--csv [-]] [--html] [--mcpl N] [--mcpl-neutrons N]\n"
    "              [--mcpl-sphere R] [--seed S] [--floor F] [config file]";

namespace {

constexpr const char* kProgramVersion = OSTREL_VERSION;
constexpr const char* kHelpSwitch = "--help";
constexpr const char* kVersionSwitch = "--version";
// The value of --json and --csv that sends the result to standard output.
constexpr const char* kStandardOutputName = "-";

// Help that was asked for counts as success, hence standard output and status 0; refused arguments
// print the short usage on standard error and end with -1.
[[noreturn]] void answerHelp() {
    PrintHelp(std::cout);
    throw ProgramExit{0};
}

// Acts on --help or --version, ending the run; any other argument is left alone.
void answerInformationSwitch(const std::string& argument) {
    // Only the whole word matches, so "--help=x" is not answered here.
    if (argument == kHelpSwitch) {
        answerHelp();
    }
    if (argument == kVersionSwitch) {
        PrintVersion(std::cout);
        throw ProgramExit{0};
    }
}

// Answers -h in a group of switch letters read from left to right ("-qh", "-hx"); true when
// the group holds only q, so the look for an information switch goes on.
bool answerHelpLetter(const std::string& argument) {
    // A lone "-" or an empty argument holds no letters. It gives false, which ends the look in
    // AnswerInformationSwitches.
    if (argument.size() < 2) {
        return false;
    }
    for (std::size_t i = 1; i < argument.size(); ++i) {
        if (argument[i] == 'h') {
            answerHelp();
        }
        // This also stops at long options: in "--json" the character at index 1 is '-', neither h
        // nor q, so the result is false.
        if (argument[i] != 'q') {
            return false;
        }
    }
    return true;
}

std::string placesText() {
    std::string text;
    for (const SDataPlace& place : DefaultDataPlaces()) {
        // The parentheses around the choice are needed. Without them the path would belong to the
        // ", " branch alone, the first place would add nothing, and text would stay empty for
        // every later place too.
        text += (text.empty() ? "" : ", ") + place.m_path + " (" + place.m_origin + ")";
    }
    return text;
}

void printDefaultFilePlaces(std::ostream& out) {
    std::string text;
    for (const std::string& place : DefaultFilePlaces()) {
        text += (text.empty() ? "" : ", ") + place;
    }
    out << "Default bin and line files looked for in: " << text << std::endl;
}

// Used where the message needs no value description. Both lines go to standard error, so a result
// piped from standard output is not mixed with them.
[[noreturn]] void failWithUsage(const std::string& message) {
    std::cerr << message << std::endl;
    std::cerr << kUsageLine << std::endl;
    throw ProgramExit{-1};
}

// Applies the letters one by one, so "-qh" sets quiet and then prints help, while "-qx" fails at x
// after quiet was already set. The argument must begin with '-', since index 0 is skipped. A bare
// "--" also arrives here and is refused for its second '-'.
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
                // No break is needed, because answerHelp does not return.
                answerHelp();
            default:
                failWithUsage(std::string("Unrecognized switch '") + argument[i] + "' in '" +
                              argument + "'");
        }
    }
}

// The options of the outputs for other programs, each "--name value" or "--name=value".

[[noreturn]] void failWithValue(const std::string& option, const std::string& value,
                                const char* wanted) {
    // The text in wanted completes the sentence, as in "--seed: 'x' is not a seed (...)", so it
    // should begin with an article and carry no full stop.
    std::cerr << option << ": '" << value << "' is not " << wanted << std::endl;
    std::cerr << kUsageLine << std::endl;
    throw ProgramExit{-1};
}

// Digits only: strtoull alone would take "-5" as a huge number and " 5" as 5.
bool parseWholeNumber(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // strtoull reports overflow through errno but does not clear it on success, so an old error
    // would otherwise refuse a good number. 18446744073709551615 is accepted; one more sets ERANGE
    // and gives false. After a failure value must not be used.
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// A count written with digits, or as a decimal number with an exponent that comes to a whole
// number ("1e6", "2.5e3"); worked out digit by digit, so no count is rounded on the way.
bool parseCount(const std::string& text, std::uint64_t& value) {
    // The number is kept as a string of digits and a decimal shift. For "2.5e3" the digits become
    // "25" and the shift 3 - 1 = 2, so "2500" is what parseWholeNumber reads. Without an exponent
    // a decimal point is refused, even in "5.0".
    const std::size_t exponentAt = text.find_first_of("eE");
    if (exponentAt == std::string::npos) {
        return parseWholeNumber(text, value);
    }
    const std::string mantissa = text.substr(0, exponentAt);
    std::string exponentText = text.substr(exponentAt + 1);
    const bool negative = !exponentText.empty() && exponentText.front() == '-';
    // Only one sign is removed; a second one, as in "1e--3", fails the digit check below.
    if (!exponentText.empty() && (exponentText.front() == '-' || exponentText.front() == '+')) {
        exponentText.erase(0, 1);
    }
    // Four digits limit the exponent to 9999, so stol below can neither throw nor overflow.
    // Leading zeros count towards the four, so "1e00006" is refused.
    constexpr std::size_t kExponentDigitsAtMost = 4;
    if (exponentText.empty() || exponentText.size() > kExponentDigitsAtMost ||
        exponentText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const std::size_t point = mantissa.find('.');
    std::string digits = mantissa;
    long shift = std::stol(exponentText) * (negative ? -1 : 1);
    if (point != std::string::npos) {
        // Only the first point is removed. A second one stays in digits and is caught by the check
        // below, as is a sign before the mantissa; "." alone leaves digits empty and is refused as
        // well.
        digits.erase(point, 1);
        shift -= static_cast<long>(mantissa.size() - point - 1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    if (shift < 0) {
        // A negative shift cuts digits off the end, and they must all be zeros: "1500e-2" drops
        // "00" and gives 15, while "1.25e1" has shift -1 and would drop the 5, so it is refused.
        // The minimum keeps the subtraction from wrapping when the shift exceeds the digits, as in
        // "5e-9".
        const std::size_t dropped = std::min(digits.size(), static_cast<std::size_t>(-shift));
        if (digits.find_first_not_of('0', digits.size() - dropped) != std::string::npos) {
            return false;  // not a whole number
        }
        digits.resize(digits.size() - dropped);
        shift = 0;
    }
    // Leading zeros must not count towards the digit limit. When there are only zeros,
    // find_first_not_of returns npos and the minimum turns this into erasing the whole string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // 20 digits hold every count; longer ones are refused before zeros are added.
    constexpr std::size_t kCountDigitsAtMost = 20;
    // Zero stays zero whatever its exponent, so "0e99" reads as 0 here instead of failing the
    // length check; applyOutputSwitch then refuses it as a count.
    if (digits.empty()) {
        // "1e19" has 1 + 19 = 20 digits and passes, "1e20" would have 21 and is refused. Twenty
        // digits can still exceed 64 bits, as "2e19" does; parseWholeNumber catches that.
        digits = "0";
    } else if (digits.size() + static_cast<std::size_t>(shift) > kCountDigitsAtMost) {
        return false;
    } else {
        digits.append(static_cast<std::size_t>(shift), '0');
    }
    return parseWholeNumber(digits, value);
}

// Reads a finite number of at least 0 that fills the whole text; --floor uses it too and adds its
// own upper bound.
bool parseRadius(const std::string& text, double& value) {
    // strtod on an empty text returns 0 with end at the terminator, which the test below would
    // accept as a radius of 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The test on end refuses trailing text such as "5cm" and also text with no number, where end
    // stays at the first character. isfinite refuses "inf" and "nan", which strtod reads without
    // error.
    return errno == 0 && *end == '\0' && std::isfinite(value) && value >= 0.0;
}

std::string radiusWanted() {
    std::ostringstream wanted;
    // The limit is printed from the constant, so the message follows a change of
    // kMcplMaxSphereRadiusCm.
    wanted << "a radius the particle file can hold (single-precision positions: at most "
           << kMcplMaxSphereRadiusCm << " cm)";
    return wanted.str();
}

// A switch of the output table that asks for its file without a value ("--json").
bool isOutputFlag(const std::string& name) {
    const SOutputFormat* format = OutputFormatOfSwitch(name);
    return format != nullptr && format->m_countOf == nullptr;
}

// This list and the branches of applyLongOption must agree: a name accepted here without a branch
// there would be taken together with its value and silently ignored.
bool takesValue(const std::string& name) {
    const SOutputFormat* format = OutputFormatOfSwitch(name);
    return (format != nullptr && format->m_countOf != nullptr) || name == "--output-dir" ||
           name == "--mcpl-sphere" || name == "--seed" || name == "--floor";
}

// A switch of the output table: a flag, or the number of particles of a particle list.
void applyOutputSwitch(const SOutputFormat& format, const std::string& value, Options& options) {
    std::uint64_t count = 0;
    // A null m_countOf marks a flag: its value is not parsed and it is stored with count 0. A
    // particle list has a count of at least 1, so the stored number also tells the two apart.
    if (format.m_countOf != nullptr && (!parseCount(value, count) || count == 0)) {
        // The joined text is a temporary that lives until the end of this call, long enough for
        // failWithValue to print it.
        failWithValue(
            format.m_switch, value,
            (std::string("a number of ") + format.m_countOf + " (a whole number, at least 1)")
                .c_str());
    }
    options.m_exports.m_switches[format.m_switch] = count;
}

// Stores one option whose name readLongOption has already accepted; an unknown name would fall
// through without a message. For flags the value is empty and unused. Repeating an option
// overwrites its earlier value.
void applyLongOption(const std::string& name, const std::string& value, Options& options) {
    Options::ExportRequests& exports = options.m_exports;
    if (const SOutputFormat* format = OutputFormatOfSwitch(name)) {
        applyOutputSwitch(*format, value, options);
    } else if (name == "--output-dir") {
        if (value.empty()) {
            failWithValue(name, value, "a directory name");
        }
        options.m_outputDir = value;
    } else if (name == "--mcpl-sphere") {
        // The value is written straight into the options, even when it is then refused. That does
        // no harm to the run's settings only because failWithValue ends the reading by throwing.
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
    } else if (name == "--floor") {
        double floor = 0.0;
        // parseRadius has already refused negative and non-finite numbers, so only the upper end
        // is left to check; 0 and 1 themselves are accepted.
        if (!parseRadius(value, floor) || floor > 1.0) {
            failWithValue(name, value, "a fraction of the strongest line (a number from 0 to 1)");
        }
        exports.m_lineFloor = floor;
    }
}

// The results that can go to standard output for a pipe instead of their file.
bool takesStandardOutput(const std::string& name) {
    return name == "--json" || name == "--csv";
}

// "--json" or "--csv", alone (the file) or with the value "-" (standard output), given after
// '=' or as the next argument; returns the index of the last argument used.
int readResultTarget(int argc, const char* const* argv, int index, Options& options) {
    const std::string argument = argv[index];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    bool toStandardOutput = false;
    // After '=' the value must be exactly "-", so "--json=" and "--json=out.json" are errors. A
    // separate next argument is taken only when it is "-"; in "--json run.txt" the name is left
    // for ReadCommandLine as the config file.
    if (equals != std::string::npos) {
        const std::string value = argument.substr(equals + 1);
        if (value != kStandardOutputName) {
            failWithUsage(name + ": '" + value + "' is not '-' (standard output), the one value " +
                          name + " takes");
        }
        toStandardOutput = true;
    } else if (index + 1 < argc && argv[index + 1] != nullptr &&
               argv[index + 1] == std::string(kStandardOutputName)) {
        toStandardOutput = true;
        ++index;
    }
    Options::ExportRequests& exports = options.m_exports;
    // The format is requested in either case; the flags set below only redirect the result to
    // standard output.
    applyLongOption(name, std::string(), options);
    if (toStandardOutput) {
        (name == "--json" ? exports.m_jsonToStandardOutput : exports.m_csvToStandardOutput) = true;
    }
    // Both flags persist across arguments, so the clash is found at the second option in either
    // order. "--json - --csv" is accepted, since only the JSON is redirected.
    if (exports.m_jsonToStandardOutput && exports.m_csvToStandardOutput) {
        failWithUsage("--json - and --csv -: only one result can go to standard output");
    }
    return index;
}

// Reads the long option at argv[index], and its value from the next argument unless it was
// given after '='; returns the index of the last argument used.
int readLongOption(int argc, const char* const* argv, int index, Options& options) {
    const std::string argument = argv[index];
    const std::size_t equals = argument.find('=');
    // The split is at the first '=', so "--output-dir=a=b" names the directory "a=b". Without '='
    // the position is npos and substr returns the whole argument.
    const std::string name = argument.substr(0, equals);
    const bool isFlag = isOutputFlag(name);
    if (!isFlag && !takesValue(name)) {
        std::cerr << "Unrecognized option '" << name << "'" << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
    // This must come before the flag branch: --json and --csv would otherwise be refused for their
    // "=-" form, and a following "-" would reach readSwitches as an error.
    if (takesStandardOutput(name)) {
        return readResultTarget(argc, argv, index, options);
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
    // A following argument is taken as the value whatever it begins with, so "--output-dir --help"
    // names a directory "--help". Only the end of the arguments or a null pointer counts as a
    // missing value.
    if (index + 1 >= argc || argv[index + 1] == nullptr) {
        std::cerr << name << ": a value must follow" << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
    applyLongOption(name, argv[index + 1], options);
    // The caller's loop then steps past the value, which is therefore not read again as a switch
    // or config file.
    return index + 1;
}

}  // namespace

// The text is written out by hand, so a new switch, limit or default has to be entered here and in
// kUsageLine as well as in the code that reads it.
void PrintHelp(std::ostream& out) {
    out << kUsageLine << std::endl;
    out << "  -h, --help: this help, on standard output" << std::endl;
    out << "  -q: quiet: nothing on standard output but a result sent there; errors and"
        << std::endl;
    out << "    warnings still on standard error" << std::endl;
    out << "  --version: the program's version, its data library and where the default"
        << std::endl;
    out << "    bin files are looked for" << std::endl;
    out << "  --output-dir DIR: write every output file into DIR (default: here)" << std::endl;
    out << "  --json, --csv, --html: also write output.json; output.csv, output_brem.csv and"
        << std::endl;
    out << "    output_power.csv; output.html (a report with the spectrum)" << std::endl;
    out << "  --json -, --csv -: the JSON, or the CSV lines table, on standard output for a"
        << std::endl;
    out << "    pipe; the run's messages then go to standard error" << std::endl;
    out << "  --floor F: the JSON and CSV list only the lines of at least F times the" << std::endl;
    out << "    strongest line and say how many lines and how much intensity they left out;"
        << std::endl;
    out << "    the HTML plot draws down to F (default 1e-8); output.lin keeps every line"
        << std::endl;
    out << "  --mcpl N: also write N source photons to output.mcpl (N may be written 1e6);"
        << std::endl;
    out << "    --mcpl-sphere R: uniform in a sphere of R cm; --seed S: reproducible" << std::endl;
    out << "  --mcpl-neutrons N: also write N spontaneous-fission neutrons to" << std::endl;
    out << "    output-neutrons.mcpl (the same sphere and seed)" << std::endl;
    out << "  config file: a file containing what would otherwise be input on stdin;" << std::endl;
    out << "    a file that ends after the problem asks for no decks." << std::endl;
    out << "If the config file is not specified, ostrel accepts input interactively" << std::endl;
    out << "from stdin." << std::endl;
    out << "The problem: <nuclide> <share> ... [units atom|weight|Bq|Ci] [mass <grams>]"
        << std::endl;
    out << "  [brem on|off] [range <low keV> <high keV>] age <number> [s|min|h|d|y]" << std::endl;
    out << "  [matrix <element>]: the bremsstrahlung of electrons stopping in that element"
        << std::endl;
    out << "  (symbol or atomic number), else in the material itself." << std::endl;
    out << "Shares are atom percent unless units say weight percent or activities;" << std::endl;
    out << "an age without a unit is in years, and nothing else follows it on its line."
        << std::endl;
    out << "A source body (cm, cm2, g/cm3): density <g/cm3> with sphere <radius>," << std::endl;
    out << "  cylinder <radius> <height> or slab <thickness> <area>; shell <material>" << std::endl;
    out << "  <thickness> [<density>] ... from the inside out; distance <cm> from its centre"
        << std::endl;
    out << "  (alone: the bare point source). The body gives what leaves it uncollided and"
        << std::endl;
    out << "  the dose rate at the distance; scattered photons and buildup are not included."
        << std::endl;
    out << "Data: $OSTREL_DATA, else ./data, $OSTREL_HOME/data and the data of the program's"
        << std::endl;
    out << "distribution (its installation, or the source tree it was built in)." << std::endl;
    out << "Default bin and line files (dfltbins.dat, dfltbrem.dat, dflttaly.dat," << std::endl;
    out << "dfltlins.dat): $OSTREL_HOME/lib; without OSTREL_HOME ./lib and the lib/ beside"
        << std::endl;
    out << "the data directory; then the lib/ of the installation." << std::endl;
}

void PrintVersion(std::ostream& out) {
    out << "ostrel " << kProgramVersion << std::endl;
    // CanonicalizeId works on id in place; id.second is then used as the data directory in the
    // rest of this function.
    DatabaseId id(0, "");
    CanonicalizeId(id);
    // A library counts as found when its Index file can be opened. If not, the places tried are
    // listed instead, and the version request still ends with status 0.
    if (!std::ifstream(id.second + "/Index").is_open()) {
        out << "Data library: none found; data directories tried: " << placesText() << std::endl;
        printDefaultFilePlaces(out);
        return;
    }
    const SDataLibraryInfo info = ReadDataLibraryInfo(id.second);
    out << "Data library: "
        << (info.m_evaluation.empty() ? std::string("not named by its README") : info.m_evaluation);
    if (!info.m_converterVersion.empty()) {
        out << ", converted by ostrel-convert " << info.m_converterVersion;
    }
    out << std::endl;
    out << "Data directory: " << id.second << std::endl;
    // Stray files are looked for only in a directory recognised as the converter's; elsewhere
    // other files draw no note.
    if (IsConverterDirectory(id.second)) {
        const std::vector<std::string> strays = StrayDataFiles(id.second);
        for (const std::string& stray : strays) {
            out << "Note: " << stray << " is not a file ostrel-convert writes; it is not read"
                << std::endl;
        }
    }
    printDefaultFilePlaces(out);
}

void PrintDataPlaces(std::ostream& out) {
    out << "Data directories tried: " << placesText() << std::endl;
}

// Looks for a help or version request before anything else and returns silently at the first
// argument it cannot pass over. Stopping at every other long option matters, because the argument
// after it may be its value: in "--output-dir --help" no help is wanted.
void AnswerInformationSwitches(int argc, const char* const* argv) {
    bool haveConfigFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        answerInformationSwitch(argument);
        const bool fileName = argument.empty() || argument.front() != '-';
        // A first file name is passed over, so "run.txt --help" is answered; a second one ends the
        // look and ReadCommandLine reports it.
        if (fileName ? haveConfigFile : !answerHelpLetter(argument)) {
            return;
        }
        haveConfigFile = haveConfigFile || fileName;
    }
}

void ReadCommandLine(int argc, const char* const* argv, Options& options) {
    // Only these three fields are reset. The output directory and the exports keep what the caller
    // passed in, so an Options object used twice would carry over earlier requests.
    options.m_interactive = true;
    options.m_quiet = false;
    options.m_configFile.clear();
    // A separate flag is needed because an empty argument also counts as a config file name, so an
    // empty m_configFile does not prove that none was given.
    bool haveConfigFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        answerInformationSwitch(argument);
        // "--" alone has size 2 and goes on to readSwitches, which refuses it. The index returned
        // by readLongOption replaces i, so values already used are skipped.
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
    // This can be judged only after the loop, since --seed may stand before --mcpl. A sphere
    // radius of 0 passes without a particle list, as it cannot be told from no sphere here.
    if (!AsksParticleFile(exports) && (exports.m_mcplSphere != 0.0 || exports.m_seed)) {
        std::cerr << "--mcpl-sphere and --seed describe the photons of --mcpl N, which is not "
                     "given"
                  << std::endl;
        std::cerr << kUsageLine << std::endl;
        throw ProgramExit{-1};
    }
}

}  // namespace ostrel

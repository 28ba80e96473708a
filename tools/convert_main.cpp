// ostrel-convert: builds an Ostrel data directory from an ENDF-6 decay library and AME2020.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "conversion_report.h"
#include "converter.h"

namespace {

using ostrel::convert::SConverterOptions;

// Runs the converter from the command line. The arguments become one options structure, together
// with a text of the command itself for the generated README; the conversion then runs with an
// optional progress callback, and its result is printed. The summary and the help asked for go to
// standard output, while warnings, progress and errors go to the error stream, so the summary can
// be redirected alone. The exit status tells a wrong command line (2) from a conversion that
// failed (1).
constexpr int kExitUsage = 2;

void printUsage(std::ostream& out) {
    out << "Usage: ostrel-convert ENDF_DIR MASS_TABLE OUT_DIR [options]\n"
           "  ENDF_DIR     directory of ENDF-6 radioactive decay files (*.endf)\n"
           "  MASS_TABLE   AME2020 atomic mass table (mass.mas20 layout)\n"
           "  OUT_DIR      data directory to write (empty, new, or written by ostrel-convert)\n"
           "Options:\n"
           "  --sfy DIR           ENDF-6 spontaneous fission yields: write the fission\n"
           "                      products and nu-bar of every fissioning nuclide\n"
           "  --nfy DIR           ENDF-6 neutron-induced fission yields, for stand-ins\n"
           "  --photoat DIR       ENDF-6 photo-atomic files: write the attenuation table\n"
           "                      of every element\n"
           "  --matrix-z Z        atomic number of the bremsstrahlung matrix for every\n"
           "                      emitter (default: the emitter's own element)\n"
           "  --skip-unreadable   leave out evaluation files that cannot be read, with a\n"
           "                      warning, instead of stopping\n"
           "  --quiet             no progress line\n"
           "  -h, --help          this text\n";
}

// Used only for the recorded command: my data is written as 'my data', while parsing goes on with
// the raw word.
std::string quoted(const std::string& word) {
    return word.find_first_of(" \t'\"") == std::string::npos ? word : "'" + word + "'";
}

struct SCommandLine {
    SConverterOptions options;
    bool quiet = false;
    bool help = false;
};

// Throws std::invalid_argument with the message for the user.
SCommandLine parseCommandLine(int argc, char** argv) {
    SCommandLine line;
    std::vector<std::string> positional;
    // Starts from the plain tool name instead of argv[0], so the README does not depend on the
    // path the program was started by.
    std::string command = "ostrel-convert";
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        command += " " + quoted(word);
        if (word == "-h" || word == "--help") {
            line.help = true;
        } else if (word == "--quiet") {
            line.quiet = true;
        } else if (word == "--skip-unreadable") {
            line.options.skipUnreadable = true;
        } else if (word == "--sfy" || word == "--nfy" || word == "--photoat") {
            if (i + 1 >= argc) {
                throw std::invalid_argument(word + " needs a directory");
            }
            // Advancing i consumes the value, so the loop does not see it again as an option or a
            // positional argument. The value is taken as it stands, and a repeated option
            // overwrites the earlier one.
            const std::string value = argv[++i];
            command += " " + quoted(value);
            (word == "--sfy"   ? line.options.spontaneousYieldDirectory
             : word == "--nfy" ? line.options.inducedYieldDirectory
                               : line.options.photoAtomicDirectory) = value;
        } else if (word == "--matrix-z") {
            if (i + 1 >= argc) {
                throw std::invalid_argument("--matrix-z needs an atomic number");
            }
            const std::string value = argv[++i];
            command += " " + quoted(value);
            char* end = nullptr;
            const double z = std::strtod(value.c_str(), &end);
            // Three cases fail: nothing parsed (abc), text after the number (13x), and a value out
            // of range. The range test is written as a negation so that NaN, for which both
            // comparisons are false, is refused too. Fractions such as 7.4 pass, as an effective
            // atomic number. Zero cannot be given, because 0 in the options means the emitter's
            // own element.
            if (end == value.c_str() || *end != '\0' || !(z >= 1.0 && z <= 111.0)) {
                throw std::invalid_argument("--matrix-z " + value +
                                            ": not an atomic number from 1 to 111");
            }
            line.options.matrixZ = z;
        } else if (word.size() > 1 && word[0] == '-') {
            // The length test above lets a lone - through as a positional argument.
            throw std::invalid_argument("unknown option " + word);
        } else {
            positional.push_back(word);
        }
    }
    // Help returns before the positional arguments are counted, so -h works alone. An unknown
    // option or a bad value on the same line still throws, since the loop has run to its end by
    // then.
    if (line.help) {
        return line;
    }
    if (positional.size() != 3) {
        throw std::invalid_argument("expected ENDF_DIR, MASS_TABLE and OUT_DIR, got " +
                                    std::to_string(positional.size()) + " arguments");
    }
    line.options.evaluationDirectory = positional[0];
    line.options.massTable = positional[1];
    line.options.outputDirectory = positional[2];
    line.options.command = command;
    return line;
}

// One line on the error stream, rewritten in place on a terminal; otherwise a line at every
// tenth of the files, so logs stay short.
ostrel::convert::ProgressCallback progressLine(bool quiet) {
    if (quiet) {
        // A null callback is valid: RunConversion tests it before each call.
        return nullptr;
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    return [terminal](std::size_t done, std::size_t total, const std::string&) {
        if (terminal) {
            // The carriage return goes back to the start of the line, so each count overwrites the
            // last; the newline after the final file keeps later output off that line.
            std::fprintf(stderr, "\rReading evaluation files: %zu / %zu", done, total);
            if (done == total) {
                std::fputc('\n', stderr);
            }
        } else if (done == total || (done * 10) / total != ((done - 1) * 10) / total) {
            // Prints when the integer number of tenths changes. With 25 files, done = 2 gives 20 /
            // 25 = 0 and done = 3 gives 30 / 25 = 1, so the third file prints a line. With ten
            // files or fewer each one prints. done counts from 1, so done - 1 does not wrap below
            // zero.
            std::fprintf(stderr, "Reading evaluation files: %zu / %zu\n", done, total);
        }
    };
}

}  // namespace

int main(int argc, char** argv) {
    SCommandLine line;
    try {
        line = parseCommandLine(argc, argv);
    } catch (const std::invalid_argument& error) {
        // Only a mistake in the arguments brings up the usage text; a failed conversion prints its
        // message alone.
        std::cerr << "ostrel-convert: " << error.what() << "\n";
        printUsage(std::cerr);
        return kExitUsage;
    }
    if (line.help) {
        std::cout << "ostrel-convert " << ostrel::convert::ConverterVersion() << "\n";
        printUsage(std::cout);
        return EXIT_SUCCESS;
    }
    try {
        const auto result = ostrel::convert::RunConversion(line.options, progressLine(line.quiet));
        // Warnings come back with the result, so they are printed after the progress line has
        // ended and do not break into it.
        for (const std::string& warning : result.warnings) {
            std::cerr << "ostrel-convert: warning: " << warning << "\n";
        }
        std::cout << "Wrote " << result.filesWritten << " files (" << result.bytesWritten
                  << " bytes) to " << line.options.outputDirectory << "\n"
                  << ostrel::convert::SummaryCounts(result.summary) << "\n"
                  << ostrel::convert::SummaryDetails(result.summary);
    } catch (const std::exception& error) {
        // Catches more than CConvertError: the directory writer also throws std::length_error and
        // std::logic_error, for names that do not fit their columns or occur twice.
        std::cerr << "ostrel-convert: error: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

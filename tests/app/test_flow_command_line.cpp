// Tests of the ostrel command line and its help text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "options.h"
#include "program_exit.h"

namespace ostrel {
namespace {

const std::string kUsage = std::string(kUsageLine) + "\n";
const char* const kUsageFirstLine =
    "Usage: ostrel [-hq] [--help] [--version] [--output-dir DIR] [--json [-]]\n";

struct CommandLineCase {
    std::vector<const char*> args;  // after the program name
    int status;                     // -2: no exit, the options below hold
    std::string errors;
    bool interactive;
    bool quiet;
    std::string configFile;
};

// The case as its test's name shows it.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << "ostrel";
    for (const char* argument : c.args) {
        *os << " " << ::testing::PrintToString(argument);
    }
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, FillsOptionsOrEnds) {
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv = {"ostrel"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    int status = -2;
    ::testing::internal::CaptureStderr();
    try {
        // ReadCommandLine ends the run by throwing ProgramExit, which lets the test read the
        // status without the process ending.
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), options);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    // The short -h prints its help on standard error, so the expected help stands in the errors
    // column.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status, c.status);
    // After an exit the options are not compared, so the last three columns of those rows have no
    // effect.
    if (status == -2) {
        EXPECT_EQ(options.m_interactive, c.interactive);
        EXPECT_EQ(options.m_quiet, c.quiet);
        EXPECT_EQ(options.m_configFile, c.configFile);
    }
}

// A refused switch is named, with its group.
std::string Unrecognized(const std::string& what) {
    return "Unrecognized switch " + what + "\n" + kUsage;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, -2, "", true, false, ""},
        CommandLineCase{{"-q"}, -2, "", true, true, ""},
        CommandLineCase{{"run.cfg"}, -2, "", false, false, "run.cfg"},
        CommandLineCase{{"-q", "run.cfg", "-q"}, -2, "", false, true, "run.cfg"},
        // -h is --help: the help on standard output, nothing on the error stream.
        CommandLineCase{{"-h"}, 0, "", true, false, ""},
        CommandLineCase{{"-qh"}, 0, "", true, true, ""},
        CommandLineCase{{"-hx"}, 0, "", true, false, ""},
        CommandLineCase{{"run.cfg", "-h"}, 0, "", false, false, ""},
        CommandLineCase{{"-xh"}, -1, Unrecognized("'x' in '-xh'"), true, false, ""},
        CommandLineCase{{"-"}, -1, Unrecognized("'-'"), true, false, ""},
        CommandLineCase{{"-Q"}, -1, Unrecognized("'Q' in '-Q'"), true, false, ""},
        CommandLineCase{{"-qqz"}, -1, Unrecognized("'z' in '-qqz'"), true, true, ""},
        // A long option the program does not know is named.
        CommandLineCase{{"--verbose"},
                        -1,
                        std::string("Unrecognized option '--verbose'\n") + kUsage,
                        true,
                        false,
                        ""},
        CommandLineCase{
            {"a.cfg", "b.cfg"},
            -1,
            std::string("Too many arguments: 'b.cfg' after the config file 'a.cfg'.\n") + kUsage,
            false,
            false,
            ""}));

// -h and --help print one help on standard output: the usage line with every long switch,
// the words of a problem, and where the data and the default bin files are looked for.
TEST(Help, TheShortAndTheLongSwitchPrintTheWholeHelp) {
    std::ostringstream out;
    PrintHelp(out);
    const std::string text = out.str();
    EXPECT_EQ(text.find(kUsage), 0u);
    for (const char* part :
         {"  -h, --help: ", "  --version: ", "  --json -, --csv -: ",
          "[units atom|weight|Bq|Ci] [mass <grams>]", "age <number> [s|min|h|d|y]", "dfltbrem.dat",
          "the lib/ beside\nthe data directory"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    for (const char* switches : {"-h", "--help", "-qh"}) {
        const char* const argv[] = {"ostrel", switches};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = -2;
        try {
            AnswerInformationSwitches(2, argv);
        } catch (const ProgramExit& exit) {
            status = exit.m_status;
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << switches;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), text) << switches;
        EXPECT_EQ(status, 0) << switches;
    }
}

// The usage line after an error names every long switch.
TEST(Help, TheUsageLineListsTheLongSwitches) {
    for (const char* name : {"--help", "--version", "--output-dir", "--json", "--csv", "--html",
                             "--mcpl ", "--mcpl-neutrons", "--mcpl-sphere", "--seed"}) {
        EXPECT_NE(kUsage.find(name), std::string::npos) << name;
    }
}

struct InformationCase {
    std::vector<const char*> args;  // after the program name
    int status;                     // -2: not answered here
    const char* firstLine;          // of standard output
};

// The case as its test's name shows it.
void PrintTo(const InformationCase& c, std::ostream* os) {
    *os << "ostrel";
    for (const char* argument : c.args) {
        *os << " " << ::testing::PrintToString(argument);
    }
}

class InformationSwitches : public ::testing::TestWithParam<InformationCase> {};

// --help and --version are answered on standard output before the data library is loaded,
// unless an argument before them is one the ordinary reading acts on by itself.
TEST_P(InformationSwitches, AreAnsweredBeforeAnythingElse) {
    std::vector<const char*> argv = {"ostrel"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    int status = -2;
    ::testing::internal::CaptureStdout();
    try {
        // Returns normally when it leaves the arguments to ReadCommandLine, and the status then
        // stays -2.
        AnswerInformationSwitches(static_cast<int>(argv.size()), argv.data());
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, GetParam().status);
    // Takes the first line with its line end. On empty output find gives npos, npos + 1 wraps to
    // 0, and the empty result matches the empty string in the table.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, InformationSwitches,
    ::testing::Values(InformationCase{{"--help"}, 0, kUsageFirstLine},
                      InformationCase{{"-q", "run.cfg", "--help"}, 0, kUsageFirstLine},
                      InformationCase{{"-h"}, 0, kUsageFirstLine},
                      InformationCase{{"-qqh", "run.cfg"}, 0, kUsageFirstLine},
                      InformationCase{{"--version"}, 0, "ostrel " OSTREL_VERSION "\n"},
                      InformationCase{{"--version", "--help"}, 0, "ostrel " OSTREL_VERSION "\n"},
                      InformationCase{{"-h", "--version"}, 0, kUsageFirstLine},
                      InformationCase{{"-xh"}, -2, ""}, InformationCase{{"-x", "--help"}, -2, ""},
                      InformationCase{{"a.cfg", "b.cfg", "--help"}, -2, ""},
                      InformationCase{{"run.cfg"}, -2, ""}, InformationCase{{"--helps"}, -2, ""}));

// ReadCommandLine answers --help too when it reaches it. Unlike -h, it prints on standard output,
// and the -q read before it does not silence it.
TEST(InformationSwitches, ReadCommandLineAnswersThemInTheirTurn) {
    const char* const argv[] = {"ostrel", "-q", "--help"};
    Options options;
    int status = -2;
    ::testing::internal::CaptureStdout();
    try {
        ReadCommandLine(3, argv, options);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find(kUsage), 0u);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace ostrel

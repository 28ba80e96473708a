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

const char* const kUsage = "Usage: ostrel [-hq] [config file]\n";
const char* const kHelp =
    "Usage: ostrel [-hq] [config file]\n"
    "  -h: this help\n"
    "  -q: quiet (suppress output to stdout)\n"
    "  config file: a file containing what would otherwise be input on stdin.\n"
    "If the config file is not specified, ostrel accepts input interactively\n"
    "from stdin.\n";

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
        ReadCommandLine(static_cast<int>(argv.size()), argv.data(), options);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(status, c.status);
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
        CommandLineCase{{"-h"}, 0, kHelp, true, false, ""},
        CommandLineCase{{"-qh"}, 0, kHelp, true, true, ""},
        CommandLineCase{{"-hx"}, 0, kHelp, true, false, ""},
        CommandLineCase{{"run.cfg", "-h"}, 0, kHelp, false, false, ""},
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

TEST(Help, PrintsSixLines) {
    std::ostringstream out;
    PrintHelp(out);
    EXPECT_EQ(out.str(), kHelp);
}

// The long help keeps the six lines and adds the long switches and the words of a problem.
TEST(Help, TheLongFormAddsTheLongSwitchesAndTheProblemWords) {
    std::ostringstream out;
    PrintHelp(out, true);
    const std::string text = out.str();
    EXPECT_NE(text.find("  --version: "), std::string::npos);
    EXPECT_NE(text.find("[units atom|weight|Bq|Ci] [mass <grams>]"), std::string::npos);
    EXPECT_NE(text.find("age <number> [s|min|h|d|y]"), std::string::npos);
    EXPECT_EQ(text.find(kUsage), 0u);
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
        AnswerInformationSwitches(static_cast<int>(argv.size()), argv.data());
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, InformationSwitches,
    ::testing::Values(InformationCase{{"--help"}, 0, kUsage},
                      InformationCase{{"-q", "run.cfg", "--help"}, 0, kUsage},
                      InformationCase{{"--version"}, 0, "ostrel " OSTREL_VERSION "\n"},
                      InformationCase{{"--version", "--help"}, 0, "ostrel " OSTREL_VERSION "\n"},
                      InformationCase{{"-h", "--version"}, -2, ""},
                      InformationCase{{"-x", "--help"}, -2, ""},
                      InformationCase{{"a.cfg", "b.cfg", "--help"}, -2, ""},
                      InformationCase{{"run.cfg"}, -2, ""}, InformationCase{{"--helps"}, -2, ""}));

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

// Tests of the ostrel-convert program: arguments, exit statuses, messages, summary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "converter_test_support.h"

namespace ostrel::convert {
namespace {

using testing::CScratchDirectory;
using testing::kEvaluationDir;
using testing::kMalformedDir;
using testing::kMassTable;
using testing::ReadText;

// The status stays -1 until a run has ended normally, a value that none of the expected statuses
// 0, 1 and 2 can match.
struct SRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program through the shell and collects both streams from files in the scratch
// directory. The arguments go to the shell as they are, so callers must quote paths. Each call
// overwrites the two files, so one scratch directory serves several runs.
SRun run(const CScratchDirectory& scratch, const std::string& arguments) {
    const std::string out = scratch / "stdout.txt";
    const std::string err = scratch / "stderr.txt";
    const std::string command = std::string("'") + OSTREL_CONVERT_EXE + "' " + arguments + " > '" +
                                out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    SRun result;
    // Without a normal exit there is no exit status to read. A crash of the program alone usually
    // comes back from the shell as 128 plus the signal number, which matches no expected status
    // either.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

// The first two arguments, each in quotes; the caller adds the output directory.
std::string inputs() {
    return "'" + kEvaluationDir + "' '" + kMassTable + "'";
}

TEST(ConvertProgram, HelpNamesTheArgumentsAndOptions) {
    const CScratchDirectory scratch;
    const SRun help = run(scratch, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: ostrel-convert ENDF_DIR MASS_TABLE OUT_DIR"),
              std::string::npos);
    EXPECT_NE(help.out.find("--matrix-z Z"), std::string::npos);
}

struct SUsageCase {
    // Split by the shell: "a b" arrives as two arguments, the empty string as none.
    const char* arguments;
    const char* message;
};

// The case as its test's name shows it.
void PrintTo(const SUsageCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.arguments);
}

class UsageErrorTest : public ::testing::TestWithParam<SUsageCase> {};

TEST_P(UsageErrorTest, ExitsWithStatusTwoAndSaysWhy) {
    const CScratchDirectory scratch;
    const SRun result = run(scratch, GetParam().arguments);
    // Status 2 is for wrong usage and 1 for input that cannot be read. The names a, b and c stand
    // for no real input, so 2 also shows that the arguments are checked before the files.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Usage:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageErrorTest,
                         ::testing::Values(SUsageCase{"", "got 0 arguments"},
                                           SUsageCase{"a b", "got 2 arguments"},
                                           SUsageCase{"a b c --fast", "unknown option --fast"},
                                           SUsageCase{"a b c --matrix-z", "needs an atomic"},
                                           SUsageCase{"a b c --matrix-z 0", "not an atomic"},
                                           SUsageCase{"a b c --matrix-z 8x", "not an atomic"}));

TEST(ConvertProgram, WritesTheDirectoryAndItsSummary) {
    const CScratchDirectory scratch;
    const SRun result = run(scratch, inputs() + " '" + (scratch / "out") + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Nuclides written:       22"), std::string::npos) << result.out;
    // Two of the three are the fission modes of Cf-252 and Fm-258.
    EXPECT_NE(result.out.find("Decay modes left out (3):"), std::string::npos);
    EXPECT_NE(result.out.find("Cf-252 (dec-098_Cf_252.endf): SF (RTYP 6, BR 0.03092): fission"),
              std::string::npos);
    // Progress and warnings go to the error stream, so standard output holds the summary alone.
    EXPECT_NE(result.err.find("Reading evaluation files: 17 / 17"), std::string::npos);
    EXPECT_NE(result.err.find("warning: "), std::string::npos);  // the shifted Li-9 file
    EXPECT_NE(
        ReadText(scratch / "out/README").find("Command:      ostrel-convert " + kEvaluationDir),
        std::string::npos);
}

TEST(ConvertProgram, UnreadableInputNamesFileAndLine) {
    const CScratchDirectory scratch;
    const SRun malformed = run(scratch, "--quiet '" + kMalformedDir + "' '" + kMassTable + "' '" +
                                            (scratch / "out") + "'");
    EXPECT_EQ(malformed.status, 1);
    // Fields are 11 columns wide, so field 5 starts at 4 x 11 + 1 = 45 and ends at 55.
    EXPECT_NE(malformed.err.find("dec-027_Co_060.endf:8: field 5 (columns 45-55) '1.00x000+0' "
                                 "is not an ENDF-6 number"),
              std::string::npos)
        << malformed.err;
    // A failed run prints no summary.
    EXPECT_TRUE(malformed.out.empty());

    // The evaluation is good this time, so only the missing mass table can cause the error.
    const SRun noTable = run(scratch, "--quiet '" + kEvaluationDir + "' '" +
                                          (scratch / "none.txt") + "' '" + (scratch / "out") + "'");
    EXPECT_EQ(noTable.status, 1);
    EXPECT_NE(noTable.err.find("none.txt: cannot open the mass table"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::convert

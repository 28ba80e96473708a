// Tests of the command-line options of the outputs for other programs and of the output directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "export_outputs.h"
#include "options.h"
#include "program_exit.h"

namespace ostrel {
namespace {

// Follows the message on the error stream whenever a command line is refused.
const std::string kUsage = std::string(kUsageLine) + "\n";

// `options` is worth checking just while `status` is still -2; after an exit it holds whatever was
// read up to that point.
struct Parsed {
    int status = -2;  // -2: no exit
    std::string errors;
    Options options;
};

// Takes the arguments by value so that the program name can be put in front, where `argv[0]`
// belongs.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "ostrel");
    Parsed parsed;
    ::testing::internal::CaptureStderr();
    // Catching the exit here lets control reach the end of the capture below; otherwise the error
    // stream would stay redirected for the tests that follow.
    try {
        ReadCommandLine(static_cast<int>(args.size()), args.data(), parsed.options);
    } catch (const ProgramExit& exit) {
        parsed.status = exit.m_status;
    }
    parsed.errors = ::testing::internal::GetCapturedStderr();
    return parsed;
}

// Mixes both ways of giving a value, `--mcpl=1000` and `--mcpl-sphere 2.5`. It also puts `-q`
// right after `--json`, which must be read as a switch of its own and not as the value of
// `--json`.
TEST(ExportOptions, AreReadWithTheirValuesBesideTheOtherArguments) {
    const Parsed parsed = Parse({"--json", "-q", "--csv", "--html", "--output-dir", "out",
                                 "--mcpl=1000", "--mcpl-sphere", "2.5", "--seed", "42", "run.cfg"});
    // ASSERT, since the options mean nothing after an exit; the captured message then says why.
    ASSERT_EQ(parsed.status, -2) << parsed.errors;
    const Options::ExportRequests& exports = parsed.options.m_exports;
    EXPECT_TRUE(exports.asks("--json") && exports.asks("--csv") && exports.asks("--html"));
    EXPECT_TRUE(parsed.options.m_quiet);
    EXPECT_EQ(parsed.options.m_outputDir, "out");
    EXPECT_EQ(exports.count("--mcpl"), 1000u);
    EXPECT_DOUBLE_EQ(exports.m_mcplSphere, 2.5);
    EXPECT_EQ(exports.m_seed, 42u);
    EXPECT_EQ(parsed.options.m_configFile, "run.cfg");
    EXPECT_FALSE(parsed.options.m_interactive);
}

// `count` gives an empty optional for a switch that was not given, so that case stays distinct
// from a number.
TEST(ExportOptions, WithoutThemNothingIsRequested) {
    const Parsed parsed = Parse({"run.cfg"});
    const Options::ExportRequests& exports = parsed.options.m_exports;
    EXPECT_TRUE(exports.m_switches.empty());
    EXPECT_FALSE(exports.count("--mcpl").has_value());
    EXPECT_TRUE(parsed.options.m_outputDir.empty());
}

// Each row breaks one rule, and the error stream must hold exactly that row's message and the
// usage line.
TEST(ExportOptions, BadValuesAreNamedAndEndTheRun) {
    struct Case {
        std::vector<const char*> args;
        std::string message;
    };
    // A count has to come to a whole number from 1 to the 64-bit maximum. So 1.5e0 (1.5), 1e-3
    // (0.001) and 2.55e1 (25.5) fail as fractions, 0e5 as zero and 1e20 as too large, while 1e and
    // e6 lack the digits after or before the exponent sign.
    const Case cases[] = {
        {{"--mcpl", "-5"}, "--mcpl: '-5' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "0"}, "--mcpl: '0' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "1.5e0"},
         "--mcpl: '1.5e0' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "1e-3"},
         "--mcpl: '1e-3' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "1e20"},
         "--mcpl: '1e20' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "1e"}, "--mcpl: '1e' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "e6"}, "--mcpl: 'e6' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "0e5"},
         "--mcpl: '0e5' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "99999999999999999999"},
         "--mcpl: '99999999999999999999' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl"}, "--mcpl: a value must follow"},
        {{"--mcpl", "10", "--mcpl-sphere", "-1"},
         "--mcpl-sphere: '-1' is not a radius in cm (a finite number, at least 0)"},
        {{"--mcpl", "10", "--mcpl-sphere", "inf"},
         "--mcpl-sphere: 'inf' is not a radius in cm (a finite number, at least 0)"},
        {{"--mcpl", "10", "--mcpl-sphere", "2cm"},
         "--mcpl-sphere: '2cm' is not a radius in cm (a finite number, at least 0)"},
        // Finite in double but beyond the float of the file's positions: written as +-inf.
        {{"--mcpl", "10", "--mcpl-sphere", "1e300"},
         "--mcpl-sphere: '1e300' is not a radius the particle file can hold (single-precision "
         "positions: at most 3.40282e+38 cm)"},
        {{"--mcpl", "10", "--seed", "-1"},
         "--seed: '-1' is not a seed (a whole number from 0 to 18446744073709551615)"},
        {{"--seed", "3"},
         "--mcpl-sphere and --seed describe the photons of --mcpl N, which is not given"},
        {{"--mcpl-neutrons", "-5"},
         "--mcpl-neutrons: '-5' is not a number of neutrons (a whole number, at least 1)"},
        {{"--mcpl-neutrons", "0"},
         "--mcpl-neutrons: '0' is not a number of neutrons (a whole number, at least 1)"},
        {{"--mcpl-neutrons", "2.55e1"},
         "--mcpl-neutrons: '2.55e1' is not a number of neutrons (a whole number, at least 1)"},
        {{"--mcpl-neutrons"}, "--mcpl-neutrons: a value must follow"},
        {{"--output-dir="}, "--output-dir: '' is not a directory name"},
        {{"--json=yes"}, "--json: 'yes' is not '-' (standard output), the one value --json takes"},
        {{"--csv=out.csv"},
         "--csv: 'out.csv' is not '-' (standard output), the one value --csv takes"},
        {{"--html=-"}, "--html takes no value"},
        {{"--json", "-", "--csv=-"},
         "--json - and --csv -: only one result can go to standard output"},
        {{"--jsno"}, "Unrecognized option '--jsno'"},
    };
    // Every row gets a config file at its end, so the option under test is the one thing wrong
    // with the line.
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("run.cfg");
        // With run.cfg behind it, a final `--mcpl` or `--mcpl-neutrons` would take that name as
        // its value, and "a value must follow" could not come up. The test goes by the prefix, so
        // a new row ending in something like `--mcpl=5` would lose its config file too.
        if (std::string(c.args.back()).rfind("--mcpl", 0) == 0) {
            args.pop_back();  // the value is missing at the end of the line
        }
        const Parsed parsed = Parse(args);
        EXPECT_EQ(parsed.status, -1) << c.message;
        EXPECT_EQ(parsed.errors, c.message + "\n" + kUsage);
    }
}

// A count may be written with an exponent when it comes to a whole number.
TEST(ExportOptions, ACountWrittenWithAnExponentIsTheWholeNumberItComesTo) {
    // 2.5e3 is whole because the exponent moves the point past the last digit, and 1000e-3 comes
    // to exactly 1.
    struct Case {
        const char* text;
        std::uint64_t count;
    };
    // The last row is the largest 64-bit number, 2^64 - 1. A double has 53 significant bits and
    // would round it to 2^64, so the conversion has to keep every digit.
    for (const Case& c : {Case{"1e6", 1000000u}, Case{"1E6", 1000000u}, Case{"2.5e3", 2500u},
                          Case{"1e+2", 100u}, Case{"1000e-3", 1u}, Case{"7", 7u},
                          Case{"1.8446744073709551615e19", 18446744073709551615u}}) {
        // Photons and neutrons must accept the same spellings, so each text goes through both
        // switches.
        const Parsed photons = Parse({"--mcpl", c.text, "run.cfg"});
        ASSERT_EQ(photons.status, -2) << c.text << ": " << photons.errors;
        EXPECT_EQ(photons.options.m_exports.count("--mcpl"), c.count) << c.text;
        const Parsed neutrons = Parse({"--mcpl-neutrons", c.text, "run.cfg"});
        ASSERT_EQ(neutrons.status, -2) << c.text << ": " << neutrons.errors;
        EXPECT_EQ(neutrons.options.m_exports.count("--mcpl-neutrons"), c.count) << c.text;
    }
}

// "-" after --json or --csv sends that result to standard output; alone they name the file.
TEST(ExportOptions, AResultGoesToStandardOutputWithTheValueDash) {
    // The dash is given as a separate argument here and joined as `--csv=-` below. In neither case
    // may it be taken for the config file.
    const Parsed json = Parse({"--json", "-", "run.cfg"});
    ASSERT_EQ(json.status, -2) << json.errors;
    EXPECT_TRUE(json.options.m_exports.asks("--json") &&
                json.options.m_exports.m_jsonToStandardOutput);
    EXPECT_FALSE(json.options.m_exports.m_csvToStandardOutput);
    EXPECT_EQ(json.options.m_configFile, "run.cfg");
    // `--json` without a dash may stand beside `--csv=-`, since just one of the two then goes to
    // standard output.
    const Parsed csv = Parse({"--csv=-", "--json", "run.cfg"});
    ASSERT_EQ(csv.status, -2) << csv.errors;
    EXPECT_TRUE(csv.options.m_exports.asks("--csv") && csv.options.m_exports.m_csvToStandardOutput);
    EXPECT_TRUE(csv.options.m_exports.asks("--json"));
    EXPECT_FALSE(csv.options.m_exports.m_jsonToStandardOutput);
}

// Gives the message of a refused directory, or an empty string when the check returns normally.
std::string Refusal(const std::string& directory) {
    ::testing::internal::CaptureStderr();
    int status = -2;
    try {
        CheckOutputDirectory(directory);
    } catch (const ProgramExit& exit) {
        status = exit.m_status;
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    return status == -2 ? std::string() : errors;
}

// Works in a new directory of its own and takes it through each state in turn; the steps depend on
// their order.
TEST(OutputDirectory, IsRefusedWhenMissingNotADirectoryOrUnwritable) {
    std::string scratch =
        (std::filesystem::temp_directory_path() / "ostrel-outdir-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, which is why `scratch` is a writable string and is
    // copied to `directory` only afterwards. ASSERT, because every path below is built on it.
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
    const std::string directory = scratch;
    const std::string file = directory + "/plain";
    // The temporary stream closes at the end of this statement, so the file exists before the
    // checks begin.
    std::ofstream(file) << "x";

    // An empty name is what the options hold when no `--output-dir` was given, so it has to pass.
    EXPECT_EQ(Refusal(""), "");
    EXPECT_EQ(Refusal(directory), "");
    EXPECT_EQ(Refusal(directory + "/nosuch"),
              "Output directory '" + directory + "/nosuch' does not exist\n");
    EXPECT_EQ(Refusal(file), "Output directory '" + file + "' is not a directory\n");
    // The probe leaves nothing behind.
    EXPECT_EQ(std::remove(file.c_str()), 0);
    // Permission bits do not stop root from writing, so mode 0555 would refuse nothing there. The
    // plain file had to be removed before this, because deleting an entry needs write permission
    // on its directory.
    if (::geteuid() != 0) {
        ::chmod(scratch.c_str(), 0555);
        EXPECT_EQ(Refusal(directory), "Output directory '" + directory + "' is not writable\n");
        ::chmod(scratch.c_str(), 0755);
    } else {
        std::printf("running as root: a read-only directory is writable; /proc stands in\n");
        // New files cannot be created in /proc even by root, so the same message can be checked.
        EXPECT_EQ(Refusal("/proc"), "Output directory '/proc' is not writable\n");
    }
    // `rmdir` removes only an empty directory, so its success shows that none of the checks left a
    // file in it.
    EXPECT_EQ(::rmdir(scratch.c_str()), 0);
}

}  // namespace
}  // namespace ostrel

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

const std::string kUsage = "Usage: ostrel [-hq] [config file]\n";

struct Parsed {
    int status = -2;  // -2: no exit
    std::string errors;
    Options options;
};

Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "ostrel");
    Parsed parsed;
    ::testing::internal::CaptureStderr();
    try {
        ReadCommandLine(static_cast<int>(args.size()), args.data(), parsed.options);
    } catch (const ProgramExit& exit) {
        parsed.status = exit.m_status;
    }
    parsed.errors = ::testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(ExportOptions, AreReadWithTheirValuesBesideTheOtherArguments) {
    const Parsed parsed = Parse({"--json", "-q", "--csv", "--html", "--output-dir", "out",
                                 "--mcpl=1000", "--mcpl-sphere", "2.5", "--seed", "42", "run.cfg"});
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

TEST(ExportOptions, WithoutThemNothingIsRequested) {
    const Parsed parsed = Parse({"run.cfg"});
    const Options::ExportRequests& exports = parsed.options.m_exports;
    EXPECT_TRUE(exports.m_switches.empty());
    EXPECT_FALSE(exports.count("--mcpl").has_value());
    EXPECT_TRUE(parsed.options.m_outputDir.empty());
}

TEST(ExportOptions, BadValuesAreNamedAndEndTheRun) {
    struct Case {
        std::vector<const char*> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--mcpl", "-5"}, "--mcpl: '-5' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "0"}, "--mcpl: '0' is not a number of photons (a whole number, at least 1)"},
        {{"--mcpl", "1e3"},
         "--mcpl: '1e3' is not a number of photons (a whole number, at least 1)"},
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
        {{"--mcpl-neutrons", "1e3"},
         "--mcpl-neutrons: '1e3' is not a number of neutrons (a whole number, at least 1)"},
        {{"--mcpl-neutrons"}, "--mcpl-neutrons: a value must follow"},
        {{"--output-dir="}, "--output-dir: '' is not a directory name"},
        {{"--json=yes"}, "--json takes no value"},
        {{"--jsno"}, "Unrecognized option '--jsno'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("run.cfg");
        if (std::string(c.args.back()).rfind("--mcpl", 0) == 0) {
            args.pop_back();  // the value is missing at the end of the line
        }
        const Parsed parsed = Parse(args);
        EXPECT_EQ(parsed.status, -1) << c.message;
        EXPECT_EQ(parsed.errors, c.message + "\n" + kUsage);
    }
}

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

TEST(OutputDirectory, IsRefusedWhenMissingNotADirectoryOrUnwritable) {
    std::string scratch =
        (std::filesystem::temp_directory_path() / "ostrel-outdir-XXXXXX").string();
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
    const std::string directory = scratch;
    const std::string file = directory + "/plain";
    std::ofstream(file) << "x";

    EXPECT_EQ(Refusal(""), "");
    EXPECT_EQ(Refusal(directory), "");
    EXPECT_EQ(Refusal(directory + "/nosuch"),
              "Output directory '" + directory + "/nosuch' does not exist\n");
    EXPECT_EQ(Refusal(file), "Output directory '" + file + "' is not a directory\n");
    // The probe leaves nothing behind.
    EXPECT_EQ(std::remove(file.c_str()), 0);
    if (::geteuid() != 0) {
        ::chmod(scratch.c_str(), 0555);
        EXPECT_EQ(Refusal(directory), "Output directory '" + directory + "' is not writable\n");
        ::chmod(scratch.c_str(), 0755);
    } else {
        std::printf("running as root: a read-only directory is writable; /proc stands in\n");
        EXPECT_EQ(Refusal("/proc"), "Output directory '/proc' is not writable\n");
    }
    EXPECT_EQ(::rmdir(scratch.c_str()), 0);
}

}  // namespace
}  // namespace ostrel

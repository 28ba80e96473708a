// The outputs for other programs: checks of the output directory, writing on request.
#include "export_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <random>

#include "html_report.h"
#include "mcpl_source.h"
#include "program_exit.h"
#include "run_results.h"

namespace ostrel {

namespace {

// The writing code and the printed file list share these names, so the list cannot drift from the
// files that are written.
constexpr const char* kJsonFile = "output.json";
constexpr const char* kLinesCsvFile = "output.csv";
constexpr const char* kBremCsvFile = "output_brem.csv";
constexpr const char* kHtmlFile = "output.html";
constexpr const char* kMcplFile = "output.mcpl";

// The attribute tells the compiler that control does not come back, so callers need no return
// after a refusal. The exception reaches main, which turns its status into the exit status.
[[noreturn]] void refuseDirectory(const std::string& directory, const char* problem) {
    std::cerr << "Output directory '" << directory << "' " << problem << std::endl;
    throw ProgramExit{-1};
}

// A file made and removed again: the one sure test that the directory takes new files (write
// permission alone says nothing of a read-only file system, and root ignores it).
bool takesNewFiles(const std::string& directory) {
    // mkstemp overwrites the six X characters in place with a unique suffix, so the string must be
    // writable. Afterwards it holds the real name, which the removal below needs.
    std::string probe = directory + "/.ostrel-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    std::remove(probe.c_str());
    return true;
}

// Joins two 32-bit draws into one 64-bit seed, one in the upper half and one in the lower. The
// cast must come before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t systemSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Both the particle count and the seed must be present, as they are dereferenced without a test;
// WriteRequestedExports sees to that before calling.
void writeMcpl(OutputFiles& files, const COstrel& source, const RunContext& context,
               const Options::ExportRequests& exports) {
    McplRequest request;
    request.m_count = *exports.m_mcplCount;
    request.m_sphereRadiusCm = exports.m_mcplSphere;
    request.m_seed = *exports.m_seed;
    // Only McplError is translated into a message and ProgramExit; other exceptions pass through
    // to main. Either way the run ends before the caller's commit.
    try {
        WriteMcplSource(files.open(kMcplFile, "MCPL particle file"), source, context, request);
    } catch (const McplError& error) {
        std::cerr << "Unable to write MCPL particle file '" << files.pathOf(kMcplFile)
                  << "': " << error.what() << std::endl;
        throw ProgramExit{-1};
    }
}

}  // namespace

void CheckOutputDirectory(const std::string& directory) {
    if (directory.empty()) {
        return;
    }
    // The struct keyword is needed because stat is also the name of the function called next. That
    // function follows symbolic links, so a link to a directory is accepted.
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        refuseDirectory(directory, "does not exist");
    }
    // The type is checked before the probe, so that a plain file is reported as such and not as an
    // unwritable directory.
    if (!S_ISDIR(status.st_mode)) {
        refuseDirectory(directory, "is not a directory");
    }
    if (!takesNewFiles(directory)) {
        refuseDirectory(directory, "is not writable");
    }
}

// One context is built up front and shared by all formats, so they describe the same run. The
// options are not const because a drawn seed is stored in them.
void WriteRequestedExports(OutputFiles& files, const COstrel& source, Options& options) {
    Options::ExportRequests& exports = options.m_exports;
    const RunContext context = DescribeDefaultRun(options.m_problemText, source);
    if (exports.m_json) {
        WriteResultsJson(files.open(kJsonFile, "JSON results file"), source, context);
    }
    if (exports.m_csv) {
        WriteLinesCsv(files.open(kLinesCsvFile, "CSV lines file"), source, context);
        WriteBremCsv(files.open(kBremCsvFile, "CSV bremsstrahlung file"), source, context);
    }
    if (exports.m_html) {
        WriteHtmlReport(files.open(kHtmlFile, "HTML report file"), source, context);
    }
    if (exports.m_mcplCount) {
        // The test is for a missing seed, not for its value, so a given seed of 0 is kept. A drawn
        // one must be stored before writeMcpl reads it.
        if (!exports.m_seed) {
            exports.m_seed = systemSeed();  // recorded in the file and the file list
        }
        writeMcpl(files, source, context, exports);
    }
}

// Meant to run after WriteRequestedExports, which fills in a missing seed; called earlier, the
// MCPL line would lack a seed that the user had not given. The conditions mirror those of the
// writing code and must change with them.
void PrintExportFileList(const Options& options) {
    const Options::ExportRequests& exports = options.m_exports;
    if (exports.m_json) {
        std::cout << "  " << kJsonFile << " = Results for programs (JSON)" << std::endl;
    }
    if (exports.m_csv) {
        std::cout << "  " << kLinesCsvFile << " = Lines as a table (CSV)" << std::endl;
        std::cout << "  " << kBremCsvFile << " = Bremsstrahlung bins as a table (CSV)" << std::endl;
    }
    if (exports.m_html) {
        std::cout << "  " << kHtmlFile << " = Report with the spectrum plot (HTML)" << std::endl;
    }
    if (exports.m_mcplCount) {
        std::cout << "  " << kMcplFile << " = MCPL particle list, " << *exports.m_mcplCount
                  << " photons";
        if (exports.m_seed) {
            std::cout << ", seed " << *exports.m_seed;
        }
        std::cout << std::endl;
    }
    if (!options.m_outputDir.empty()) {
        std::cout << "  (all in the directory '" << options.m_outputDir << "')" << std::endl;
    }
}

}  // namespace ostrel

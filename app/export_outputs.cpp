// The outputs for other programs: checks of the output directory, writing on request.
#include "export_outputs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>

#include "html_report.h"
#include "mcpl_source.h"
#include "output_names.h"
#include "program_exit.h"
#include "run_results.h"

namespace ostrel {

namespace {

[[noreturn]] void refuseDirectory(const std::string& directory, const char* problem) {
    std::cerr << "Output directory '" << directory << "' " << problem << std::endl;
    throw ProgramExit{-1};
}

// A file made and removed again: the one sure test that the directory takes new files (write
// permission alone says nothing of a read-only file system, and root ignores it).
bool takesNewFiles(const std::string& directory) {
    std::string probe = directory + "/.ostrel-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    std::remove(probe.c_str());
    return true;
}

std::uint64_t systemSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

[[noreturn]] void refuseParticleFile(const OutputFiles& files, const std::string& reason,
                                     const char* name = kMcplFile) {
    std::cerr << "Unable to write MCPL particle file '" << files.pathOf(name) << "': " << reason
              << std::endl;
    throw ProgramExit{-1};
}

// A particle file (photons or neutrons) of count particles, drawn by write with the run's
// sphere and seed, staged with the other outputs; a refusal ends the run naming the file.
using ParticleFileWriter = void (*)(const std::string&, const Result&, const RunContext&,
                                    const McplRequest&);

void writeParticleFile(OutputFiles& files, const char* name, ParticleFileWriter write,
                       std::uint64_t count, const Result& source, const RunContext& context,
                       Options::ExportRequests& exports) {
    if (!exports.m_seed) {
        exports.m_seed = systemSeed();  // recorded in the file and the file list
    }
    McplRequest request;
    request.m_count = count;
    request.m_sphereRadiusCm = exports.m_mcplSphere;
    request.m_seed = *exports.m_seed;
    try {
        write(files.openByPath(name, "MCPL particle file"), source, context, request);
    } catch (const McplError& error) {
        refuseParticleFile(files, error.what(), name);
    }
}

}  // namespace

void CheckRoomForParticleFile(const OutputFiles& files, const Options& options) {
    const Options::ExportRequests& exports = options.m_exports;
    if (!exports.m_mcplCount) {
        return;
    }
    const std::string directory = options.m_outputDir.empty() ? "." : options.m_outputDir;
    struct statvfs disk {};
    if (::statvfs(directory.c_str(), &disk) != 0) {
        return;  // no figure to go by: a disk that fills up is reported by the writes
    }
    const std::uint64_t needed = McplFileBytesAtMost(*exports.m_mcplCount, options.m_problemText);
    const std::uint64_t blocks = disk.f_bavail;
    const std::uint64_t blockBytes = disk.f_frsize;
    const std::uint64_t free =
        blocks > std::numeric_limits<std::uint64_t>::max() / std::max<std::uint64_t>(blockBytes, 1)
            ? std::numeric_limits<std::uint64_t>::max()
            : blocks * blockBytes;
    if (needed > free) {
        std::ostringstream reason;
        reason << *exports.m_mcplCount << " photons need up to " << needed
               << " bytes, and the disk of '" << directory << "' has " << free << " bytes free";
        refuseParticleFile(files, reason.str());
    }
}

void CheckOutputDirectory(const std::string& directory) {
    if (directory.empty()) {
        return;
    }
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        refuseDirectory(directory, "does not exist");
    }
    if (!S_ISDIR(status.st_mode)) {
        refuseDirectory(directory, "is not a directory");
    }
    if (!takesNewFiles(directory)) {
        refuseDirectory(directory, "is not writable");
    }
}

void WriteRequestedExports(OutputFiles& files, const Result& source, Options& options) {
    Options::ExportRequests& exports = options.m_exports;
    const RunContext context = DescribeDefaultRun(options.m_problemText, source);
    if (exports.m_json) {
        WriteResultsJson(files.open(kJsonFile, "JSON results file"), source, context);
    }
    if (exports.m_csv) {
        WriteLinesCsv(files.open(kLinesCsvFile, "CSV lines file"), source, context);
        WriteBremCsv(files.open(kBremCsvFile, "CSV bremsstrahlung file"), source, context);
        WriteDecayPowerCsv(files.open(kPowerCsvFile, "CSV decay power file"), source, context);
    }
    if (exports.m_html) {
        WriteHtmlReport(files.open(kHtmlFile, "HTML report file"), source, context);
    }
    if (exports.m_mcplCount) {
        writeParticleFile(files, kMcplFile, WriteMcplSource, *exports.m_mcplCount, source, context,
                          exports);
    }
    if (exports.m_mcplNeutronCount) {
        writeParticleFile(files, kMcplNeutronFile, WriteMcplNeutrons, *exports.m_mcplNeutronCount,
                          source, context, exports);
    }
}

void PrintExportFileList(const Options& options) {
    const Options::ExportRequests& exports = options.m_exports;
    if (exports.m_json) {
        std::cout << "  " << kJsonFile << " = Results for programs (JSON)" << std::endl;
    }
    if (exports.m_csv) {
        std::cout << "  " << kLinesCsvFile << " = Lines as a table (CSV)" << std::endl;
        std::cout << "  " << kBremCsvFile << " = Bremsstrahlung bins as a table (CSV)" << std::endl;
        std::cout << "  " << kPowerCsvFile << " = Decay power by nuclide (CSV)" << std::endl;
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
    if (exports.m_mcplNeutronCount) {
        std::cout << "  " << kMcplNeutronFile << " = MCPL particle list, "
                  << *exports.m_mcplNeutronCount << " neutrons";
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

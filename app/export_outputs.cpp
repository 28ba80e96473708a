// The outputs for other programs: checks of the output directory, writing on request.
#include "export_outputs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "html_report.h"
#include "mcpl_source.h"
#include "program_exit.h"
#include "run_results.h"

namespace ostrel {

namespace {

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

[[noreturn]] void refuseParticleFile(const OutputFiles& files, const std::string& reason,
                                     const char* name = kMcplFile) {
    std::cerr << "Unable to write MCPL particle file '" << files.pathOf(name) << "': " << reason
              << std::endl;
    throw ProgramExit{-1};
}

// A particle file (photons or neutrons) of count particles, drawn by the row's writer with the
// run's sphere and seed, staged with the other outputs; a refusal ends the run naming the file.
void writeParticleFile(OutputFiles& files, const SOutputFormat& format, std::uint64_t count,
                       const CResult& source, SWriterInputs inputs,
                       Options::ExportRequests& exports) {
    if (!exports.m_seed) {
        exports.m_seed = systemSeed();  // recorded in the file and the file list
    }
    inputs.m_particles.m_count = count;
    inputs.m_particles.m_sphereRadiusCm = exports.m_mcplSphere;
    inputs.m_particles.m_seed = *exports.m_seed;
    try {
        format.m_writeFile(files.openByPath(format.m_fileName, format.m_what), source, inputs);
    } catch (const CMcplError& error) {
        refuseParticleFile(files, error.what(), format.m_fileName);
    }
}

// The switch's count and the seed after a particle list's description ("1000 photons, seed 3").
void printParticleCount(const SOutputFormat& format, const Options::ExportRequests& exports) {
    std::cout << ", " << *exports.count(format.m_switch) << " " << format.m_countOf;
    if (exports.m_seed) {
        std::cout << ", seed " << *exports.m_seed;
    }
}

// Whether the command line sends the row's result to standard output ("--json -", "--csv -":
// the JSON document, or the lines table of the CSV) instead of its file.
bool goesToStandardOutput(const SOutputFormat& format, const Options::ExportRequests& exports) {
    const std::string name = format.m_name;
    return (name == "json" && exports.m_jsonToStandardOutput) ||
           (name == "csv" && exports.m_csvToStandardOutput);
}

}  // namespace

void CheckRoomForParticleFile(const OutputFiles& files, const Options& options) {
    const std::optional<std::uint64_t> photons =
        options.m_exports.count(OutputFormatNamed("mcpl").m_switch);
    if (!photons) {
        return;
    }
    const std::string directory = options.m_outputDir.empty() ? "." : options.m_outputDir;
    struct statvfs disk {};
    if (::statvfs(directory.c_str(), &disk) != 0) {
        return;  // no figure to go by: a disk that fills up is reported by the writes
    }
    const std::uint64_t needed = McplFileBytesAtMost(*photons, options.m_problemText);
    const std::uint64_t blocks = disk.f_bavail;
    const std::uint64_t blockBytes = disk.f_frsize;
    const std::uint64_t free =
        blocks > std::numeric_limits<std::uint64_t>::max() / std::max<std::uint64_t>(blockBytes, 1)
            ? std::numeric_limits<std::uint64_t>::max()
            : blocks * blockBytes;
    if (needed > free) {
        std::ostringstream reason;
        reason << *photons << " photons need up to " << needed << " bytes, and the disk of '"
               << directory << "' has " << free << " bytes free";
        refuseParticleFile(files, reason.str());
    }
}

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

bool AsksParticleFile(const Options::ExportRequests& exports) {
    for (const SOutputFormat& format : OutputFormats()) {
        if (format.m_writeFile != nullptr && format.m_switch != nullptr &&
            exports.asks(format.m_switch)) {
            return true;
        }
    }
    return false;
}

bool RunWrites(const SOutputFormat& format, const Options& options) {
    switch (format.m_when) {
        case EOutputWhen::kAlways:
            return true;
        case EOutputWhen::kWithDecks:
            return options.m_makeDecks;
        case EOutputWhen::kOnRequest:
            return options.m_exports.asks(format.m_switch);
    }
    return false;
}

std::ostream& OpenOutput(OutputFiles& files, const SOutputFormat& format) {
    return files.open(format.m_fileName, format.m_what, format.m_pathInOpenMessage);
}

void WriteOutput(OutputFiles& files, const SOutputFormat& format, const CResult& source,
                 const SWriterInputs& inputs) {
    format.m_write(OpenOutput(files, format), source, inputs);
}

void WriteRequestedExports(OutputFiles& files, const CResult& source, Options& options) {
    SWriterInputs inputs(DescribeDefaultRun(options.m_problemText, source));
    Options::ExportRequests& exports = options.m_exports;
    inputs.m_lineFloor = exports.m_lineFloor;
    // A result for standard output is kept until the run has succeeded, like the files.
    std::ostringstream piped;
    for (const SOutputFormat& format : OutputFormats()) {
        if (format.m_when != EOutputWhen::kOnRequest || !exports.asks(format.m_switch)) {
            continue;
        }
        if (format.m_writeFile != nullptr) {
            writeParticleFile(files, format, *exports.count(format.m_switch), source, inputs,
                              exports);
        } else if (goesToStandardOutput(format, exports)) {
            format.m_write(piped, source, inputs);
        } else {
            WriteOutput(files, format, source, inputs);
        }
    }
    options.m_standardOutputResult = piped.str();
}

void PrintFileList(const Options& options) {
    std::cout << std::endl;
    std::cout << std::endl;
    std::cout << "Gamma-ray spectrum and mixture composition written to files:" << std::endl;
    for (const SOutputFormat& format : OutputFormats()) {
        if (!RunWrites(format, options)) {
            continue;
        }
        std::cout << "  "
                  << (goesToStandardOutput(format, options.m_exports) ? "standard output"
                                                                      : format.m_fileName)
                  << " = " << format.m_description;
        if (format.m_countOf != nullptr) {
            printParticleCount(format, options.m_exports);
        }
        std::cout << std::endl;
    }
    if (!options.m_outputDir.empty()) {
        std::cout << "  (all in the directory '" << options.m_outputDir << "')" << std::endl;
    }
    std::cout << std::endl;
}

}  // namespace ostrel

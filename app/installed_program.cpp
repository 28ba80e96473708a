// Finds the distribution directory of an installed program from the program's own place.
#include "installed_program.h"

#include <system_error>

#include "legacy/installed_distribution.h"

namespace ostrel {

// Decides from the running executable's own path which data directories the library is given. The
// path goes through two separate tests, one for a share directory at a fixed relative place and
// one for the build directory, and each answers with an empty string for no. The last function
// passes the answers to the library; the program calls it before it loads the database.
const char* const kShareDirFromProgramDir = OSTREL_SHARE_FROM_BIN;
const char* const kBuildProgramDir = OSTREL_BUILD_PROGRAM_DIR;
const char* const kBuildSourceDir = OSTREL_BUILD_SOURCE_DIR;

namespace {

// Linux names the running executable, links resolved, by /proc/self/exe; empty elsewhere.
std::filesystem::path runningProgram() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // On failure the empty path makes both lookups below return empty.
    return error ? std::filesystem::path() : program;
}

}  // namespace

std::string DistributionDirBeside(const std::filesystem::path& program) {
    if (program.empty()) {
        return {};
    }
    const std::filesystem::path directory =
        (program.parent_path() / kShareDirFromProgramDir).lexically_normal();
    std::error_code error;
    return std::filesystem::is_directory(directory, error) ? directory.string() : std::string();
}

std::string SourceDataDirOf(const std::filesystem::path& program) {
    if (program.empty()) {
        return {};
    }
    std::error_code error;
    // Compares the directories themselves, not their spelling; an error, such as a missing build
    // directory, counts as no match.
    if (!std::filesystem::equivalent(program.parent_path(), kBuildProgramDir, error)) {
        return {};
    }
    const std::filesystem::path data = std::filesystem::path(kBuildSourceDir) / "data";
    return std::filesystem::is_directory(data, error) ? data.string() : std::string();
}

void UseDistributionBesideProgram() {
    const std::filesystem::path program = runningProgram();
    const std::string directory = DistributionDirBeside(program);
    if (!directory.empty()) {
        SetInstalledDistributionDir(directory);
    }
    SetBuildTreeDataDir(SourceDataDirOf(program));
}

}  // namespace ostrel

// Finds the distribution directory of an installed program from the program's own place.
#include "installed_program.h"

#include <system_error>

#include "legacy/installed_distribution.h"

namespace ostrel {

const char* const kShareDirFromProgramDir = OSTREL_SHARE_FROM_BIN;

namespace {

// Linux names the running executable, links resolved, by /proc/self/exe; empty elsewhere.
std::filesystem::path runningProgram() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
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

void UseDistributionBesideProgram() {
    const std::string directory = DistributionDirBeside(runningProgram());
    if (!directory.empty()) {
        SetInstalledDistributionDir(directory);
    }
}

}  // namespace ostrel

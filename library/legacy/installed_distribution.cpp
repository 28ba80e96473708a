// The installed distribution directory: the place given at run time, else the built-in one.
#include "legacy/installed_distribution.h"

#include <mutex>

namespace ostrel {

namespace {

// The place given to SetInstalledDistributionDir; empty for the built-in one. Read and written
// under its lock: a program may set it while another thread looks for its data. Created on
// first use, so it is ready for a registration made while the program's globals are built.
struct SGivenDistributionDir {
    std::mutex mutex;
    std::string directory;
};

SGivenDistributionDir& givenDistributionDir() {
    static SGivenDistributionDir given;
    return given;
}

SGivenDistributionDir& givenBuildTreeDataDir() {
    static SGivenDistributionDir given;
    return given;
}

}  // namespace

std::string InstalledDistributionDir() {
    SGivenDistributionDir& given = givenDistributionDir();
    const std::lock_guard<std::mutex> lock(given.mutex);
    return given.directory.empty() ? std::string(OSTREL_INSTALLED_DIR) : given.directory;
}

void SetInstalledDistributionDir(const std::string& directory) {
    SGivenDistributionDir& given = givenDistributionDir();
    const std::lock_guard<std::mutex> lock(given.mutex);
    given.directory = directory;
}

}  // namespace ostrel

namespace ostrel {

std::string BuildTreeDataDir() {
    SGivenDistributionDir& given = givenBuildTreeDataDir();
    const std::lock_guard<std::mutex> lock(given.mutex);
    return given.directory;
}

void SetBuildTreeDataDir(const std::string& directory) {
    SGivenDistributionDir& given = givenBuildTreeDataDir();
    const std::lock_guard<std::mutex> lock(given.mutex);
    given.directory = directory;
}

}  // namespace ostrel

// OpenDataFile: finds a bin-structure or line-list file in the distribution's search path.
#include "data_file.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "legacy/legacy_collection.h"
#include "program_exit.h"

namespace ostrel {

namespace {

struct Candidate {
    std::string directory;
    bool fromHome = false;  // came from $OSTREL_HOME
};

// An empty OSTREL_HOME is taken as unset: appending "/lib" to it would search the root's /lib,
// which is never the distribution.
std::string distributionDirectory() {
    const char* home = std::getenv("OSTREL_HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    return home;
}

std::vector<Candidate> candidates(int searchMode, const std::string& home) {
    std::vector<Candidate> list;
    if (searchMode == kUserFile) {
        list.push_back({".", false});
        list.push_back({"./lib", false});
        if (!home.empty()) {
            list.push_back({home + "/lib", true});
        }
    } else if (!home.empty()) {
        list.push_back({home + "/lib", true});
    } else {
        list.push_back({"./lib", false});
    }
    // The distribution installed with the program serves last, when it is there.
    std::error_code error;
    const std::string installed = InstalledDistributionDir() + "/lib";
    if (std::filesystem::is_directory(installed, error)) {
        list.push_back({installed, false});
    }
    return list;
}

// Only a regular file is opened, and anything else is skipped like a missing file: a
// directory opens as a file stream on this platform but reads nothing, a FIFO would block the
// run until some writer came, a device such as /dev/zero never ends.
bool opensAsFile(std::ifstream& stream, const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    stream.open(path);
    if (stream.is_open()) {
        return true;
    }
    stream.clear();
    return false;
}

}  // namespace

void OpenDataFile(std::ifstream& stream, const std::string& name, int searchMode) {
    if (stream.is_open()) {
        stream.close();
    }
    stream.clear();
    const std::string home = distributionDirectory();
    // An absolute name is the file itself, in its own directory only; joined to a search
    // directory it would name a path below it ("./" + "/etc/...").
    const std::filesystem::path given(name);
    const bool absolute = given.is_absolute();
    const std::vector<Candidate> directories =
        absolute ? std::vector<Candidate>{{given.parent_path().string(), false}}
                 : candidates(searchMode, home);
    const std::string file = absolute ? given.filename().string() : name;
    for (const Candidate& candidate : directories) {
        if (opensAsFile(stream, candidate.directory + "/" + file)) {
            return;
        }
    }
    std::cerr << "Unable to locate '" << name << "' in any of the following locations:\n";
    for (const Candidate& candidate : directories) {
        std::cerr << "   '" << candidate.directory << "'";
        if (candidate.fromHome) {
            std::cerr << " ($OSTREL_HOME/lib) ";
        }
        std::cerr << "\n";
    }
    if (home.empty() && !absolute) {
        std::cerr << "Consider setting OSTREL_HOME environment variable to the location\n";
        std::cerr << " of the Ostrel distribution.\n";
    }
    std::cerr << std::flush;
    throw ProgramExit{-1};
}

bool DataFileExists(const std::string& name, int searchMode) {
    for (const Candidate& candidate : candidates(searchMode, distributionDirectory())) {
        std::ifstream stream;
        if (opensAsFile(stream, candidate.directory + "/" + name)) {
            return true;
        }
    }
    return false;
}

}  // namespace ostrel

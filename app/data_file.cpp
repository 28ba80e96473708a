// OpenDataFile: finds a bin-structure or line-list file in the distribution's search path.
#include "data_file.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "legacy/database_id.h"
#include "legacy/installed_distribution.h"
#include "legacy/legacy_collection.h"
#include "program_exit.h"

namespace ostrel {

namespace {

struct Candidate {
    std::string directory;
    const char* origin = "";  // what names it, shown after it; empty for a plain place
};

constexpr const char* kFromHome = "$OSTREL_HOME/lib";
constexpr const char* kBesideData = "beside the data directory";

// An empty OSTREL_HOME is taken as unset: appending "/lib" to it would search the root's /lib,
// which is never the distribution.
std::string distributionDirectory() {
    const char* home = std::getenv("OSTREL_HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    return home;
}

// The lib/ beside the default data directory (a distribution keeps data/ and lib/ side by
// side), when that is a directory; else empty.
std::string libBesideData() {
    DatabaseId id(0, "");
    CanonicalizeId(id);
    if (id.second.empty()) {
        return {};
    }
    std::filesystem::path data = std::filesystem::path(id.second).lexically_normal();
    if (!data.has_filename()) {
        data = data.parent_path();  // a name given with a trailing '/'
    }
    const std::filesystem::path lib = data.parent_path() / "lib";
    std::error_code error;
    return std::filesystem::is_directory(lib, error) ? lib.string() : std::string();
}

// A directory already listed under another name ("./lib" and the lib/ beside ./data) is
// looked in once.
void addUnlessListed(std::vector<Candidate>& list, const Candidate& candidate) {
    if (candidate.directory.empty()) {
        return;
    }
    for (const Candidate& listed : list) {
        std::error_code error;
        if (listed.directory == candidate.directory ||
            std::filesystem::equivalent(listed.directory, candidate.directory, error)) {
            return;
        }
    }
    list.push_back(candidate);
}

std::vector<Candidate> candidates(int searchMode, const std::string& home) {
    std::vector<Candidate> list;
    if (searchMode == kUserFile) {
        list.push_back({".", ""});
        list.push_back({"./lib", ""});
        if (!home.empty()) {
            list.push_back({home + "/lib", kFromHome});
        }
    } else if (!home.empty()) {
        list.push_back({home + "/lib", kFromHome});
    } else {
        list.push_back({"./lib", ""});
    }
    // Without OSTREL_HOME, the files of the distribution whose data the run reads.
    if (home.empty()) {
        addUnlessListed(list, {libBesideData(), kBesideData});
    }
    // The distribution installed with the program serves last, when it is there.
    std::error_code error;
    const std::string installed = InstalledDistributionDir() + "/lib";
    if (std::filesystem::is_directory(installed, error)) {
        addUnlessListed(list, {installed, ""});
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
        absolute ? std::vector<Candidate>{{given.parent_path().string(), ""}}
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
        if (*candidate.origin != '\0') {
            std::cerr << " (" << candidate.origin << ") ";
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

std::vector<std::string> DefaultFilePlaces() {
    std::vector<std::string> places;
    for (const Candidate& candidate : candidates(kDistributionFile, distributionDirectory())) {
        places.push_back(candidate.directory + (*candidate.origin != '\0'
                                                    ? std::string(" (") + candidate.origin + ")"
                                                    : std::string()));
    }
    return places;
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

// OutputFiles: staging of a run's output files in temporary files, renamed when whole.
#include "output_files.h"

#include <unistd.h>
#include <cstdio>
#include <iostream>

#include "program_exit.h"

namespace ostrel {

namespace {

[[noreturn]] void fail(const char* verb, const std::string& what, const std::string& path) {
    std::cerr << "Unable to " << verb << " " << what << " '" << path << "'" << std::endl;
    throw ProgramExit{-1};
}

// A fresh, exclusive file beside the final one (same directory, so rename is atomic).
std::string makeTemporary(const std::string& finalPath) {
    std::string pattern = finalPath + ".tmp.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return std::string();
    }
    ::close(fd);
    return pattern;
}

}  // namespace

OutputFiles::OutputFiles(std::string directory) : m_directory(std::move(directory)) {}

OutputFiles::~OutputFiles() {
    removeTemporaries();
}

std::string OutputFiles::pathOf(const std::string& name) const {
    if (m_directory.empty()) {
        return name;
    }
    return m_directory.back() == '/' ? m_directory + name : m_directory + "/" + name;
}

std::ostream& OutputFiles::open(const std::string& name, const std::string& what) {
    auto staged = std::make_unique<Staged>();
    staged->m_name = name;
    staged->m_what = what;
    staged->m_temporary = makeTemporary(pathOf(name));
    if (staged->m_temporary.empty()) {
        fail("open", what, pathOf(name));
    }
    staged->m_stream.open(staged->m_temporary, std::ios::out | std::ios::trunc);
    if (!staged->m_stream.is_open()) {
        std::remove(staged->m_temporary.c_str());
        fail("open", what, pathOf(name));
    }
    m_staged.push_back(std::move(staged));
    return m_staged.back()->m_stream;
}

void OutputFiles::commit() {
    for (const auto& staged : m_staged) {
        staged->m_stream.flush();
        staged->m_stream.close();
        if (!staged->m_stream) {
            const std::string path = pathOf(staged->m_name);
            const std::string what = staged->m_what;
            removeTemporaries();
            fail("write", what, path);
        }
    }
    for (const auto& staged : m_staged) {
        const std::string path = pathOf(staged->m_name);
        if (std::rename(staged->m_temporary.c_str(), path.c_str()) != 0) {
            const std::string what = staged->m_what;
            removeTemporaries();
            fail("write", what, path);
        }
        staged->m_temporary.clear();
    }
    m_staged.clear();
}

void OutputFiles::removeTemporaries() {
    for (const auto& staged : m_staged) {
        if (!staged->m_temporary.empty()) {
            staged->m_stream.close();
            std::remove(staged->m_temporary.c_str());
            staged->m_temporary.clear();
        }
    }
    m_staged.clear();
}

}  // namespace ostrel

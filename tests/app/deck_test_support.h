// Test helpers for the deck dialogue, bin structures and deck files: captured streams,
// scratch directories, and environment and working-directory guards that restore themselves.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ostrel::testing {

// Redirects a standard stream into a string for the guard's lifetime.
class CapturedStream {
  public:
    explicit CapturedStream(std::ostream& stream) : m_stream(stream), m_saved(stream.rdbuf()) {
        m_stream.rdbuf(m_buffer.rdbuf());
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream() { m_stream.rdbuf(m_saved); }

    std::string text() const { return m_buffer.str(); }

  private:
    std::ostream& m_stream;
    std::streambuf* m_saved;
    std::ostringstream m_buffer;
};

// Standard output and the error stream together.
struct CapturedOutput {
    CapturedStream out{std::cout};
    CapturedStream err{std::cerr};
};

// A fresh directory under the system's temporary directory, removed with its content.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::random_device seed;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                base / ("ostrel-appb-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
            if (std::filesystem::create_directory(candidate)) {
                m_path = candidate;
                return;
            }
        }
        throw std::runtime_error("no scratch directory");
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }

    // Writes a file (creating its directories) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
        return file;
    }

  private:
    std::filesystem::path m_path;
};

// Sets (or, with no value, unsets) an environment variable; restores it afterwards.
class EnvironmentGuard {
  public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_saved = old;
        }
        apply(value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() { apply(m_saved); }

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_saved;
};

// Changes the working directory; restores it afterwards.
class WorkingDirectoryGuard {
  public:
    explicit WorkingDirectoryGuard(const std::filesystem::path& directory)
        : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;
    ~WorkingDirectoryGuard() {
        std::error_code ignored;
        std::filesystem::current_path(m_saved, ignored);
    }

  private:
    std::filesystem::path m_saved;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace ostrel::testing

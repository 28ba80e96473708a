// Test helpers: fixture paths, scratch directories, environment and error-stream capture.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "nuclide/diagnostics.h"

namespace ostrel::test {

inline std::string Fixture(const std::string& name) {
    return std::string(OSTREL_FIXTURES_DIR) + "/" + name;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh directory under the system's temporary directory, removed with its contents.
class ScratchDir {
  public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("ostrel-legacy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    void write(const std::string& name, const std::string& text) const {
        WriteText(m_path / name, text);
    }
    // Copies a fixture file into this directory under the same name.
    void copyFixture(const std::string& fixtureDir, const std::string& name) const {
        write(name, ReadText(Fixture(fixtureDir) + "/" + name));
    }

  private:
    std::filesystem::path m_path;
};

// Sets (or, with nullopt, unsets) an environment variable and restores the old state.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        apply(value);
    }
    ~ScopedEnv() { apply(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void apply(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// Collects what is written to std::cerr while it lives.
class CerrCapture {
  public:
    CerrCapture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_old); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string text() const { return m_text.str(); }

  private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// The messages of diagnostics as the program shows them: each distinct one on a line of its own.
inline std::string ShownText(const CDiagnostics& diagnostics) {
    std::string text;
    for (const SDiagnostic& entry : diagnostics.entries()) {
        text += entry.m_message + "\n";
    }
    return text;
}

}  // namespace ostrel::test

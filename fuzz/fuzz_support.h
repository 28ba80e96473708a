// Helpers shared by the libFuzzer targets: a scratch directory, silenced streams, file writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <system_error>

namespace ostrel_fuzz {

// A fresh directory under $TMPDIR (or /tmp) for the files of one target process, removed when
// the process ends normally. A crashing input leaves it behind for inspection.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ostrel-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::string& path() const { return m_path; }

    // Removes everything inside the directory, keeping the directory itself.
    void clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

  private:
    std::string m_path;
};

// The target's own scratch directory, made on first use and removed at exit.
inline const ScratchDirectory& Scratch() {
    static const ScratchDirectory directory;
    return directory;
}

// Writes the bytes to the file at path, replacing it.
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) {
        std::abort();
    }
}

inline std::string AsText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A stream buffer that accepts and drops every character.
class NullBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

// The program's messages would flood the fuzzer's log and slow every input down; the
// libFuzzer driver reports through C stdio, which this leaves alone.
inline void SilenceStandardStreams() {
    // Never destroyed: the standard streams flush into it while the process exits, after the
    // static objects are gone.
    static NullBuffer* const sink = new NullBuffer;
    std::cout.rdbuf(sink);
    std::cerr.rdbuf(sink);
    std::clog.rdbuf(sink);
}

// Stops the target with a report when a property every accepted input must have is broken: a
// silently wrong result is a finding like a crash.
inline void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace ostrel_fuzz

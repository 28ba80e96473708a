// Helpers of the converter tests: fixture paths, scratch directories, file text.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ostrel::convert::testing {

inline const std::string kEvaluationDir = OSTREL_FIXTURES_DIR "/endf/evaluation";
inline const std::string kMalformedDir = OSTREL_FIXTURES_DIR "/endf/malformed";
inline const std::string kMassTable = OSTREL_FIXTURES_DIR "/endf/mass_table.txt";

// A fresh directory of its own under the system's temporary directory, removed with
// everything in it when the object goes; tests running in parallel never share one.
class CScratchDirectory {
  public:
    CScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrel-convert-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a scratch directory");
        }
        m_path = pattern;
    }
    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;
    ~CScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A copy of a fixture directory, for tests that change or add files.
inline void CopyDirectory(const std::string& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    }
}

}  // namespace ostrel::convert::testing

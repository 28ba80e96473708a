// CConvertError: an input the converter cannot read, named by file and line.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::convert {

// Thrown for unreadable input: the message names the file and, where there is one, the line
// (counted from 1), so a user can go straight to the bad record.
class CConvertError : public std::runtime_error {
  public:
    CConvertError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Compose(file, line, message)), m_file(file), m_line(line) {}
    CConvertError(const std::string& file, const std::string& message)
        : CConvertError(file, 0, message) {}

    const std::string& file() const { return m_file; }
    // 0 when the problem is not tied to one line.
    int line() const { return m_line; }

  private:
    static std::string Compose(const std::string& file, int line, const std::string& message) {
        std::string text = file;
        if (line > 0) {
            text += ":" + std::to_string(line);
        }
        return text + ": " + message;
    }

    std::string m_file;
    int m_line = 0;
};

}  // namespace ostrel::convert

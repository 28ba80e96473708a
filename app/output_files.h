// OutputFiles: the files of one run, staged as temporary files and put in place together.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel {

// Every file the program writes goes through here: it is written to a temporary file in the
// output directory and renamed over its final name only by commit(), after the whole run has
// succeeded, so a failed run leaves the previous files exactly as they were. Renaming replaces
// a planted symbolic link instead of writing through it.
class OutputFiles {
  public:
    // `directory` is where the files go; empty means the working directory.
    explicit OutputFiles(std::string directory = std::string());
    // Removes every temporary file that was not committed.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // A stream for the file `name` (e.g. "output.lin"); `what` names it in messages
    // ("MCNP deck file"). A temporary file that cannot be made prints
    // "Unable to open <what> '<path>'" on the error stream and throws ProgramExit{-1}.
    std::ostream& open(const std::string& name, const std::string& what);

    // Flushes, checks and closes every staged file, then renames each over its final name.
    // A file that cannot be written whole prints "Unable to write <what> '<path>'" on the
    // error stream, removes every temporary file and throws ProgramExit{-1}; nothing is
    // renamed then.
    void commit();

    // Where the file `name` ends up: the directory joined with the name.
    std::string pathOf(const std::string& name) const;

  private:
    struct Staged {
        std::string m_name;
        std::string m_what;
        std::string m_temporary;
        std::ofstream m_stream;
    };

    void removeTemporaries();

    std::string m_directory;
    std::vector<std::unique_ptr<Staged>> m_staged;
};

}  // namespace ostrel

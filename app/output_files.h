// OutputFiles: the files of one run, staged as temporary files and put in place together.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel {

// Every file the program writes goes through here. Each file gets an exclusive temporary file
// beside its final name (same directory, so renaming it is atomic) when it is opened; its text
// is kept in memory and written, flushed to the disk and checked only by commit(), after the
// whole run has succeeded, which then renames every temporary file over its final name. So a
// failed run leaves the previous files exactly as they were, and a full disk is an error, not
// a short file. Renaming replaces a planted symbolic link instead of writing through it. A
// run ended by SIGINT, SIGTERM or SIGHUP removes its temporary files (an async-signal-safe
// handler, installed by the first OutputFiles) and never renames only some of them. The
// temporary files get the mode a new file gets (0666 less the umask), not mkstemp's 0600.
// The renames hold an exclusive lock (flock) on the output directory, so two runs that commit
// at once in one directory put their sets in place one after the other, never interleaved.
class OutputFiles {
  public:
    // `directory` is where the files go; empty means the working directory.
    explicit OutputFiles(std::string directory = std::string());
    // Removes every temporary file that was not committed.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // A stream for the file `name` (e.g. "output.lin"), each name opened once per commit;
    // `what` names it in messages ("MCNP deck file"). When no temporary file can be made, or
    // the final name is a directory, prints "Unable to open <what> '<path>'" (without the
    // quoted path when `pathInOpenMessage` is false, as the lines file's message has always
    // read) on the error stream and throws ProgramExit{-1}.
    std::ostream& open(const std::string& name, const std::string& what,
                       bool pathInOpenMessage = true);

    // A temporary file for `name` that a writer fills by its path (a library that opens files
    // by name), for files too large to keep in memory: the writer must have written and closed
    // it whole before commit(). The temporary keeps the name's extension ("output.mcpl" gets
    // "output.mcpl.tmp.XXXXXX.mcpl"), as such libraries append theirs when it is missing.
    // Removed like every other temporary file; fails as open() does.
    std::string openByPath(const std::string& name, const std::string& what);

    // Writes, flushes and checks every staged file, then renames each over its final name. A
    // file that cannot be written whole prints "Unable to write <what> '<path>'" on the error
    // stream, removes every temporary file and throws ProgramExit{-1}; nothing is renamed then.
    // Returns those of `otherOutputs` (names the program may write) that were not staged and
    // yet exist in the directory at the moment of the renames: files of an earlier run.
    std::vector<std::string> commit(const std::vector<std::string>& otherOutputs = {});

    // Where the file `name` ends up: the directory joined with the name.
    std::string pathOf(const std::string& name) const;

  private:
    struct Staged;

    void removeTemporaries();
    std::string makeTemporary(const std::string& name, const std::string& what,
                              bool pathInOpenMessage, const std::string& suffix);

    std::string m_directory;
    std::vector<std::unique_ptr<Staged>> m_staged;
};

}  // namespace ostrel

// OutputFiles: staging of a run's output files in temporary files, renamed when whole.
#include "output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "program_exit.h"

namespace ostrel {

struct OutputFiles::Staged {
    std::string m_name;
    std::string m_what;
    std::string m_temporary;  // empty once renamed or removed
    int m_descriptor = -1;
    int m_slot = -1;               // entry in the table of pending temporaries
    bool m_writtenByPath = false;  // filled by a writer through its path, not from m_text
    std::ostringstream m_text;
};

namespace {

// The signals that end a run from outside; each removes the run's temporary files first.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary files not yet renamed or removed, for the signal handler, which may only call
// async-signal-safe functions: so a fixed table of fixed buffers, never allocated or freed.
// Entries change only while the ending signals are blocked (SignalBlock), so the handler never
// sees one half-written. The program runs one thread, and its run has a handful of files.
constexpr std::size_t kMaxPending = 32;
constexpr std::size_t kMaxPathBytes = 4096;  // PATH_MAX on Linux, the terminating NUL included
struct PendingTemporary {
    volatile std::sig_atomic_t m_used;
    char m_path[kMaxPathBytes];
};
PendingTemporary g_pending[kMaxPending];

extern "C" void removePendingAndEnd(int signal) {
    for (PendingTemporary& pending : g_pending) {
        if (pending.m_used != 0) {
            ::unlink(pending.m_path);
        }
    }
    // Ends the process as the signal would have: the default action, taken when the handler
    // returns and the signal is no longer blocked.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Installed once; a signal the process was started to ignore (nohup, a background job) stays
// ignored.
void installHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = removePendingAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

// Holds back the ending signals for its lifetime; one that arrives meanwhile is acted on when
// the block ends.
class SignalBlock {
  public:
    SignalBlock() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : kEndingSignals) {
            sigaddset(&ending, signal);
        }
        ::sigprocmask(SIG_BLOCK, &ending, &m_previous);
    }
    ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    sigset_t m_previous;
};

int registerPending(const std::string& path) {
    if (path.size() >= kMaxPathBytes) {
        return -1;
    }
    for (std::size_t i = 0; i < kMaxPending; ++i) {
        if (g_pending[i].m_used == 0) {
            std::memcpy(g_pending[i].m_path, path.c_str(), path.size() + 1);
            g_pending[i].m_used = 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void forgetPending(int slot) {
    if (slot >= 0) {
        g_pending[slot].m_used = 0;
    }
}

// The mode a file created with 0666 gets under the process's umask. umask can only be read by
// setting it, so it is set back at once.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// The directory entry of a rename reaches the disk only with its directory; without it a
// crash right after the run could still show the old files.
void syncDirectory(const std::string& directory) {
    const int descriptor =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// An exclusive lock on the output directory for its lifetime, so that two runs committing in
// one directory rename their sets one after the other. The directory itself is locked, not a
// lock file in it: nothing is left behind, and a directory that takes no new file can still
// be locked. Where the file system has no such lock (some network file systems) the run goes
// on with a warning: each rename is still atomic, only the sets of two runs committing at the
// same instant could interleave. The kernel releases the lock when the process ends, however.
class DirectoryLock {
  public:
    explicit DirectoryLock(const std::string& directory) {
        const std::string path = directory.empty() ? "." : directory;
        m_descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int status = m_descriptor < 0 ? -1 : 0;
        if (status == 0) {
            do {
                status = ::flock(m_descriptor, LOCK_EX);
            } while (status != 0 && errno == EINTR);
        }
        if (status != 0) {
            std::cerr << "Warning: unable to lock the output directory '" << path << "' ("
                      << std::strerror(errno)
                      << "); a run putting its files in place there at the same moment could "
                         "mix its files with these."
                      << std::endl;
        }
    }
    ~DirectoryLock() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);  // releases the lock
        }
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int m_descriptor = -1;
};

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The extension of a file name, its dot included ("" when it has none).
std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

[[noreturn]] void fail(const char* verb, const std::string& what, const std::string& path,
                       bool withPath = true) {
    std::cerr << "Unable to " << verb << " " << what;
    if (withPath) {
        std::cerr << " '" << path << "'";
    }
    std::cerr << std::endl;
    throw ProgramExit{-1};
}

}  // namespace

OutputFiles::OutputFiles(std::string directory) : m_directory(std::move(directory)) {
    installHandlers();
}

OutputFiles::~OutputFiles() {
    removeTemporaries();
}

std::string OutputFiles::pathOf(const std::string& name) const {
    if (m_directory.empty()) {
        return name;
    }
    return m_directory.back() == '/' ? m_directory + name : m_directory + "/" + name;
}

std::ostream& OutputFiles::open(const std::string& name, const std::string& what,
                                bool pathInOpenMessage) {
    makeTemporary(name, what, pathInOpenMessage, std::string());
    return m_staged.back()->m_text;
}

std::string OutputFiles::openByPath(const std::string& name, const std::string& what) {
    const std::string temporary = makeTemporary(name, what, true, extensionOf(name));
    m_staged.back()->m_writtenByPath = true;
    return temporary;
}

std::string OutputFiles::makeTemporary(const std::string& name, const std::string& what,
                                       bool pathInOpenMessage, const std::string& suffix) {
    const std::string path = pathOf(name);
    // Renaming onto a directory would fail only at the end of the run.
    if (isDirectory(path)) {
        fail("open", what, path, pathInOpenMessage);
    }
    auto staged = std::make_unique<Staged>();
    staged->m_name = name;
    staged->m_what = what;
    {
        const SignalBlock block;
        std::string pattern = path + ".tmp.XXXXXX" + suffix;
        const int descriptor = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (descriptor < 0) {
            fail("open", what, path, pathInOpenMessage);
        }
        staged->m_slot = registerPending(pattern);
        if (staged->m_slot < 0 || ::fchmod(descriptor, newFileMode()) != 0) {
            forgetPending(staged->m_slot);
            ::close(descriptor);
            ::unlink(pattern.c_str());
            fail("open", what, path, pathInOpenMessage);
        }
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        staged->m_descriptor = descriptor;
        staged->m_temporary = pattern;
    }
    m_staged.push_back(std::move(staged));
    return m_staged.back()->m_temporary;
}

std::vector<std::string> OutputFiles::commit(const std::vector<std::string>& otherOutputs) {
    for (const auto& staged : m_staged) {
        // A file written through its path reaches the disk with the fsync of any descriptor
        // of it.
        const bool whole = staged->m_writtenByPath ||
                           (staged->m_text && writeAll(staged->m_descriptor, staged->m_text.str()));
        const bool synced = whole && ::fsync(staged->m_descriptor) == 0;
        const bool closed = ::close(staged->m_descriptor) == 0;
        staged->m_descriptor = -1;
        if (!synced || !closed) {
            const std::string what = staged->m_what;
            const std::string path = pathOf(staged->m_name);
            removeTemporaries();
            fail("write", what, path);
        }
    }
    std::vector<std::string> earlier;
    {
        // Taken before the signals are blocked: a run waiting for another's renames can
        // still be ended.
        const DirectoryLock lock(m_directory);
        // A signal now would leave some files renamed and others not: it waits until all are.
        const SignalBlock block;
        for (const std::string& name : otherOutputs) {
            const bool staged = std::any_of(m_staged.begin(), m_staged.end(),
                                            [&](const auto& file) { return file->m_name == name; });
            if (!staged && exists(pathOf(name))) {
                earlier.push_back(name);
            }
        }
        for (const auto& staged : m_staged) {
            const std::string path = pathOf(staged->m_name);
            if (std::rename(staged->m_temporary.c_str(), path.c_str()) != 0) {
                const std::string what = staged->m_what;
                removeTemporaries();
                fail("write", what, path);
            }
            forgetPending(staged->m_slot);
            staged->m_slot = -1;
            staged->m_temporary.clear();
        }
        syncDirectory(m_directory);
    }
    m_staged.clear();
    return earlier;
}

void OutputFiles::removeTemporaries() {
    const SignalBlock block;
    for (const auto& staged : m_staged) {
        if (staged->m_descriptor >= 0) {
            ::close(staged->m_descriptor);
            staged->m_descriptor = -1;
        }
        if (!staged->m_temporary.empty()) {
            ::unlink(staged->m_temporary.c_str());
            staged->m_temporary.clear();
        }
        forgetPending(staged->m_slot);
        staged->m_slot = -1;
    }
    m_staged.clear();
}

}  // namespace ostrel

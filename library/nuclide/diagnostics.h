// CDiagnostics: the messages a library call hands back with its result instead of printing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostrel {

// The library never writes to standard output or standard error; what it has to say about a
// result that it still gives (a data file left out, a spectrum file of several spectra, a decay
// path with two equal half-lives) comes with the result as diagnostics:
//
//     source.loadConfig(problem);
//     for (const ostrel::SDiagnostic& note : source.getDiagnostics().entries()) {
//         std::cerr << note.m_message << '\n';
//     }
//
// What a message is about, so that a program can choose where to show it: the data directory
// and its files, or the aging of a mixture.
enum class EDiagnosticTopic { DATA, AGING };

struct SDiagnostic {
    EDiagnosticTopic m_topic = EDiagnosticTopic::DATA;
    std::string m_message;
    std::uint64_t m_count = 0;  // how many times it arose
};

// Distinct messages in the order they first arose, each with the number of times it arose; a
// message that arises again only counts, so a repeated one costs no more than an integer.
// A plain value: copy it, merge it, hand it on.
class CDiagnostics {
  public:
    void add(EDiagnosticTopic topic, const std::string& message, std::uint64_t count = 1) {
        if (count == 0) {
            return;
        }
        const auto found = m_placeOf.try_emplace(message, m_entries.size());
        if (found.second) {
            m_entries.push_back({topic, message, count});
        } else {
            m_entries[found.first->second].m_count += count;
        }
    }
    void add(const CDiagnostics& other) {
        for (const SDiagnostic& entry : other.m_entries) {
            add(entry.m_topic, entry.m_message, entry.m_count);
        }
    }

    const std::vector<SDiagnostic>& entries() const& { return m_entries; }
    // Of a temporary (getDiagnostics() returns one), a copy, so a loop over it never dangles.
    std::vector<SDiagnostic> entries() && { return std::move(m_entries); }
    bool empty() const { return m_entries.empty(); }
    // How many times the message arose (0 when it did not).
    std::uint64_t count(const std::string& message) const {
        const auto found = m_placeOf.find(message);
        return found == m_placeOf.end() ? 0 : m_entries[found->second].m_count;
    }
    void clear() {
        m_entries.clear();
        m_placeOf.clear();
    }

  private:
    std::vector<SDiagnostic> m_entries;
    std::unordered_map<std::string, std::size_t> m_placeOf;  // message -> index in m_entries
};

// Diagnostics that several threads add to and read at once: those of a database that is
// filled on demand while problems in several threads look records up.
class CDiagnosticLog {
  public:
    void add(const CDiagnostics& diagnostics) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_diagnostics.add(diagnostics);
    }
    // Everything added so far.
    CDiagnostics snapshot() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_diagnostics;
    }

  private:
    mutable std::mutex m_mutex;
    CDiagnostics m_diagnostics;
};

}  // namespace ostrel

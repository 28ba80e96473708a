// CancelCheck: the optional check by which a caller stops the library's long loops early, and
// the exception they stop with.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace ostrel {

// Asked now and then by the long loops (aging a mixture, building the line table); true asks
// them to stop. It is called from every thread that runs such a loop, so it must be safe to
// call from several threads at once. An empty check is never called and costs nothing.
using CancelCheck = std::function<bool()>;

// What a loop throws when its check asked it to stop. The computation is left unfinished: run it
// again, or drop the engine.
class CCancelled : public std::runtime_error {
  public:
    CCancelled() : std::runtime_error("the computation was cancelled by its caller") {}
};

// One loop's calls of the check: every `interval`-th tick asks it, and throws CCancelled when it
// says stop. Each loop keeps its own counter, so threads never share one.
class CCancelPoll {
  public:
    CCancelPoll(const CancelCheck& check, std::uint32_t interval)
        : m_check(check), m_interval(interval) {}

    void tick() {
        if (m_check && ++m_ticks >= m_interval) {
            m_ticks = 0;
            if (m_check()) {
                throw CCancelled();
            }
        }
    }

  private:
    const CancelCheck& m_check;
    const std::uint32_t m_interval;
    std::uint32_t m_ticks = 0;
};

}  // namespace ostrel

// ShownDiagnostics: the library's diagnostics shown by the program, each distinct message once.
#pragma once

#include <ostream>
#include <set>
#include <string>

#include "nuclide/diagnostics.h"

namespace ostrel {

// The messages of the library as the program has always shown them: those about the data
// directory and its files on the error stream, those about the aging on standard output; each
// distinct message once in a run, however often it arose and however often it is handed back.
class ShownDiagnostics {
  public:
    // Prints every message of the diagnostics not shown before, in their order.
    void show(const CDiagnostics& diagnostics, std::ostream& out, std::ostream& err);
    void show(const CDiagnostics& diagnostics);

  private:
    std::set<std::string> m_shown;
};

}  // namespace ostrel

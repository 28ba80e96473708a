// ShownDiagnostics: each distinct library message printed once, on the stream of its topic.
#include "diagnostics_output.h"

#include <iostream>

namespace ostrel {

void ShownDiagnostics::show(const CDiagnostics& diagnostics, std::ostream& out, std::ostream& err) {
    for (const SDiagnostic& entry : diagnostics.entries()) {
        if (!m_shown.insert(entry.m_message).second) {
            continue;
        }
        std::ostream& stream = entry.m_topic == EDiagnosticTopic::AGING ? out : err;
        stream << entry.m_message << std::endl;
    }
}

void ShownDiagnostics::show(const CDiagnostics& diagnostics) {
    show(diagnostics, std::cout, std::cerr);
}

}  // namespace ostrel

// MessageStreams: sends the run's messages to standard output, standard error or nowhere.
#include "message_streams.h"

#include <iostream>
#include <ostream>

namespace ostrel {

MessageStreams::MessageStreams(const Options& options) : m_standardOutput(std::cout.rdbuf()) {
    const Options::ExportRequests& exports = options.m_exports;
    if (options.m_quiet) {
        std::cout.rdbuf(&m_discard);
    } else if (exports.m_jsonToStandardOutput || exports.m_csvToStandardOutput) {
        std::cout.rdbuf(std::cerr.rdbuf());
    }
}

MessageStreams::~MessageStreams() {
    std::cout.flush();
    std::cout.rdbuf(m_standardOutput);
}

void MessageStreams::writeResult(const std::string& result) {
    if (result.empty()) {
        return;
    }
    std::cout.flush();  // the messages before it, wherever they go
    std::ostream out(m_standardOutput);
    out << result;
    out.flush();
    if (!out) {
        std::cout.setstate(std::ios::badbit);  // seen by the check of standard output
    }
}

}  // namespace ostrel

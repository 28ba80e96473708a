// MessageStreams: where the run's messages go, beside a result sent to standard output.
#pragma once

#include <streambuf>
#include <string>

#include "options.h"

namespace ostrel {

// While it lives, the run's messages (everything written to std::cout: prompts, summaries,
// notes, warnings) go where the command line says: to standard output; to standard error when
// a result goes to standard output (--json -, --csv -), so a pipe gets the result alone; to
// nowhere with -q. The error stream is never touched.
class MessageStreams {
  public:
    explicit MessageStreams(const Options& options);
    ~MessageStreams();
    MessageStreams(const MessageStreams&) = delete;
    MessageStreams& operator=(const MessageStreams&) = delete;

    // Writes the result on the real standard output; the caller checks the stream.
    void writeResult(const std::string& result);

  private:
    // Takes every character and keeps none.
    class DiscardingBuffer : public std::streambuf {
      protected:
        int overflow(int character) override { return traits_type::not_eof(character); }
    };

    DiscardingBuffer m_discard;
    std::streambuf* m_standardOutput;
};

}  // namespace ostrel

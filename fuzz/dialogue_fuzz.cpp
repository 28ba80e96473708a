// Fuzz target: GetInputLine with the Monte Carlo deck dialogue (AskMonteCarloOptions) on a
// fuzzed input stream, and the bin edges made of the binnings it chose. The dialogue's exits
// (ProgramExit) are one of its outcomes.
//
// Input layout: the first byte chooses the situation (bit 0: interactive prompts, bit 1: the
// problem has bremsstrahlung, bit 2: the problem gave a line range of 50 to 2000 keV); the
// rest is the input stream.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "deck_options.h"
#include "fuzz_support.h"
#include "options.h"
#include "program_exit.h"

using ostrel_fuzz::Require;

namespace {

constexpr double kRangeMin = 50.0;    // keV
constexpr double kRangeMax = 2000.0;  // keV

// The choices the deck stages rely on: a known kind, and for the generated kinds a bin count
// of at least 1 and a finite range with max > min >= 0, finite non-negative slope and pedestal.
void checkBinning(const ostrel::Options::SubOptions& sub) {
    Require(sub.m_kind >= 0 && sub.m_kind <= 7);
    if (sub.m_kind == 2 || sub.m_kind == 1) {
        Require(!sub.m_fileName.empty());
    }
    if (sub.m_kind == 3 || sub.m_kind == 4) {
        Require(sub.m_nBins >= 1);
        Require(std::isfinite(sub.m_min) && std::isfinite(sub.m_max));
        Require(sub.m_min >= 0.0 && sub.m_max > sub.m_min);
    }
    if (sub.m_kind == 4) {
        Require(std::isfinite(sub.m_slope) && sub.m_slope >= 0.0);
        Require(std::isfinite(sub.m_pedestal) && sub.m_pedestal >= 0.0);
    }
}

// The edges the deck stages make of a generated or built-in binning (kinds 3 to 7; the file
// kinds are the bin-file target's): refused with ProgramExit, or finite and ascending.
void checkEdges(const ostrel::Options::SubOptions& sub) {
    if (sub.m_kind < 3) {
        return;
    }
    // Generating a binning is linear in its bin count, and the resolution-proportional kind
    // may rescale dozens of times: near a million bins that takes over a second under the
    // sanitizers although nothing hangs. Such counts are covered by the unit tests of the bin
    // generators; here the answers' edges are checked up to a count that fits the time limit.
    constexpr int kLargestCheckedProportionalBins = 100000;
    if (sub.m_kind == 4 && sub.m_nBins > kLargestCheckedProportionalBins) {
        return;
    }
    std::vector<double> edges;
    try {
        edges = ostrel::MakeBinEdges(sub);
    } catch (const ostrel::ProgramExit& exit) {
        Require(exit.m_status == -1);
        return;
    }
    Require(edges.size() >= 2);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        Require(std::isfinite(edges[i]));
        Require(i == 0 || edges[i] > edges[i - 1]);
    }
    if (sub.m_kind == 3 || sub.m_kind == 4) {
        Require(edges.size() == static_cast<std::size_t>(sub.m_nBins) + 1);
        Require(edges.front() == sub.m_min);
        Require(std::fabs(edges.back() - sub.m_max) <= 0.01 + 1e-12 * sub.m_max);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::SilenceStandardStreams();  // prompts and "Premature end of input."
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t situation = data[0];
    std::istringstream in(ostrel_fuzz::AsText(data + 1, size - 1));
    ostrel::Options options;
    options.m_interactive = (situation & 1) != 0;
    options.m_brem = (situation & 2) != 0;
    if ((situation & 4) != 0) {
        options.m_linesMin = kRangeMin;
        options.m_linesMax = kRangeMax;
    }
    options.m_input = &in;
    std::ostringstream record;
    try {
        ostrel::AskMonteCarloOptions(options, record);
    } catch (const ostrel::ProgramExit& exit) {
        // The only exit of the dialogue is the end of its input.
        Require(exit.m_status == -1);
        Require(in.fail());
        return 0;
    }
    Require(std::isfinite(options.m_eMin) && std::isfinite(options.m_eMax));
    Require(options.m_eMax > options.m_eMin);
    if (options.m_makeDecks) {
        Require(options.m_lineMode == 0 || options.m_lineMode == 1 || options.m_lineMode == 2 ||
                options.m_lineMode == 10);
        Require(options.m_lineMode != 2 || !options.m_lineFile.empty());
        for (const auto* sub : {&options.m_gammaBins, &options.m_tallyBins, &options.m_bremBins}) {
            checkBinning(*sub);
            checkEdges(*sub);
        }
        Require(options.m_tallyBins.m_kind != 0);
    }
    // The recording replays the same answers: run again on it, the dialogue gives the same
    // choices.
    std::istringstream replayInput(record.str());
    ostrel::Options replay;
    replay.m_interactive = false;
    replay.m_brem = options.m_brem;
    replay.m_linesMin = options.m_linesMin;
    replay.m_linesMax = options.m_linesMax;
    replay.m_input = &replayInput;
    std::ostringstream replayRecord;
    try {
        ostrel::AskMonteCarloOptions(replay, replayRecord);
    } catch (const ostrel::ProgramExit&) {
        Require(false);
    }
    Require(replay.m_makeDecks == options.m_makeDecks && replay.m_lineMode == options.m_lineMode);
    Require(replay.m_lineFile == options.m_lineFile);
    Require(replay.m_eMin == options.m_eMin && replay.m_eMax == options.m_eMax);
    Require(replay.m_gammaBins.m_kind == options.m_gammaBins.m_kind &&
            replay.m_tallyBins.m_kind == options.m_tallyBins.m_kind &&
            replay.m_bremBins.m_kind == options.m_bremBins.m_kind);
    return 0;
}

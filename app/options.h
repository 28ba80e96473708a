// Options: the run settings of the ostrel program, filled stage by stage during a run.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>

#include "diagnostics_output.h"

namespace ostrel {

// Codes of Options::SubOptions::m_kind. The dialogue's binning menu lists kinds 1 to 7 at
// the positions of their codes.
enum BinningKind : int {
    kNoBinning = 0,
    kDefaultBinFile = 1,  // the part's default bin file of the distribution
    kUserBinFile = 2,     // a bin file named by the user
    kEqualBinning = 3,
    kProportionalBinning = 4,  // widths following the detector's energy resolution
    kKova = 5,
    kMorse = 6,
    kGadras = 7
};

// Codes of Options::m_lineMode: how the gamma lines enter the decks.
enum LineMode : int {
    kAllDiscrete = 0,
    kDefaultListDiscrete = 1,  // the lines of the default line list discrete, the rest binned
    kUserListDiscrete = 2,     // the lines of a user line list discrete, the rest binned
    kAllBinned = 10
};

struct Options {
    // The binning choice for one spectrum part of a Monte Carlo deck.
    struct SubOptions {
        int m_kind = kNoBinning;  // a BinningKind
        std::string m_fileName;
        int m_nBins = 0;
        double m_max = 0.0;       // keV
        double m_min = 0.0;       // keV
        double m_slope = 0.0;     // s in dE ~ s sqrt(E) + p
        double m_pedestal = 0.0;  // p in that formula
    };

    SubOptions m_gammaBins;
    SubOptions m_bremBins;
    SubOptions m_tallyBins;
    int m_lineMode = kAllDiscrete;  // a LineMode
    bool m_brem = false;
    bool m_makeDecks = false;
    double m_linesMin = 0.0;  // keV
    double m_linesMax = 0.0;  // keV; 0 means no line range
    double m_eMin = 0.0;      // keV, window of the discrete source and unscattered tally
    double m_eMax = 0.0;
    std::string m_lineFile;
    bool m_interactive = false;
    bool m_quiet = false;
    std::string m_configFile;
    std::istream* m_input = nullptr;  // not owned: standard input or the configuration file
    // The problem lines as read, each ending with a line end.
    std::string m_problemText;

    // Where every output file goes; empty means the working directory.
    std::string m_outputDir;
    // The outputs for other programs, each written only on request (the rows of
    // OutputFormats that the command line asks for by their switch).
    struct ExportRequests {
        // The switches given, each with its count ("--mcpl 1000": photons in output.mcpl); 0
        // for a switch without a value ("--json").
        std::map<std::string, std::uint64_t> m_switches;
        // "--json -", "--csv -": the result (the lines table of the CSV) goes to standard output
        // instead of its file, and the run's messages to standard error.
        bool m_jsonToStandardOutput = false;
        bool m_csvToStandardOutput = false;
        double m_mcplSphere = 0.0;            // cm; 0 puts every photon at the origin
        std::optional<std::uint64_t> m_seed;  // none: a seed from the system, recorded
        // "--floor F": the JSON and CSV list only the lines of at least F times the strongest
        // line, and the HTML plot draws down to it (SWriterInputs::m_lineFloor).
        std::optional<double> m_lineFloor;

        bool asks(const char* switchName) const { return m_switches.count(switchName) != 0; }
        // The count given with the switch; none when the switch was not given.
        std::optional<std::uint64_t> count(const char* switchName) const {
            const auto found = m_switches.find(switchName);
            return found == m_switches.end() ? std::nullopt
                                             : std::optional<std::uint64_t>(found->second);
        }
    };
    ExportRequests m_exports;
    // The result asked for on standard output, written there when the run has succeeded.
    std::string m_standardOutputResult;
    // The library's messages the run has shown so far.
    ShownDiagnostics m_shownDiagnostics;
};

}  // namespace ostrel

// COstrel: the library's front class; runs a problem written in the configuration language.
//
//     ostrel::COstrel source;
//     std::istringstream text("Co60 100 Age 5");
//     if (source.loadConfig(text)) {
//         source.getPhotonComputer().computeGammas(1);  // lines by descending intensity
//         std::mt19937_64 generator(12345);             // any uniform random bit generator
//         const double energy = source.getPhotonComputer().getPhoton(generator);  // keV
//     } else {
//         std::cerr << source.getConfigError() << '\n';  // the refused word or nuclide
//     }
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "facade/problem.h"
#include "facade/result.h"
#include "nuclide/diagnostics.h"
// The installed data of a program built with find_package(ostrel) (see that header).
#include "legacy/installed_distribution.h"
#include "photon/photon_computer.h"

namespace ostrel {

// The default bremsstrahlung binning, keV: the edges of the distribution's default bin file
// (dfltbrem.dat), 90 to 3300 keV in 31 bins; the binning of the ready-to-sample source of
// COstrel::setupDefault and of the Python module's sources.
std::vector<double> DefaultBremBinning();

// The library's front class: owns a decay engine and a photon engine bound to it, runs a problem
// written in the configuration language and reports the finished run. The language: nuclides
// with their shares, "units atom|weight|Bq|Ci" (what the shares are: atom percent, the
// default; weight percent; activities in becquerels or curies), "mass <grams>" (of the input
// material; activities fix it themselves), "brem on|off", "range <low> <high>" in keV, ended by
// "age <number> [s|min|h|d|y]" (years without a unit; the unit right after the number or
// after blanks). Keywords and units take any case. Numbers are decimal (no hexadecimal, no
// inf or nan); a share may end with "%", a mass with "g". Each nuclide and each keyword item
// is given once; the shares total more than 0 and at most 100 % (activities: any total). The
// age's line ends the problem: nothing but the time unit and a comment may follow the number.
class COstrel {
  public:
    COstrel();
    COstrel(const COstrel&) = delete;
    COstrel& operator=(const COstrel&) = delete;

    CDecayComputer& getDecayComputer() { return m_decayComputer; }
    const CDecayComputer& getDecayComputer() const { return m_decayComputer; }
    CPhotonComputer& getPhotonComputer() { return m_photonComputer; }
    const CPhotonComputer& getPhotonComputer() const { return m_photonComputer; }

    // A ready-to-sample source from the configuration file named by OSTREL_CONFIG.
    bool setupDefault();
    // Runs a configuration file; a null or empty name means the file named by OSTREL_CONFIG.
    bool loadConfig(const char* fileName);
    // Runs the configuration text read from the stream, up to the end of the age's line (the
    // lines after it are left unread: in a program's configuration file the deck dialogue
    // follows). False for a malformed text, for shares that total 0 or more than 100 %, for a
    // mass whose absolute quantities leave the range of double, for an input or aged mixture
    // that leaves that range (HasFiniteAmounts), as an age far back in time can make it, and
    // for a text that cannot be aged (no database, a nuclide on a decay path without data),
    // getConfigError giving the reason. A refused text, and one whose aging fails, changes
    // nothing: the engines keep the input, aging and settings of the run before.
    // Each run adds its nuclides to the input mixture of the runs before (a nuclide named
    // again gets its new share; getDecayComputer().clear() empties the mixture) and ages the
    // whole mixture anew; the next computeGammas then builds the line table of that aging.
    bool loadConfig(std::istream& in);
    // Reads the next word and returns the character that ended it (0 at the end of the
    // input); throws COstrelException (kTextEndsEarly) when the input has no further word.
    static char getWord(std::istream& in, std::string& word);
    // Why the last loadConfig refused its text or failed to age it, naming the word ("unknown
    // nuclide 'Xx12'") or the nuclide ("no data for Fe-55 in the loaded library": the reason of
    // the exception the aging threw); empty after a success and for a text that ends before
    // its age.
    const std::string& getConfigError() const { return m_configError; }
    // Whether the last configuration text spoke of quantities beyond atom percent and years: a
    // units or mass item, or a time unit on the age.
    bool quantitiesGiven() const { return m_problem.quantitiesGiven(); }
    // The unit the last configuration text gave its shares in (a CDecayComputer::EInputUnits
    // code; ATOM_FRACTIONS without a units item, and after a refused text). The decay engine's
    // own code is ATOM_FRACTIONS once it has turned the shares into atom fractions.
    int getGivenUnits() const { return m_problem.units(); }
    // The age of the last configuration text as written, when its number carried a time unit;
    // empty for an age in years without a unit, and after a refused text.
    const std::optional<SAgeAsGiven>& getAgeAsGiven() const { return m_problem.m_age.m_asGiven; }
    // The last configuration text as a value (empty after a refused text).
    const SProblem& getProblem() const { return m_problem; }

    // The engines as they are, as a result for the writers of results: the last text's problem
    // with the engines' photon settings and binnings, the lines in the photon engine's order
    // (and by energy), the line total in that order. A view, not a copy: valid while the
    // facade lives and its engines are not changed.
    CResult result() const;

    // The text that processConfigInfo runs: a whole problem, so unlike loadConfig on a stream
    // it refuses any word on the lines after the age's.
    void setConfigInfo(const std::string& text) { m_configInfo = text; }
    const std::string& getConfigInfo() const { return m_configInfo; }
    bool processConfigInfo();

    // What the data read so far and the last aging have to say about the results they gave (a
    // data file left out, equal half-lives on a decay path), each distinct message once with
    // the times it arose. The library prints none of them: a program shows them as it sees fit.
    CDiagnostics getDiagnostics() const;

    // The run report, one element per line, each ending with its line end.
    void getReport(std::vector<std::string>& lines) const;
    // The run report as one text, every line led by the prefix (null counts as empty).
    std::string getReport(const char* prefix) const;

  private:
    // loadConfig and processConfigInfo: the problem parse gives, aged on the engines.
    bool runProblem(const std::function<SProblem()>& parse);

    CDecayComputer m_decayComputer;
    CPhotonComputer m_photonComputer;
    std::string m_configInfo;
    std::string m_configError;
    SProblem m_problem;  // the last text accepted
};

}  // namespace ostrel

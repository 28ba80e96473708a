// COstrel: the library's front class; runs a problem written in the configuration language.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "photon/photon_computer.h"

namespace ostrel {

// Keywords of the configuration language; each letter may be in either case.
bool isAgeKeyword(const std::string& word);
bool isBremKeyword(const std::string& word);
bool isRangeKeyword(const std::string& word);

// Whether every amount of the mixture and its total in percent, as the run report prints
// them, are finite numbers: a problem whose input or aged mixture fails this leaves the range
// of double and is refused.
bool HasFiniteAmounts(const CIsotopeMixture& mixture);

// The library's front class: owns a decay engine and a photon engine bound to it, runs a problem
// written in the configuration language (nuclides with their atom percent, "brem on|off",
// "range <low> <high>" in keV, ended by "age <years>") and reports the finished run.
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
    // Runs the configuration text read from the stream. False for a malformed text, and for
    // an input or aged mixture that leaves the range of double (HasFiniteAmounts), as an age
    // far back in time can make it.
    // Each run adds its nuclides to the input mixture of the runs before (a nuclide named
    // again gets its new share; getDecayComputer().clear() empties the mixture) and ages the
    // whole mixture anew; the next computeGammas then builds the line table of that aging.
    bool loadConfig(std::istream& in);
    // Reads the next word; throws the integer 0 when the input has no further word.
    static void getWord(std::istream& in, std::string& word);

    // The text that processConfigInfo runs.
    void setConfigInfo(const std::string& text) { m_configInfo = text; }
    const std::string& getConfigInfo() const { return m_configInfo; }
    bool processConfigInfo();

    // The run report, one element per line, each ending with its line end.
    void getReport(std::vector<std::string>& lines) const;
    // The run report as one text, every line led by the prefix (null counts as empty).
    std::string getReport(const char* prefix) const;

  private:
    CDecayComputer m_decayComputer;
    CPhotonComputer m_photonComputer;
    std::string m_configInfo;
};

}  // namespace ostrel

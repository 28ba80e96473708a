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

// The bremsstrahlung binning of the ready-to-sample source of COstrel::setupDefault, in keV:
// 131 edges from 50 keV in steps of 50 keV.
std::vector<double> DefaultBremBinning();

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
    // Runs the configuration text read from the stream. False for a malformed text, and for an
    // age so far back that an aged amount exceeds the range of double.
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

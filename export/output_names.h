// The names of the files the program writes into its output directory, each defined once.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

constexpr const char* kRecordingFile = "output.def";
constexpr const char* kLinesFile = "output.lin";
constexpr const char* kMcnpDeckFile = "output.mci";
constexpr const char* kZekDeckFile = "output.zek";
constexpr const char* kJsonFile = "output.json";
constexpr const char* kLinesCsvFile = "output.csv";
constexpr const char* kBremCsvFile = "output_brem.csv";
constexpr const char* kPowerCsvFile = "output_power.csv";
constexpr const char* kHtmlFile = "output.html";
constexpr const char* kMcplFile = "output.mcpl";
constexpr const char* kMcplNeutronFile = "output-neutrons.mcpl";

// Every name above: a run that does not write one of them names the one an earlier run left.
inline std::vector<std::string> EveryOutputFile() {
    return {kRecordingFile, kLinesFile,   kMcnpDeckFile, kZekDeckFile, kJsonFile,
            kLinesCsvFile,  kBremCsvFile, kHtmlFile,     kMcplFile,    kMcplNeutronFile};
}

}  // namespace ostrel

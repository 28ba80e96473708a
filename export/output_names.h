// The names of the files the program writes into its output directory, each defined once.
#pragma once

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

}  // namespace ostrel

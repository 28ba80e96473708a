// OutputFormats: the table of the files a run can write.
#include "output_formats.h"

#include <stdexcept>

#include "html_report.h"
#include "line_listing.h"
#include "mcnp_writer.h"
#include "mcpl_source.h"
#include "run_results.h"
#include "zek_writer.h"

namespace ostrel {

// Holds one constant table of output files and answers lookups against it. OutputFormats owns the
// rows, and the other functions walk them in table order, so a new row reaches the lookups and the
// file list without further edits here. The table is built on the first call and lives until the
// program ends, so references and pointers to its rows stay valid after a lookup returns.
const std::vector<SOutputFormat>& OutputFormats() {
    using W = EOutputWhen;
    // Rows are filled by position in the member order of SOutputFormat. The neighbouring text
    // fields share a type, so swapping two of them still compiles. The "recording" row has neither
    // writer, so test m_write and m_writeFile before calling through them.
    static const std::vector<SOutputFormat> formats = {
        {"listing", kLinesFile, "lines file", "Human readable list of lines", W::kAlways, nullptr,
         nullptr, static_cast<ResultWriter>(&WriteLineListing), nullptr, false},
        {"mcnp", kMcnpDeckFile, "MCNP deck file", "MCNP/MCNPX input format", W::kWithDecks, nullptr,
         nullptr, &WriteMcnpDeck, nullptr, true},
        {"zek", kZekDeckFile, "ZEK deck file", "ZEK input format", W::kWithDecks, nullptr, nullptr,
         &WriteZekDeck, nullptr, true},
        {"recording", kRecordingFile, "recording file", "Recording of user input", W::kAlways,
         nullptr, nullptr, nullptr, nullptr, true},
        {"json", kJsonFile, "JSON results file", "Results for programs (JSON)", W::kOnRequest,
         "--json", nullptr, static_cast<ResultWriter>(&WriteResultsJson), nullptr, true},
        {"csv", kLinesCsvFile, "CSV lines file", "Lines as a table (CSV)", W::kOnRequest, "--csv",
         nullptr, static_cast<ResultWriter>(&WriteLinesCsv), nullptr, true},
        {"brem_csv", kBremCsvFile, "CSV bremsstrahlung file",
         "Bremsstrahlung bins as a table (CSV)", W::kOnRequest, "--csv", nullptr,
         static_cast<ResultWriter>(&WriteBremCsv), nullptr, true},
        {"power_csv", kPowerCsvFile, "CSV decay power file", "Decay power by nuclide (CSV)",
         W::kOnRequest, "--csv", nullptr, &WriteDecayPowerCsv, nullptr, true},
        {"html", kHtmlFile, "HTML report file", "Report with the spectrum plot (HTML)",
         W::kOnRequest, "--html", nullptr, static_cast<ResultWriter>(&WriteHtmlReport), nullptr,
         true},
        {"mcpl", kMcplFile, "MCPL particle file", "MCPL particle list", W::kOnRequest, "--mcpl",
         "photons", nullptr, static_cast<ResultFileWriter>(&WriteMcplSource), true},
        {"mcpl_neutrons", kMcplNeutronFile, "MCPL particle file", "MCPL particle list",
         W::kOnRequest, "--mcpl-neutrons", "neutrons", nullptr, &WriteMcplNeutrons, true},
    };
    return formats;
}

const SOutputFormat& OutputFormatNamed(const std::string& name) {
    std::string names;
    for (const SOutputFormat& format : OutputFormats()) {
        if (name == format.m_name) {
            return format;
        }
        // Names gather as the search passes them, so the list is complete only once every row has
        // failed to match; it begins "listing, mcnp, zek".
        names += (names.empty() ? "" : ", ") + std::string(format.m_name);
    }
    throw std::invalid_argument("no output format is named '" + name + "' (the formats: " + names +
                                ")");
}

// Returns the first match only: "--csv" stands in three rows and gives the "csv" row, so reaching
// "brem_csv" and "power_csv" takes a walk over the table comparing m_switch.
const SOutputFormat* OutputFormatOfSwitch(const std::string& switchName) {
    for (const SOutputFormat& format : OutputFormats()) {
        // The null test must come first, since comparing a std::string with a null pointer is
        // undefined; "listing" is one row without a switch.
        if (format.m_switch != nullptr && switchName == format.m_switch) {
            return &format;
        }
    }
    return nullptr;
}

// Includes rows of every m_when and the recording, so a name here does not mean that the current
// run writes that file.
std::vector<std::string> EveryOutputFile() {
    std::vector<std::string> names;
    for (const SOutputFormat& format : OutputFormats()) {
        names.emplace_back(format.m_fileName);
    }
    return names;
}

}  // namespace ostrel

// Fuzz target: the writers of a run (JSON, CSV, HTML in export/, the line listing and both decks
// of the program) fed with results of extreme numbers: a problem of the fixture library
// tests/fixtures/mini with a fuzzed age and mass (any double: huge, tiny, subnormal, negative
// zero, infinite, NaN), a context whose mass and age as given may be others still, and a
// fuzzed problem text (any bytes). A result beyond the range of double must be refused by
// every export writer (CResultRangeError); any other must be written with finite numbers only:
// no null in the JSON document, no inf or nan anywhere, and an HTML page of valid UTF-8.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "deck_choices.h"
#include "facade/ostrel.h"
#include "facade/result_range.h"
#include "fixture_library.h"
#include "fuzz_support.h"
#include "html_report.h"
#include "line_listing.h"
#include "mc_input.h"
#include "mcnp_writer.h"
#include "nuclide/ostrel_exception.h"
#include "options.h"
#include "run_results.h"
#include "zek_writer.h"

using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::UseFixtureLibrary();
    return 0;
}

namespace {

// Problems of the fixture library: short- and long-lived emitters, chains that overflow far
// back in time, the bremsstrahlung, activities as the shares.
const char* const kProblems[] = {"Co60 100",
                                 "Cs137 60 K40 40",
                                 "U238 100",
                                 "U238 95 U234 5",
                                 "Co60 50 Cs137 30 K40 20 brem on",
                                 "units weight Cs137 100 brem on",
                                 "units Bq Co60 1e6 Cs137 1e3",
                                 "units Ci Co60 1"};
constexpr std::size_t kProblemCount = sizeof kProblems / sizeof kProblems[0];

// The layout of an input: a flag byte, three doubles as raw bytes, then the problem text.
constexpr std::size_t kHeaderBytes = 1 + 3 * sizeof(double);
constexpr unsigned kWithMass = 0x08;
constexpr unsigned kContextMass = 0x10;
constexpr unsigned kContextAge = 0x20;
constexpr unsigned kBremBinning = 0x40;

double rawDouble(const std::uint8_t* bytes) {
    double value = 0.0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string exactText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Strict UTF-8 (Unicode table 3-7), written independently of the writers' own replacement.
bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            point = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            point = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xc0) != 0x80) {
                return false;
            }
            point = (point << 6) | (byte & 0x3f);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

// No word that a stream or printf writes for a number beyond the range of double.
bool hasNoInfiniteWord(const std::string& text) {
    std::string word;
    const auto isInfinite = [](std::string w) {
        for (char& c : w) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
            w.erase(0, 1);
        }
        return w == "inf" || w == "nan" || w == "infinity";
    };
    for (const char c : text + " ") {
        if (std::isspace(static_cast<unsigned char>(c)) ||
            std::strchr("(),;:=%<>\"'", c) != nullptr) {
            if (isInfinite(word)) {
                return false;
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return true;
}

bool isFiniteNumber(const std::string& field) {
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    return !field.empty() && *end == '\0' && std::isfinite(value);
}

// Every value of the document: no null (the writers leave out what is unknown), every number
// finite.
bool isFiniteJson(const nlohmann::json& value) {
    if (value.is_null()) {
        return false;
    }
    if (value.is_number_float()) {
        return std::isfinite(value.get<double>());
    }
    if (!value.is_structured()) {
        return true;
    }
    for (const nlohmann::json& element : value) {
        if (!isFiniteJson(element)) {
            return false;
        }
    }
    return true;
}

// The numeric columns of a CSV table (the first `columns` fields of each row after the header).
bool hasFiniteColumns(const std::string& table, std::size_t columns) {
    std::istringstream in(table);
    std::string row;
    std::getline(in, row);  // the header
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string field;
        for (std::size_t k = 0; k < columns && std::getline(fields, field, ','); ++k) {
            if (!isFiniteNumber(field)) {
                return false;
            }
        }
    }
    return true;
}

// Every number cell of the page.
bool hasFiniteCells(const std::string& html) {
    const std::string open = "<td class=\"n\">";
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        const std::size_t close = html.find("</td>", at);
        if (close == std::string::npos || !isFiniteNumber(html.substr(at, close - at))) {
            return false;
        }
    }
    return true;
}

void requireExportsRefused(const ostrel::COstrel& source, const ostrel::SRunContext& context) {
    using Writer = ostrel::ResultWriter;
    const Writer writers[] = {ostrel::WriteResultsJson, ostrel::WriteLinesCsv, ostrel::WriteBremCsv,
                              ostrel::WriteHtmlReport};
    const ostrel::CResult result = source.result();
    for (const Writer writer : writers) {
        std::ostringstream out;
        bool refused = false;
        try {
            writer(out, result, context);
        } catch (const ostrel::CResultRangeError&) {
            refused = true;
        }
        Require(refused && out.str().empty());
    }
}

void requireExportsFinite(const ostrel::COstrel& source, const ostrel::SRunContext& context) {
    std::ostringstream json;
    ostrel::WriteResultsJson(json, source, context);
    const nlohmann::json document = nlohmann::json::parse(json.str(), nullptr, false);
    Require(!document.is_discarded() && isFiniteJson(document));
    std::ostringstream lines;
    ostrel::WriteLinesCsv(lines, source, context);
    Require(hasFiniteColumns(lines.str(), 2));
    std::ostringstream brem;
    ostrel::WriteBremCsv(brem, source, context);
    Require(hasFiniteColumns(brem.str(), 4));
    std::ostringstream html;
    ostrel::WriteHtmlReport(html, source, context);
    Require(isUtf8(html.str()) && hasFiniteCells(html.str()));
}

// The program's own writers: the listing with its report, and both decks of all lines in a
// window that holds every one.
void requireProgramOutputsFinite(ostrel::COstrel& source) {
    const std::string report = source.getReport("");
    std::ostringstream listing;
    ostrel::WriteLineListing(listing, report, source);
    Require(hasNoInfiniteWord(listing.str()));
    ostrel::Options options;
    options.m_eMin = 0.0;
    options.m_eMax = 1e9;
    ostrel::ApplyLineSelection(source, options);
    ostrel::SWriterInputs inputs;
    inputs.m_deck = ostrel::DeckChoicesOf(options);
    std::ostringstream mcnp;
    ostrel::WriteMcnpDeck(mcnp, source.result(), inputs);
    std::ostringstream zek;
    ostrel::WriteZekDeck(zek, source.result(), inputs);
    Require(hasNoInfiniteWord(mcnp.str()) && hasNoInfiniteWord(zek.str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) {
        return 0;
    }
    const unsigned flags = data[0];
    const double age = rawDouble(data + 1);
    const double mass = rawDouble(data + 1 + sizeof(double));
    const double other = rawDouble(data + 1 + 2 * sizeof(double));
    std::string problem = kProblems[flags % kProblemCount];
    if ((flags & kWithMass) != 0) {
        problem += " mass " + exactText(mass);
    }
    problem += " age " + exactText(age);
    ostrel::COstrel source;
    std::istringstream in(problem);
    try {
        if (!source.loadConfig(in)) {
            return 0;
        }
        if ((flags & kBremBinning) != 0) {
            source.getPhotonComputer().setBinning(ostrel::CPhotonComputer::BREM,
                                                  ostrel::DefaultBremBinning());
        }
        source.getPhotonComputer().computeGammas(0);
    } catch (int) {
        return 0;  // a nuclide without data
    } catch (const ostrel::COstrelException&) {
        return 0;  // weighs nothing, or line intensities beyond the range of double
    } catch (const std::exception&) {
        return 0;  // a refusal of the library with its reason
    }
    ostrel::SRunContext context;
    context.m_programVersion = "fuzz";
    context.m_problemText = ostrel_fuzz::AsText(data + kHeaderBytes, size - kHeaderBytes);
    ostrel::DescribeQuantities(source, context);
    if ((flags & kContextMass) != 0) {
        context.m_massGrams = other;
    }
    if ((flags & kContextAge) != 0) {
        context.m_userAge = ostrel::SAgeAsGiven{other, "d"};
    }
    if (ostrel::NonFiniteResult(source, context)) {
        requireExportsRefused(source, context);
    } else {
        requireExportsFinite(source, context);
    }
    // The program checks the result with the decay engine's mass before writing anything.
    if (!ostrel::NonFiniteResult(source)) {
        requireProgramOutputsFinite(source);
    }
    return 0;
}

// Reader of spontaneous fission files (.SFY): header lines, product rows.
#include "legacy/legacy_fission_reader.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>

#include "legacy/legacy_columns.h"
#include "legacy/legacy_line_io.h"
#include "nuclide/isotope.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

// Layout: title, "Nuclide:" line (name at column 22), "Neutrons per fission:" line (number at
// column 22), yield source, cut, "Number of products:" line (count at column 22), heading,
// then one row per product: name at column 5 (7 characters), yield at column 15.
using legacy_columns::kFissionProduct;
using legacy_columns::kFissionValue;
using legacy_columns::kFissionYield;
constexpr int kLinesBeforeCount = 3;  // yield source, cut: skipped; then the count line
constexpr int kFirstRowLine = 8;      // file line (from 1) of the first product row

// Carries the number of the offending line from the helpers up to ReadLegacyFission, whose handler
// turns it into a "path:line: reason" diagnostic.
struct SBadFile : std::runtime_error {
    SBadFile(int line, const std::string& message) : std::runtime_error(message), m_line(line) {}
    int m_line;
};

bool namesNuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope.isValid();
}

// The finite check is needed beside the sign check: NaN compares false with 0 and would otherwise
// pass. Zero is accepted.
double nonNegative(std::string_view line, std::size_t column, int lineNumber, const char* what) {
    const double value = NumberAt(line, column);
    if (!std::isfinite(value) || value < 0.0) {
        throw SBadFile(lineNumber, std::string(what) + " is not a number of 0 or more");
    }
    return value;
}

// Asks for no minimum length, so a short line is not rejected here but left to whatever reads its
// fields.
std::string_view lineAt(CLineReader& reader, int lineNumber) {
    try {
        return reader.getLine(0);
    } catch (...) {
        throw SBadFile(lineNumber, "the file ends here");
    }
}

}  // namespace

bool LegacyFissionFilePresent(const std::string& directory, const std::string& id) {
    if (!IsSafeLegacyId(id)) {
        return false;
    }
    std::error_code error;
    // The entry itself is examined and links are not followed, so a dangling link or a directory
    // of that name counts as present. An entry whose status cannot be determined counts as absent.
    const auto status = std::filesystem::symlink_status(directory + "/" + id + ".SFY", error);
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
}

// An unsafe ID or a file that cannot be read gives false without a diagnostic; malformed content
// gives false with one.
bool ReadLegacyFission(CLegacyFission& fission, const std::string& directory, const std::string& id,
                       CDiagnostics& diagnostics) {
    if (!IsSafeLegacyId(id)) {
        return false;
    }
    const std::string path = directory + "/" + id + ".SFY";
    std::string text;
    if (!ReadWholeFile(path, text)) {
        return false;
    }
    try {
        CLineReader reader(text);
        // Filled separately and moved out only after the last row, so a rejected file leaves the
        // caller's object as it was.
        CLegacyFission read;
        lineAt(reader, 1);
        TextField(lineAt(reader, 2), kFissionValue, read.m_name);
        if (!namesNuclide(read.m_name)) {
            throw SBadFile(2, std::string("'") + read.m_name + "' names no nuclide");
        }
        read.m_neutronsPerFission =
            nonNegative(lineAt(reader, 3), kFissionValue, 3, "the neutrons per fission");
        for (int skip = 0; skip < kLinesBeforeCount - 1; ++skip) {
            lineAt(reader, 4 + skip);
        }
        const std::string_view countLine = lineAt(reader, 6);
        int count = 0;
        try {
            count = CountAt(countLine, kFissionValue);
        } catch (const CDataFileError& error) {
            throw SBadFile(6, error.what());
        }
        // Every row takes at least a name and a line end: a count beyond that is damaged.
        if (count < 0 || static_cast<std::size_t>(count) > reader.bytesLeft() / 2) {
            throw SBadFile(6, "the number of products " + std::to_string(count) +
                                  " does not fit the rows that follow");
        }
        lineAt(reader, 7);
        // Position in m_products of each name already read. Rows that repeat a name are summed:
        // yields of 0.02 and 0.03 become one product of 0.05, at the place of the first row.
        std::unordered_map<std::string, std::size_t> rowOf;
        for (int row = 0; row < count; ++row) {
            const int lineNumber = kFirstRowLine + row;
            const std::string_view line = lineAt(reader, lineNumber);
            // Seven characters of name and the terminator.
            char name[8] = {};
            TextField(line, kFissionProduct, name);
            if (!namesNuclide(name)) {
                throw SBadFile(lineNumber, std::string("'") + name + "' names no nuclide");
            }
            // A yield of 0 is kept here; addFission passes over it later.
            const double yield = nonNegative(line, kFissionYield, lineNumber, "the yield");
            // The size before appending is the index the new product will get, 2 for the third
            // distinct name. For a repeated name emplace changes nothing and returns the earlier
            // entry.
            const auto known = rowOf.emplace(name, read.m_products.size());
            if (known.second) {
                read.m_products.emplace_back(name, yield);
            } else {
                read.m_products[known.first->second].second += yield;
            }
        }
        fission = std::move(read);
    } catch (const SBadFile& bad) {
        diagnostics.add(EDiagnosticTopic::DATA, path + ":" + std::to_string(bad.m_line) + ": " +
                                                    bad.what() + "; the file is not used");
        return false;
    }
    return true;
}

}  // namespace ostrel

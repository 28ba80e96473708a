// Reader of attenuation tables (.ATN): header lines, (energy, cross section) rows, interpolation.
#include "legacy/legacy_attenuation_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <utility>

#include "legacy/legacy_line_io.h"
#include "nuclide/elements.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

// Loads one element's photon cross section table from a directory and evaluates it at a given
// energy. The reader builds the file name from the atomic number, checks the header line by line,
// then checks each row before it is stored. The lookup relies on what the reader enforces: at
// least two points, positive finite values, energies that never descend and at most two equal
// energies in a row. Format errors carry the path and line number, while a missing file is an
// ordinary false result.
const char* const kAttenuationFirstLine =
    "Ostrel attenuation table (photon cross sections per atom), written by ostrel-convert.";

namespace {

// Layout: the first line, then "Element:", "Atomic weight:", "Source:" and "Points:" lines
// (the value after the colon), a heading, then one row per point: energy (eV) and total
// cross section (b), separated by blanks.
constexpr int kHeaderLines = 6;

[[noreturn]] void fail(const std::string& path, int line, const std::string& message) {
    throw CDataFileError(path + ":" + std::to_string(line) + ": " + message);
}

// The label must start at column 0 and match in case. The returned text keeps the blank after the
// colon, which the callers' stream extraction skips.
std::string valueAfter(const std::string& path, int lineNumber, const std::string& line,
                       const char* name) {
    const std::string prefix = std::string(name) + ":";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        fail(path, lineNumber, "expected the line \"" + prefix + " ...\"");
    }
    return line.substr(prefix.size());
}

double numberOf(const std::string& path, int lineNumber, const std::string& text,
                const char* what) {
    std::istringstream in(text);
    double value = 0.0;
    if (!(in >> value) || !std::isfinite(value)) {
        fail(path, lineNumber, std::string(what) + " is not a number");
    }
    return value;
}

std::string symbolOf(int z) {
    const char* symbol = ElementSymbol(z);
    if (symbol == nullptr) {
        throw COstrelException("atomic number " + std::to_string(z) + " names no element");
    }
    return symbol;
}

}  // namespace

std::string AttenuationFileName(int z) {
    std::string symbol = symbolOf(z);
    std::transform(symbol.begin(), symbol.end(), symbol.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return symbol + ".ATN";
}

double AttenuationCrossSection(const SAttenuationTable& table, double energyEv) {
    const std::vector<double>& e = table.m_energy;
    // Written as a negated range test so that a NaN energy, which fails both comparisons, is
    // refused too.
    if (e.size() < 2 || !(energyEv >= e.front() && energyEv <= e.back())) {
        std::ostringstream message;
        message << "photon energy " << energyEv / 1e3 << " keV outside the attenuation table of "
                << symbolOf(table.m_z);
        if (!e.empty()) {
            message << " (" << e.front() / 1e3 << " to " << e.back() / 1e3 << " keV)";
        }
        throw COstrelException(message.str());
    }
    // upper_bound finds the first energy strictly above the requested one, so it passes both
    // copies of an edge energy. With energies 10, 20, 20, 40 and a request for 20, upper is 3 and
    // lower is 2, the value above the edge.
    const std::size_t upper =
        static_cast<std::size_t>(std::upper_bound(e.begin(), e.end(), energyEv) - e.begin());
    // Reached only at the table's last energy, where no point lies above to interpolate towards.
    if (upper == e.size()) {
        return table.m_sigma.back();
    }
    const std::size_t lower = upper - 1;
    // Here e[lower] <= energyEv < e[upper], so the divisor is never zero. With 100 b at 10 eV and
    // 25 b at 40 eV, 20 eV gives a fraction of 0.5 and 100 * 0.25^0.5 = 50 b.
    const double fraction = std::log(energyEv / e[lower]) / std::log(e[upper] / e[lower]);
    return table.m_sigma[lower] * std::pow(table.m_sigma[upper] / table.m_sigma[lower], fraction);
}

bool ReadAttenuationTable(SAttenuationTable& table, const std::string& directory, int z) {
    const std::string path = directory + "/" + AttenuationFileName(z);
    if (!IsRegularFile(path)) {
        return false;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        throw CDataFileError(path + ": cannot be read");
    }
    std::istringstream in(text);
    std::vector<std::string> header(kHeaderLines);
    for (int i = 0; i < kHeaderLines; ++i) {
        if (!std::getline(in, header[i])) {
            fail(path, i + 1, "the file ends in its header");
        }
    }
    if (header[0] != kAttenuationFirstLine) {
        fail(path, 1, "not an attenuation table written by ostrel-convert");
    }
    // Filled apart from the caller's table, so an exception in any later check leaves that table
    // unchanged.
    SAttenuationTable read;
    std::istringstream element(valueAfter(path, 2, header[1], "Element"));
    std::string symbol;
    if (!(element >> symbol >> read.m_z) || read.m_z != z) {
        fail(path, 2, "expected element " + symbolOf(z) + " " + std::to_string(z));
    }
    read.m_atomicWeight =
        numberOf(path, 3, valueAfter(path, 3, header[2], "Atomic weight"), "the atomic weight");
    if (!(read.m_atomicWeight > 0.0)) {
        fail(path, 3, "the atomic weight is not positive");
    }
    // Called only for its check of the label; the source text itself is not kept.
    valueAfter(path, 4, header[3], "Source");
    const double points = numberOf(path, 5, valueAfter(path, 5, header[4], "Points"), "Points");
    // Each row takes at least one byte, so a count above the file size cannot be true. The bound
    // also keeps the conversion to an integer below within range.
    if (!(points >= 2.0) || points > static_cast<double>(text.size())) {
        fail(path, 5, "Points must be at least 2 and no more than the rows that follow");
    }
    const std::size_t count = static_cast<std::size_t>(points);
    std::string row;
    for (std::size_t i = 0; i < count; ++i) {
        const int lineNumber = kHeaderLines + 1 + static_cast<int>(i);
        if (!std::getline(in, row)) {
            fail(path, lineNumber,
                 "the file ends after " + std::to_string(i) + " of " + std::to_string(count) +
                     " points");
        }
        std::istringstream fields(row);
        double energy = 0.0;
        double sigma = 0.0;
        if (!(fields >> energy >> sigma) || !std::isfinite(energy) || !std::isfinite(sigma)) {
            fail(path, lineNumber, "expected an energy (eV) and a cross section (b)");
        }
        // The interpolation takes logarithms of energy ratios and divides by a cross section, so
        // zero or negative values cannot be allowed in.
        if (!(energy > 0.0) || !(sigma > 0.0)) {
            fail(path, lineNumber, "the energy and the cross section must be positive");
        }
        const std::size_t n = read.m_energy.size();
        if (n > 0 && energy < read.m_energy[n - 1]) {
            fail(path, lineNumber, "the energies descend");
        }
        // Two equal energies mark an edge. Since descending energies are already refused,
        // comparing with the last two points is enough to catch a third copy.
        if (n > 1 && energy == read.m_energy[n - 1] && energy == read.m_energy[n - 2]) {
            fail(path, lineNumber, "an energy written three times");
        }
        read.m_energy.push_back(energy);
        read.m_sigma.push_back(sigma);
    }
    table = std::move(read);
    return true;
}

}  // namespace ostrel

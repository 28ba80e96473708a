// Reader of ENDF-6 photo-atomic files (MF 23): HEAD and TAB1 records of the total and its parts.
// Record layouts: ENDF-6 Formats Manual (CSEWG, BNL-203218-2018-INRE), chapters 0.6 and 23.
#include "endf_photoatomic_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>

#include "convert_error.h"
#include "endf_decay_reader.h"

namespace ostrel::convert {

// Turns the lines of a photo-atomic tape into cross-section tables and evaluates them at any
// energy. ReadEndfPhotoAtomicFile loads the whole file once as numbered lines, then has
// readSection pick one section at a time by its control columns and decode it through field(). The
// total comes first, because it also supplies Z and AWR and must pass stricter checks; the parts
// follow in the order of this array, so parts[i] belongs to kEndfPartMts[i]. EndfCrossSectionAt
// needs only a decoded table and never touches the file.
const int kEndfPartMts[4] = {502, 504, 516, 522};

namespace {

constexpr int kPhotoAtomicFile = 23;  // MF of photon interaction cross sections
constexpr std::size_t kFieldWidth = 11;
constexpr std::size_t kFieldsPerLine = 6;
constexpr std::size_t kPairsPerLine = 3;

// Keeps the file line number beside the text, so that an error found after the lines were filtered
// into a section can still name its place in the file.
struct SLine {
    std::string text;
    int number = 0;  // in the file, from 1
};

// Yields -1 for a line too short to hold the columns or for text that is no number; -1 equals no
// MF or MT, so such lines simply fall out of each section.
int controlField(const std::string& line, std::size_t column, std::size_t width) {
    if (line.size() < column + width) {
        return -1;
    }
    const std::optional<double> value =
        ParseEndfNumber(std::string_view(line).substr(column, width));
    return value ? static_cast<int>(*value) : -1;
}

int mfOf(const std::string& line) {
    return controlField(line, 70, 2);
}

int mtOf(const std::string& line) {
    return controlField(line, 72, 3);
}

// The lines of one MF 23 section, in file order; empty when the file has none.
std::vector<SLine> sectionLines(const std::vector<SLine>& lines, int mt) {
    std::vector<SLine> section;
    for (const SLine& line : lines) {
        if (mfOf(line.text) == kPhotoAtomicFile && mtOf(line.text) == mt) {
            section.push_back(line);
        }
    }
    return section;
}

// The index counts from 0, while the message counts fields from 1. A line that ends before the
// column gives an empty view instead of letting substr throw.
double field(const std::string& path, const SLine& line, std::size_t index) {
    const std::size_t column = index * kFieldWidth;
    const std::string_view text = line.text.size() > column
                                      ? std::string_view(line.text).substr(column, kFieldWidth)
                                      : std::string_view();
    const std::optional<double> value = ParseEndfNumber(text);
    if (!value || !std::isfinite(*value)) {
        throw CConvertError(path, line.number,
                            "field " + std::to_string(index + 1) + " is not a number");
    }
    return *value;
}

// HEAD (ZA, AWR), the TAB1 CONT line (NR, NP), NR interpolation pairs, NP (E, sigma) pairs.
SEndfCrossSection readSection(const std::string& path, const std::vector<SLine>& lines, int mt,
                              double& za, double& awr, int& firstPairLine) {
    const std::vector<SLine> section = sectionLines(lines, mt);
    // Ensures that the HEAD and CONT lines exist before they are indexed; the full length can be
    // checked only once NR and NP are known.
    if (section.size() < 3) {
        throw CConvertError(path, "no MF 23 MT " + std::to_string(mt) + " section");
    }
    za = field(path, section[0], 0);
    awr = field(path, section[0], 1);
    const SLine& cont = section[1];
    const double regions = field(path, cont, 4);
    const double points = field(path, cont, 5);
    if (regions < 1 || points < 2) {
        throw CConvertError(path, cont.number, "a TAB1 record needs NR >= 1 and NP >= 2");
    }
    // Three pairs fit on a line, so both counts are divided by 3 and rounded up: NR = 1 takes (1 +
    // 2) / 3 = 1 line, and NP = 7 takes 9 / 3 = 3 lines.
    const std::size_t interpolationLines =
        (static_cast<std::size_t>(regions) + kPairsPerLine - 1) / kPairsPerLine;
    const std::size_t count = static_cast<std::size_t>(points);
    const std::size_t pairLines = (count + kPairsPerLine - 1) / kPairsPerLine;
    // Must come before the loops below, which index section without a bounds check. Lines beyond
    // the announced pairs are ignored.
    if (section.size() < 2 + interpolationLines + pairLines) {
        throw CConvertError(
            path, section.back().number,
            "MT " + std::to_string(mt) + " ends before its " + std::to_string(count) + " pairs");
    }
    SEndfCrossSection reaction;
    reaction.mt = mt;
    for (std::size_t r = 0; r < static_cast<std::size_t>(regions); ++r) {
        const SLine& line = section[2 + r / kPairsPerLine];
        // For r = 4 the pair is on the second interpolation line, at slot 2 * (4 % 3) = 2, thus in
        // its third and fourth fields.
        const std::size_t slot = 2 * (r % kPairsPerLine);
        const double end = field(path, line, slot);
        const double law = field(path, line, slot + 1);
        if (law < 1 || law > 5 || end < 2 || end > points) {
            throw CConvertError(path, line.number, "interpolation region out of range");
        }
        reaction.regionEnd.push_back(static_cast<int>(end));
        reaction.law.push_back(static_cast<int>(law));
    }
    reaction.energy.reserve(count);
    reaction.sigma.reserve(count);
    const std::size_t first = 2 + interpolationLines;
    firstPairLine = section[first].number;
    for (std::size_t i = 0; i < count; ++i) {
        const SLine& line = section[first + i / kPairsPerLine];
        const std::size_t slot = 2 * (i % kPairsPerLine);
        static_assert(2 * kPairsPerLine == kFieldsPerLine);
        const double energy = field(path, line, slot);
        const double sigma = field(path, line, slot + 1);
        // Only a falling energy is refused; an equal one is the second point of a step.
        if (!reaction.energy.empty() && energy < reaction.energy.back()) {
            throw CConvertError(path, line.number, "energies descend");
        }
        if (sigma < 0.0) {
            throw CConvertError(path, line.number, "negative cross section");
        }
        reaction.energy.push_back(energy);
        reaction.sigma.push_back(sigma);
    }
    return reaction;
}

}  // namespace

double EndfCrossSectionAt(const SEndfCrossSection& reaction, double energy) {
    const std::vector<double>& e = reaction.energy;
    if (e.empty() || energy < e.front() || energy > e.back()) {
        return 0.0;
    }
    // Finds the first point strictly above the energy. At a step both equal points are passed:
    // with energies 10, 20, 20, 30 and a query at 20, upper is 3 and lower is 2, the value above
    // the step. The range check before it keeps upper at 1 or more.
    const std::size_t upper =
        static_cast<std::size_t>(std::upper_bound(e.begin(), e.end(), energy) - e.begin());
    if (upper == e.size()) {
        return reaction.sigma.back();
    }
    const std::size_t lower = upper - 1;
    int law = 2;
    // Counted from 1, the interval ends at point upper + 1, so the first region reaching that
    // point governs it. With regions ending at 3 and 8, upper = 2 uses the first law and upper = 3
    // the second. Without a match, linear-linear stays.
    for (std::size_t r = 0; r < reaction.regionEnd.size(); ++r) {
        if (static_cast<std::size_t>(reaction.regionEnd[r]) >= upper + 1) {
            law = reaction.law[r];
            break;
        }
    }
    const double e0 = e[lower];
    const double e1 = e[upper];
    const double s0 = reaction.sigma[lower];
    const double s1 = reaction.sigma[upper];
    // A logarithm needs positive arguments, so an axis with a zero value falls back to linear, for
    // example where a cross section starts from 0.
    const bool logE = (law == 3 || law == 5) && e0 > 0.0;
    const bool logS = (law == 4 || law == 5) && s0 > 0.0 && s1 > 0.0;
    if (law == 1) {
        return s0;
    }
    // The energy at upper exceeds that at lower, so neither divisor is zero. Law 5 between (100,
    // 100) and (10000, 1), at energy 1000, gives t = 0.5 and 100 * 0.01^0.5 = 10.
    const double t = logE ? std::log(energy / e0) / std::log(e1 / e0) : (energy - e0) / (e1 - e0);
    return logS ? s0 * std::pow(s1 / s0, t) : s0 + (s1 - s0) * t;
}

SEndfPhotoAtomicFile ReadEndfPhotoAtomicFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw CConvertError(path, "cannot open the file");
    }
    std::vector<SLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        lines.push_back({text, number});
    }
    SEndfPhotoAtomicFile file;
    file.path = path;
    if (!lines.empty()) {
        const std::string& first = lines.front().text;
        // The search starts at column 66 and runs backwards, which keeps the control columns out
        // of the label. If only those hold text, end falls before start or is npos, and the label
        // stays empty.
        const std::size_t end = first.find_last_not_of(' ', kFieldWidth * kFieldsPerLine - 1);
        const std::size_t start = first.find_first_not_of(' ');
        file.label = start == std::string::npos || end == std::string::npos || end < start
                         ? std::string()
                         : first.substr(start, end + 1 - start);
    }
    double za = 0.0;
    file.total = readSection(path, lines, kEndfTotalMt, za, file.awr, file.totalFirstLine);
    file.z = static_cast<int>(std::lround(za / 1000.0));
    if (file.z < 1 || file.awr <= 0.0) {
        throw CConvertError(path, "MT 501: ZA or AWR out of range");
    }
    for (std::size_t i = 0; i < file.total.sigma.size(); ++i) {
        // Stricter than readSection, which accepts zero. The line in the message follows from
        // three pairs to a line: pair i = 7 is two lines below the first.
        if (!(file.total.sigma[i] > 0.0) || !(file.total.energy[i] > 0.0)) {
            throw CConvertError(path, file.totalFirstLine + static_cast<int>(i / kPairsPerLine),
                                "MT 501: the total cross section and its energy must be positive");
        }
    }
    for (const int mt : kEndfPartMts) {
        // Each part's ZA and AWR land in these locals and are dropped; the file's values come from
        // the total's HEAD.
        double partZa = 0.0;
        double partAwr = 0.0;
        int firstLine = 0;
        file.parts.push_back(readSection(path, lines, mt, partZa, partAwr, firstLine));
    }
    return file;
}

}  // namespace ostrel::convert

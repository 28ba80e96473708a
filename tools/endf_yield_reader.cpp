// Reader of ENDF-6 fission yields and nu-bar: the LIST records of MF 8 MT 454/459, MF 1 MT 452.
// Record layouts: ENDF-6 Formats Manual (CSEWG, BNL-203218-2018-INRE), sections 1.2 and 8.3.
#include "endf_yield_reader.h"

#include <cmath>
#include <fstream>

#include "convert_error.h"
#include "endf_decay_reader.h"

namespace ostrel::convert {

namespace {

constexpr int kYieldFile = 8;
constexpr int kIndependentYields = 454;
constexpr int kCumulativeYields = 459;
constexpr int kGeneralFile = 1;
constexpr int kDescriptionSection = 451;  // its second line holds LISO in field 4
constexpr int kNubarSection = 452;
constexpr int kPolynomialNubar = 1;  // LNU = 1: nu-bar as a polynomial in energy
constexpr std::size_t kFieldWidth = 11;
constexpr std::size_t kFieldsPerLine = 6;
constexpr std::size_t kNumbersPerProduct = 4;  // ZAFP, FPS, Y, DY

// One line of a section: its six numbers (blank fields are 0, text is NaN) and its number.
struct SLine {
    double values[kFieldsPerLine] = {};
    int number = 0;
};

struct SSection {
    std::vector<SLine> lines;
};

int controlField(const std::string& line, std::size_t column, std::size_t width) {
    if (line.size() < column + width) {
        return -1;
    }
    const auto value = ParseEndfNumber(std::string_view(line).substr(column, width));
    return value ? static_cast<int>(*value) : -1;
}

// The lines of one (MF, MT) section, in file order.
SSection readSection(const std::string& path, int mf, int mt) {
    std::ifstream in(path);
    if (!in) {
        throw CConvertError(path, "cannot open the file");
    }
    SSection section;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (controlField(text, 70, 2) != mf || controlField(text, 72, 3) != mt) {
            continue;
        }
        SLine line;
        line.number = number;
        for (std::size_t f = 0; f < kFieldsPerLine; ++f) {
            const std::size_t column = f * kFieldWidth;
            const std::string_view field =
                std::string_view(text).substr(std::min(column, text.size()), kFieldWidth);
            // Text records (the description of MF 1) have fields that are no numbers; they
            // are NaN here and refused where a number is needed.
            const auto value = ParseEndfNumber(field);
            line.values[f] = value ? *value : std::nan("");
        }
        section.lines.push_back(line);
    }
    return section;
}

int whole(const std::string& path, const SLine& line, std::size_t field, const char* what) {
    const double value = line.values[field];
    if (!(value >= 0.0) || value != std::floor(value) || value > 1e7) {
        throw CConvertError(path, line.number, std::string(what) + " is not a count");
    }
    return static_cast<int>(value);
}

// HEAD (ZA, AWR, LE + 1, ...), then per energy a LIST (E, 0, I, 0, NN = 4 NFP, NFP) and its
// NN numbers six to a line.
std::vector<SEndfYieldSet> yieldSets(const std::string& path, const SSection& section) {
    std::vector<SEndfYieldSet> sets;
    if (section.lines.empty()) {
        return sets;
    }
    const int energies = whole(path, section.lines[0], 2, "the number of energies (LE + 1)");
    std::size_t next = 1;
    for (int e = 0; e < energies; ++e) {
        if (next >= section.lines.size()) {
            throw CConvertError(path, section.lines.back().number,
                                "the section ends before its energy " + std::to_string(e + 1));
        }
        const SLine& head = section.lines[next++];
        const int numbers = whole(path, head, 4, "the number of values NN");
        const int products = whole(path, head, 5, "the number of products NFP");
        if (static_cast<std::size_t>(numbers) != kNumbersPerProduct * products) {
            throw CConvertError(path, head.number, "NN is not 4 x NFP");
        }
        std::vector<double> values;
        while (values.size() < static_cast<std::size_t>(numbers)) {
            if (next >= section.lines.size()) {
                throw CConvertError(
                    path, head.number,
                    "the list ends before its " + std::to_string(numbers) + " numbers");
            }
            const SLine& line = section.lines[next++];
            for (std::size_t f = 0; f < kFieldsPerLine; ++f) {
                if (values.size() < static_cast<std::size_t>(numbers) &&
                    !std::isfinite(line.values[f])) {
                    throw CConvertError(path, line.number,
                                        "field " + std::to_string(f + 1) + " is not a number");
                }
                values.push_back(line.values[f]);
            }
        }
        SEndfYieldSet set;
        set.energy = head.values[0];
        for (int p = 0; p < products; ++p) {
            const double* q = &values[kNumbersPerProduct * static_cast<std::size_t>(p)];
            SEndfYield yield;
            yield.za = static_cast<int>(std::lround(q[0]));
            yield.state = static_cast<int>(std::lround(q[1]));
            yield.yield = q[2];
            yield.dYield = q[3];
            set.products.push_back(yield);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

}  // namespace

SEndfYieldFile ReadEndfYieldFile(const std::string& path) {
    SEndfYieldFile file;
    file.path = path;
    const SSection independent = readSection(path, kYieldFile, kIndependentYields);
    if (independent.lines.empty()) {
        throw CConvertError(path, "no independent fission yields (MF 8, MT 454)");
    }
    file.za = static_cast<int>(std::lround(independent.lines[0].values[0]));
    const SSection description = readSection(path, kGeneralFile, kDescriptionSection);
    if (description.lines.size() > 1) {
        file.liso = whole(path, description.lines[1], 3, "the isomeric state LISO");
    }
    file.independent = yieldSets(path, independent);
    file.cumulative = yieldSets(path, readSection(path, kYieldFile, kCumulativeYields));
    return file;
}

// HEAD (ZA, AWR, 0, LNU, 0, 0); for LNU = 1 a LIST (0, 0, 0, 0, NC, 0) of NC coefficients.
std::optional<double> ReadEndfNubar(const std::string& path) {
    const SSection section = readSection(path, kGeneralFile, kNubarSection);
    if (section.lines.size() < 3) {
        return std::nullopt;
    }
    if (section.lines[0].values[3] != kPolynomialNubar || !(section.lines[1].values[4] >= 1.0) ||
        !std::isfinite(section.lines[2].values[0])) {
        return std::nullopt;
    }
    return section.lines[2].values[0];
}

}  // namespace ostrel::convert

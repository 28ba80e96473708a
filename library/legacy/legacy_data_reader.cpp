// Reader of decay data files (.GAM): fixed-column header, gamma lines and decay chains.
#include "legacy/legacy_data_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "legacy/legacy_collection.h"
#include "legacy/legacy_columns.h"
#include "legacy/legacy_line_io.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

namespace {

namespace columns = legacy_columns;

// Minimum lengths of the lines that carry data: up to the first column of their last
// number or flag (a line may end right after it), as the data files have always been read.
constexpr std::size_t kNameLineLength = columns::kAtomicMass + 1;
constexpr std::size_t kGammaCountLineLength = columns::kLineCount + 1;  // a digit at least
constexpr std::size_t kFlagLineLength = columns::kIntensityFlag;
constexpr std::size_t kGammaLineLength = columns::kUncertainty + 1;
constexpr std::size_t kCommonErrorLineLength = columns::kCommonError + 1;
constexpr std::size_t kChainCountLineLength = columns::kChainCount + 3;    // a 3-digit count
constexpr std::size_t kMemberCountLineLength = columns::kMemberCount + 1;  // a digit at least
constexpr std::size_t kMemberLineLength = columns::kInclude;

// Longer than this a gamma line carries a tag from its tag column on.
constexpr std::size_t kTaggedGammaLength = columns::kTag;

constexpr double kPercent = 100.0;

// The fewest bytes a chain can take: an ignored line ("\n") and its member count line.
constexpr std::uint64_t kMinChainBytes = 1 + kMemberCountLineLength + 1;
constexpr std::uint64_t kMinMemberBytes = kMemberLineLength + 1;

// A count the rest of the file cannot hold is rejected before anything is allocated for it.
void requirePlausible(int count, std::uint64_t bytesEach, std::uint64_t bytesBefore,
                      const CLineReader& reader) {
    if (count < 0 ||
        static_cast<std::uint64_t>(count) * bytesEach + bytesBefore > reader.bytesLeft()) {
        throw CDataFileError("the count " + std::to_string(count) +
                             " does not fit the lines that follow");
    }
}

// A quantity that cannot be negative (an energy, an intensity or its uncertainty, a
// half-life, a branch fraction, a mass), read like atof. A negative, NaN or infinite value
// rejects the file: a negative half-life would make a nuclide grow with age, and every such
// number would reach the aged amounts and line intensities as if it were data.
double quantityAt(std::string_view line, std::size_t column) {
    const double value = NumberAt(line, column);
    if (!std::isfinite(value) || value < 0.0) {
        throw CDataFileError("the number at column " + std::to_string(column) +
                             " is not one of 0 or more");
    }
    return value;
}

bool isIntensityFlag(char flag) {
    return flag == '%' || flag == 'R' || flag == 'r';
}

CLegacyGamma parseGamma(std::string_view line) {
    CLegacyGamma gamma;
    gamma.m_energy = quantityAt(line, columns::kEnergy);
    gamma.m_intensity = quantityAt(line, columns::kIntensity) / kPercent;
    gamma.m_intensityError = quantityAt(line, columns::kUncertainty) / kPercent;
    if (line.size() > kTaggedGammaLength) {
        TextField(line, columns::kTag, gamma.m_tag);
    }
    return gamma;
}

CLegacyBranchMember parseMember(std::string_view line) {
    CLegacyBranchMember member;
    TextField(line, columns::kMemberName, member.m_name);
    TextField(line, columns::kGammaFile, member.m_gammaFile);
    TextField(line, columns::kBremFile, member.m_bremFile);
    member.m_halflife = quantityAt(line, columns::kHalflife);
    member.m_auxValue1 = NumberAt(line, columns::kAuxValue1);
    member.m_type = ParseTypeString(CharAt(line, columns::kType));
    member.m_branchFraction = quantityAt(line, columns::kBranch);
    member.m_auxValue2 = NumberAt(line, columns::kAuxValue2);
    const char include = CharAt(line, columns::kInclude);
    member.m_include = include == 'Y' || include == 'y';
    return member;
}

// The mean energy line, where the file has one (older files leave the line blank).
void readMeanEnergies(std::string_view line, CLegacyData& data) {
    data.m_hasMeanEnergies = false;
    const std::string_view label = columns::kMeanEnergyLabel;
    if (line.substr(0, label.size()) != label) {
        return;
    }
    if (line.size() <= columns::kMeanEnergyHP) {
        throw CDataFileError("the mean energy line is too short");
    }
    data.m_meanEnergies[0] = quantityAt(line, columns::kMeanEnergyLP);
    data.m_meanEnergies[1] = quantityAt(line, columns::kMeanEnergyEM);
    data.m_meanEnergies[2] = quantityAt(line, columns::kMeanEnergyHP);
    data.m_hasMeanEnergies = true;
}

void readGammaSection(CLineReader& reader, CLegacyData& data) {
    reader.skipLines(1);  // title
    const std::string_view nameLine = reader.getLine(kNameLineLength);
    TextField(nameLine, columns::kName, data.m_name);
    data.m_atomicMass = quantityAt(nameLine, columns::kAtomicMass);
    reader.skipLines(1);  // about the nuclide
    readMeanEnergies(reader.getLine(0), data);
    reader.skipLines(3);
    const int gammaCount = CountAt(reader.getLine(kGammaCountLineLength), columns::kLineCount);
    data.m_gammas.clear();
    reader.skipLines(1);
    const char flag = CharAt(reader.getLine(kFlagLineLength), columns::kIntensityFlag);
    if (!isIntensityFlag(flag)) {
        throw CDataFileError(std::string("the intensity flag '") + flag +
                             "' is none of %, R and r");
    }
    reader.skipLines(1);
    // A negative count reads no lines. A count larger than the file can hold only reads the
    // lines that are there before the reader runs out; nothing is reserved for it.
    const bool percent = flag == '%';
    if (percent && gammaCount > 0 &&
        static_cast<std::uint64_t>(gammaCount) * (kGammaLineLength + 1) <= reader.bytesLeft()) {
        data.m_gammas.reserve(static_cast<std::size_t>(gammaCount));
    }
    for (int i = 0; i < gammaCount; ++i) {
        const std::string_view line = reader.getLine(percent ? kGammaLineLength : 0);
        if (percent) {
            data.m_gammas.push_back(parseGamma(line));
        }
    }
    reader.skipLines(1);
    data.m_commonRelError =
        quantityAt(reader.getLine(kCommonErrorLineLength), columns::kCommonError) / kPercent;
}

void readChainSection(CLineReader& reader, CLegacyData& data) {
    reader.skipLines(5);
    const int chainCount = CountAt(reader.getLine(kChainCountLineLength), columns::kChainCount);
    requirePlausible(chainCount, kMinChainBytes, 4, reader);
    data.m_chains.assign(static_cast<std::size_t>(chainCount), {});
    reader.skipLines(4);
    for (auto& chain : data.m_chains) {
        reader.skipLines(1);
        const int memberCount =
            CountAt(reader.getLine(kMemberCountLineLength), columns::kMemberCount);
        requirePlausible(memberCount, kMinMemberBytes, 0, reader);
        chain.reserve(static_cast<std::size_t>(memberCount));
        for (int k = 0; k < memberCount; ++k) {
            chain.push_back(parseMember(reader.getLine(kMemberLineLength)));
        }
    }
}

// The count numbers of a block of the continuum: six to a line, each in its field of 13
// columns; a short last line holds the rest.
std::vector<double> readContinuumRows(CLineReader& reader, std::size_t count) {
    const std::size_t perLine = columns::kContinuumNumbersPerLine;
    std::vector<double> values;
    values.reserve(count);
    while (values.size() < count) {
        const std::size_t onLine = std::min(perLine, count - values.size());
        const std::string_view line =
            reader.getLine((onLine - 1) * columns::kContinuumFieldWidth + 1);
        for (std::size_t k = 0; k < onLine; ++k) {
            values.push_back(quantityAt(line, k * columns::kContinuumFieldWidth));
        }
    }
    return values;
}

// The continuous gamma spectrum a nuclide's own file may end with, after blank lines; anything
// else after the chains is not read (older files end there).
void readContinuumSection(CLineReader& reader, CLegacyData& data) {
    data.m_continuumEdges.clear();
    data.m_continuumPhotons.clear();
    std::string_view line;
    do {
        if (reader.atEnd()) {
            return;
        }
        line = reader.getLine(0);
    } while (line.find_first_not_of(" \r") == std::string_view::npos);
    const std::string_view label = columns::kContinuumLabel;
    if (line.substr(0, label.size()) != label) {
        return;
    }
    const int bins = CountAt(line, columns::kContinuumBinCount);
    // Two numbers per bin, each of at least one character and its separator.
    requirePlausible(bins, 4, 0, reader);
    if (bins < 1) {
        throw CDataFileError("a continuous gamma spectrum of " + std::to_string(bins) + " bins");
    }
    reader.skipLines(2);  // totals, heading
    std::vector<double> edges = readContinuumRows(reader, static_cast<std::size_t>(bins) + 1);
    for (std::size_t k = 1; k < edges.size(); ++k) {
        if (!(edges[k] > edges[k - 1])) {
            throw CDataFileError("the continuum's bin edges do not ascend");
        }
    }
    reader.skipLines(1);  // heading
    data.m_continuumPhotons = readContinuumRows(reader, static_cast<std::size_t>(bins));
    data.m_continuumEdges = std::move(edges);
}

}  // namespace

bool ReadLegacyDataFile(CLegacyData& data, const std::string& directory, const std::string& id,
                        bool readChains) {
    if (!IsSafeLegacyId(id)) {
        return false;
    }
    std::string text;
    if (!ReadWholeFile(MakeFilename(directory, id, false), text)) {
        return false;
    }
    try {
        CLineReader reader(text);
        readGammaSection(reader, data);
        if (readChains) {
            readChainSection(reader, data);
            readContinuumSection(reader, data);
        }
    } catch (...) {
        // CDataFileError from a short or missing line, a bad flag, type letter or count, and
        // memory exhaustion: the file is rejected, what was read so far stays.
        return false;
    }
    return true;
}

bool ReadLegacyData(CLegacyData& data, const std::string& directory, const std::string& id,
                    const std::vector<std::string>& indexIds) {
    return ReadLegacyDataFile(data, directory, id, LegacyFileHasChains(id, indexIds));
}

}  // namespace ostrel

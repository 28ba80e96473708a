// ReadDataLibraryInfo: the evaluation, converter and completeness mark of a data directory.
#include "legacy/data_library_info.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "legacy/legacy_line_io.h"

namespace ostrel {

// Turns the README, index and file names of a data directory into answers about its origin,
// completeness and state. The README is parsed into one SDataLibraryInfo, whose counts the
// completeness check compares with a fresh listing of the directory and with the number of index
// IDs its caller supplies. That check and the search for stray files share one test of file names,
// so a file reported as stray is never counted. The writer and the parser of the counts line live
// here together and must agree on its wording. The state mark is separate: it looks at sizes and
// times, not at contents.
const char* const kConverterReadmeFirstLine =
    "Ostrel nuclear data directory, written by ostrel-convert.";
// Compared with the whole first line, so changing a character here makes directories already
// written go unrecognized by their index.
const char* const kConverterIndexFirstLine =
    "# Ostrel data directory: the IDs of the nuclides' decay data files";

// The leading dot leaves this name without an ID or a data extension, so the cache is neither
// counted nor listed as a stray.
const char* const kRecordCacheName = ".ostrel-records";

namespace {

constexpr const char* kFilesField = "Files:";

// An empty directory gives the bare name, relative to the working directory; joining with the
// slash would give "/README", at the root of the file system.
std::string inDirectory(const std::string& directory, const char* name) {
    return directory.empty() ? std::string(name) : directory + "/" + name;
}

// The README's fields are "Name:" followed by blanks and the value (data_directory_writer).
bool readField(const std::string& line, const std::string& name, std::string& value) {
    // The name carries its colon and must open the line; a shorter line simply compares unequal.
    // On false, value is left as it was.
    if (line.compare(0, name.size(), name) != 0) {
        return false;
    }
    const std::size_t start = line.find_first_not_of(' ', name.size());
    // The carriage return is trimmed with the blanks, so a README with CRLF line ends gives the
    // same value.
    const std::size_t end = line.find_last_not_of(" \r");
    value = start == std::string::npos ? std::string() : line.substr(start, end + 1 - start);
    return true;
}

// "4004 decay data files (.GAM), 1492 bremsstrahlung files (.BRM), 127 fission yield files
// (.SFY), 3827 IDs in Index"; a mark without the fission yield files is one of an older
// converter. Each count is read from the part that names its kind.
SDataFileCounts parseCounts(const std::string& value) {
    // The result is all or nothing: counts stays at -1 throughout and is returned on any failure,
    // while read collects the numbers and is returned only once the whole line has been accepted.
    SDataFileCounts counts;
    SDataFileCounts read;
    std::istringstream parts(value);
    std::string part;
    // Splitting at commas means no part may contain one. The blank after a comma is skipped by the
    // number's extraction: " 1492 bremsstrahlung files (.BRM)" gives 1492.
    while (std::getline(parts, part, ',')) {
        std::istringstream in(part);
        long count = -1;
        if (!(in >> count) || count < 0) {
            return counts;
        }
        const auto names = [&](const char* kind) { return part.find(kind) != std::string::npos; };
        // The kind is found by its marker, not by its position, so optional kinds can be left out
        // without shifting the others.
        if (names("(.GAM)")) {
            read.m_decayDataFiles = count;
        } else if (names("(.BRM)")) {
            read.m_bremFiles = count;
        } else if (names("(.ELE)")) {
            read.m_electronFiles = count;
        } else if (names("(.SFY)")) {
            read.m_fissionFiles = count;
        } else if (names("(.ATN)")) {
            read.m_attenuationFiles = count;
        } else if (names("IDs in Index")) {
            read.m_indexIds = count;
        } else {
            // A part of an unknown kind voids the whole mark, not just that part.
            return counts;
        }
    }
    // These three are required. The electron, fission and attenuation counts may stay at -1, which
    // later means that they are not checked. An empty value also ends here.
    if (read.m_decayDataFiles < 0 || read.m_bremFiles < 0 || read.m_indexIds < 0) {
        return counts;
    }
    return read;
}

// The longest file ID the converter writes (file names of at most 12 characters).
constexpr std::size_t kMaxFileIdLength = 8;

// Whether a file name is one the converter writes: an ID of capital letters and digits that
// opens with a letter (CS137, BA137M, TA180M2, K40B, NOLINES, PB), then .GAM, .BRM, .ELE, .SFY
// or .ATN.
// A backup or a copy (CS137-backup.GAM, cs137.GAM) is none.
bool isConverterFileName(std::string_view name) {
    // The first dot is used, so CS137.GAM.bak has the extension ".GAM.bak" and is refused.
    // Refusing a dot at position 0 also keeps the ID non-empty for the call to front() below.
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > kMaxFileIdLength) {
        return false;
    }
    const std::string_view extension = name.substr(dot);
    if (extension != ".GAM" && extension != ".BRM" && extension != ".ELE" && extension != ".SFY" &&
        extension != ".ATN") {
        return false;
    }
    // Plain ranges instead of isupper and isdigit keep the answer independent of the locale.
    const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view id = name.substr(0, dot);
    return isCapital(id.front()) &&
           std::all_of(id.begin(), id.end(), [&](char c) { return isCapital(c) || isDigit(c); });
}

// Looks only at what follows the last dot, so CS137.old.GAM passes here but fails
// isConverterFileName; that difference is what makes a file a stray.
bool hasDataExtension(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".GAM" || extension == ".BRM" || extension == ".ELE" ||
           extension == ".SFY" || extension == ".ATN";
}

// Size and modification time of one file, or a word for a missing one.
std::string fileMark(const std::string& path) {
    // The error_code overloads report a missing file as a value instead of throwing, so a
    // directory without a README still has a mark.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return "none";
    }
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) {
        return "none";
    }
    // The time is a raw tick count of the file system's clock, meant to be compared for equality
    // and not read as a date.
    return std::to_string(size) + "@" + std::to_string(modified.time_since_epoch().count());
}

bool firstLineIs(const std::string& path, const char* expected) {
    if (!IsRegularFile(path)) {
        return false;
    }
    std::ifstream in(path);
    std::string first;
    if (!std::getline(in, first)) {
        return false;
    }
    if (!first.empty() && first.back() == '\r') {
        first.pop_back();
    }
    return first == expected;
}

}  // namespace

// parseCounts must be able to read this back: a comma only between parts, each part opening with
// its number and holding its marker. A count of 0 is written, and so checked later; -1 drops the
// part.
std::string DataFilesLine(const SDataFileCounts& counts) {
    return std::string(kFilesField) + "        " + std::to_string(counts.m_decayDataFiles) +
           " decay data files (.GAM), " + std::to_string(counts.m_bremFiles) +
           " bremsstrahlung files (.BRM), " +
           (counts.m_electronFiles >= 0
                ? std::to_string(counts.m_electronFiles) + " electron spectrum files (.ELE), "
                : std::string()) +
           (counts.m_fissionFiles >= 0
                ? std::to_string(counts.m_fissionFiles) + " fission yield files (.SFY), "
                : std::string()) +
           (counts.m_attenuationFiles >= 0
                ? std::to_string(counts.m_attenuationFiles) + " attenuation tables (.ATN), "
                : std::string()) +
           std::to_string(counts.m_indexIds) + " IDs in Index";
}

SDataLibraryInfo ReadDataLibraryInfo(const std::string& directory) {
    SDataLibraryInfo info;
    // Read like every data file: only a regular file, lines of at most 1 MB.
    std::string text;
    // The result is not tested: when no text arrives, the loop below does not run and the fields
    // keep their defaults.
    ReadWholeFile(inDirectory(directory, "README"), text);
    std::istringstream readme(text);
    const std::string converterPrefix = "ostrel-convert ";
    std::string line;
    bool first = true;
    while (std::getline(readme, line)) {
        if (first) {
            info.m_madeByConverter = line == kConverterReadmeFirstLine;
            first = false;
        }
        std::string value;
        // The first non-empty value of a field wins, since a field already filled is not read
        // again.
        if (info.m_evaluation.empty() && readField(line, "Evaluation:", value)) {
            // The first line names the library; a parenthesis opens its details.
            info.m_evaluation = value.substr(0, value.find(" ("));
        } else if (info.m_converterVersion.empty() && readField(line, "Converter:", value) &&
                   value.compare(0, converterPrefix.size(), converterPrefix) == 0) {
            // "ostrel-convert 0.1.0" is stored as "0.1.0"; a value without the prefix leaves the
            // version empty.
            info.m_converterVersion = value.substr(converterPrefix.size());
        } else if (info.m_counts.m_indexIds < 0 && readField(line, kFilesField, value)) {
            info.m_counts = parseCounts(value);
        }
    }
    return info;
}

// Either file is enough, so a directory that lost its README is still known by its index and can
// be reported as incomplete.
bool IsConverterDirectory(const std::string& directory) {
    return firstLineIs(inDirectory(directory, "README"), kConverterReadmeFirstLine) ||
           firstLineIs(inDirectory(directory, "Index"), kConverterIndexFirstLine);
}

std::string CheckDataDirectoryComplete(const std::string& directory, std::size_t indexIds) {
    const SDataLibraryInfo info = ReadDataLibraryInfo(directory);
    const std::string where = directory + ": incomplete data directory: ";
    const std::string remedy = "; write it again with ostrel-convert";
    if (!info.m_madeByConverter) {
        return where +
               "its index was written by ostrel-convert but its README is missing or "
               "not the converter's" +
               remedy;
    }
    const SDataFileCounts& mark = info.m_counts;
    // The index count stands for the whole mark, because parseCounts never returns the other
    // counts without it.
    if (mark.m_indexIds < 0) {
        return where + "its README has no \"Files:\" line saying how many files it holds" + remedy;
    }
    SDataFileCounts found;
    // The counts default to -1, so each must start from 0 before the listing adds to it.
    found.m_decayDataFiles = 0;
    found.m_bremFiles = 0;
    found.m_fissionFiles = 0;
    found.m_electronFiles = 0;
    found.m_attenuationFiles = 0;
    found.m_indexIds = static_cast<long>(indexIds);
    std::error_code error;
    // An empty path cannot be listed, so "." stands for it, matching the bare names that
    // inDirectory gives.
    for (const auto& entry : std::filesystem::directory_iterator(
             directory.empty() ? std::string(".") : directory, error)) {
        if (!isConverterFileName(entry.path().filename().native())) {
            continue;
        }
        const std::string extension = entry.path().extension().string();
        if (extension == ".GAM") {
            ++found.m_decayDataFiles;
        } else if (extension == ".BRM") {
            ++found.m_bremFiles;
        } else if (extension == ".ELE") {
            ++found.m_electronFiles;
        } else if (extension == ".SFY") {
            ++found.m_fissionFiles;
        } else if (extension == ".ATN") {
            ++found.m_attenuationFiles;
        }
    }
    if (error) {
        return where + "cannot list it: " + error.message();
    }
    const auto mismatch = [&](const char* what, long expected, long present) {
        return where + "its README counts " + std::to_string(expected) + " " + what + ", " +
               std::to_string(present) + " are there" + remedy;
    };
    // Only the first difference is reported, with the index compared before the files.
    if (found.m_indexIds != mark.m_indexIds) {
        return mismatch("IDs in Index", mark.m_indexIds, found.m_indexIds);
    }
    if (found.m_decayDataFiles != mark.m_decayDataFiles) {
        return mismatch("decay data files (.GAM)", mark.m_decayDataFiles, found.m_decayDataFiles);
    }
    if (found.m_bremFiles != mark.m_bremFiles) {
        return mismatch("bremsstrahlung files (.BRM)", mark.m_bremFiles, found.m_bremFiles);
    }
    // A mark of -1 skips the kind, but a mark of 0 does not: one .ELE file beside it is then a
    // mismatch. The same holds for the two kinds below.
    if (mark.m_electronFiles >= 0 && found.m_electronFiles != mark.m_electronFiles) {
        return mismatch("electron spectrum files (.ELE)", mark.m_electronFiles,
                        found.m_electronFiles);
    }
    if (mark.m_fissionFiles >= 0 && found.m_fissionFiles != mark.m_fissionFiles) {
        return mismatch("fission yield files (.SFY)", mark.m_fissionFiles, found.m_fissionFiles);
    }
    if (mark.m_attenuationFiles >= 0 && found.m_attenuationFiles != mark.m_attenuationFiles) {
        return mismatch("attenuation tables (.ATN)", mark.m_attenuationFiles,
                        found.m_attenuationFiles);
    }
    return std::string();
}

std::vector<std::string> StrayDataFiles(const std::string& directory) {
    std::vector<std::string> strays;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             directory.empty() ? std::string(".") : directory, error)) {
        const std::filesystem::path name = entry.path().filename();
        if (hasDataExtension(name) && !isConverterFileName(name.native())) {
            strays.push_back(name.string());
        }
    }
    // The order of a directory listing is unspecified; sorting makes the result repeatable.
    std::sort(strays.begin(), strays.end());
    return strays;
}

// CDatabaseManager takes this text before it loads a directory and compares it on later requests,
// so a README or index rewritten during the load shows up as a difference next time.
std::string DataDirectoryMark(const std::string& directory) {
    return "README " + fileMark(inDirectory(directory, "README")) + ", Index " +
           fileMark(inDirectory(directory, "Index"));
}

// Asking CDatabaseManager for the directory again is one way to load it anew: a differing mark
// makes it build another database and keep the old one alive for its holders.
CDataDirectoryChanged::CDataDirectoryChanged(const std::string& directory)
    : COstrelException(directory +
                       ": the data directory changed while this process was reading it (its "
                       "README or index is not the one it first read); records of two "
                       "libraries would mix, so nothing more is read from it: load the "
                       "directory anew (a new problem or process)") {}

}  // namespace ostrel

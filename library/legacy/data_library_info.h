// SDataLibraryInfo: what a data directory's README says about the library it holds.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuclide/ostrel_exception.h"

namespace ostrel {

// The first lines of the README and of the index of every directory ostrel-convert writes: the
// sign that a directory was made by the converter (and must carry its completeness mark).
extern const char* const kConverterReadmeFirstLine;
extern const char* const kConverterIndexFirstLine;

// The name of the loader's record cache inside a data directory (its temporary files add
// ".tmp-" and a number to it).
extern const char* const kRecordCacheName;

// The completeness mark: how many files of each kind the converter wrote. The README is the
// last file the converter writes, so a directory whose files match its mark is whole.
struct SDataFileCounts {
    long m_decayDataFiles = -1;  // files ID.GAM
    long m_bremFiles = -1;       // files ID.BRM
    // Files ID.SFY; -1 in the mark of a README written before the converter wrote them, whose
    // directory is then not checked for them.
    long m_fissionFiles = -1;
    // Files ID.ELE (electron spectra); -1 in the mark of an older README, likewise.
    long m_electronFiles = -1;
    long m_indexIds = -1;  // IDs in Index
    // Files SY.ATN (attenuation tables of the elements); -1 in the mark of a directory without
    // them, which is then not checked for them.
    long m_attenuationFiles = -1;
};

// The README line of the mark, "Files:" and the counts, as the converter writes it (without
// the electron spectrum files, the fission yield files or the attenuation tables when their
// count is -1).
std::string DataFilesLine(const SDataFileCounts& counts);

// The evaluation and the converter a data directory was generated from, as its README
// written by ostrel-convert states them. A directory without such a README (a user's own
// data) gives empty fields.
struct SDataLibraryInfo {
    std::string m_evaluation;        // e.g. "ENDF/B-VIII.1 radioactive decay sublibrary"
    std::string m_converterVersion;  // e.g. "0.1.0"
    bool m_madeByConverter = false;  // the README opens with kConverterReadmeFirstLine
    SDataFileCounts m_counts;        // the "Files:" line; -1 each when there is none
};

// Reads `<directory>/README`; missing or unreadable gives empty fields.
SDataLibraryInfo ReadDataLibraryInfo(const std::string& directory);

// Whether the directory's README or index says the converter made it.
bool IsConverterDirectory(const std::string& directory);

// For a directory the converter made: empty when its files match the README's mark (indexIds
// being the number of IDs its index holds), else what is wrong, naming the directory. Only
// names of the kind the converter writes count (an ID of capital letters and digits, at most
// eight, opening with a letter, then .GAM, .BRM, .ELE, .SFY or .ATN); other files beside them (a
// backup, CS137-backup.GAM) are never read.
std::string CheckDataDirectoryComplete(const std::string& directory, std::size_t indexIds);

// The files of a converter-made directory with a data file's extension that the converter
// never writes, so the loader leaves them unread: what a note names. Sorted.
std::vector<std::string> StrayDataFiles(const std::string& directory);

// The state of a directory's README (the converter's completeness mark, written last) and
// index: their sizes and modification times. A re-conversion, or any rewrite of either,
// changes it; the same text every time while both stay as they are.
std::string DataDirectoryMark(const std::string& directory);

// A data directory that changed while a database was reading it on demand: the records read
// before and the files as they are now may come from two different libraries.
class CDataDirectoryChanged : public COstrelException {
  public:
    explicit CDataDirectoryChanged(const std::string& directory);
};

}  // namespace ostrel

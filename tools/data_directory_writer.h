// Writer of a data directory: the index, decay data files (.GAM), spectra (.BRM), README.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "evaluation_mapping.h"
#include "nuclide/isotope.h"

namespace ostrel::convert {

struct SPlannedFission;

// What the README says about the run that made the directory.
struct SDirectoryInfo {
    std::string command;     // the converter's command line, as it was given
    std::string version;     // the converter's version
    std::string evaluation;  // label of the evaluation, from its files
    std::string matrix;      // the bremsstrahlung matrix: the emitter's element or a Z
};

// One file of the directory: its name and complete text.
struct SDataFile {
    std::string name;
    std::string text;
};

// The attenuation tables of the elements (SY.ATN, attenuation_table.h) and the README's section
// on them; none when the converter was given no photo-atomic files.
struct SAttenuationFiles {
    std::vector<SDataFile> files;
    std::string readmeSection;
};

// The first line of every README the converter writes; a directory whose README starts with
// it was made by the converter and may be rewritten.
extern const char* const kReadmeFirstLine;

// Names. A nuclide's ID is its upper-case symbol, mass number and, for an isomer, "M" or
// "M<n>" (CS137, BA137M, TA180M2). A second or later decay mode with lines of its own has the
// ID of its nuclide followed by one letter for its place among the nuclide's modes, A, B, ...
// without M (CS137B); no nuclide ID ends in such a letter, so the two kinds never meet. Modes
// without lines share NOLINES, which has no digit and so is no nuclide's. Throws
// std::length_error when an ID would not fit the 12-character file name with its extension.
std::string NuclideId(const CIsotope& isotope);
std::string ModeGammaId(const std::string& nuclideId, std::size_t modeIndex);
extern const char* const kNoLinesId;
// The 7-character name of a nuclide in its files: the printed form (Cs-137, Ba-137m), or
// without the hyphen where that is too long (Ta180m2); both are what CIsotope::fromString
// reads. Throws std::length_error when even that does not fit.
std::string NuclideFieldName(const CIsotope& isotope);

// Every file of the directory, sorted by name. Output is a function of its input only.
std::vector<SDataFile> DataDirectoryFiles(const SDataLibrary& library, const SDirectoryInfo& info);
// The same with the spontaneous fission of the nuclides that have it: an ID.SFY per nuclide
// and the README's section on fission; and with the elements' attenuation tables.
std::vector<SDataFile> DataDirectoryFiles(const SDataLibrary& library, const SDirectoryInfo& info,
                                          const std::vector<SPlannedFission>& fissions,
                                          const SAttenuationFiles& attenuation = {});

// Writes the files into a new directory beside the target, flushes each to the disk, the README
// (the completeness mark) last, and only then puts the directory in the target's place, so the
// target is never seen half-written; a failure leaves it as it was and removes the new one. A
// target that already holds files must have been written by the converter (its README) and
// hold nothing else; it is replaced whole, so no stale file survives. Throws CConvertError
// otherwise or when a file cannot be written.
void WriteDataDirectory(const std::vector<SDataFile>& files, const std::string& directory);

}  // namespace ostrel::convert

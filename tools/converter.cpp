// The whole conversion: read, map, write.
#include "converter.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "ame_mass_table.h"
#include "attenuation_table.h"
#include "convert_error.h"
#include "data_directory_writer.h"
#include "endf_decay_reader.h"
#include "endf_yield_reader.h"
#include "fission_yields.h"

namespace ostrel::convert {

namespace {

// The label most files carry (the first line of an ENDF tape names its library).
std::string evaluationLabel(const std::vector<SEndfDecayFile>& files) {
    std::map<std::string, int> counts;
    for (const SEndfDecayFile& file : files) {
        ++counts[file.label];
    }
    std::string label;
    int most = 0;
    for (const auto& [text, count] : counts) {
        // The map is sorted by label and the comparison is strict, so of two labels with equal
        // counts the alphabetically first wins, whatever the order of the files.
        if (count > most) {
            label = text;
            most = count;
        }
    }
    // Reached with an empty label when there are no files, or when files without a label are the
    // largest group.
    return label.empty() ? "(unlabelled ENDF-6 decay files)" : label;
}

// Takes the same convention as the options, 0 for the emitter's own element. %g drops needless
// zeros: 13.0 gives Z = 13 and 7.4 gives Z = 7.4.
std::string matrixText(double matrixZ) {
    if (matrixZ > 0.0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", matrixZ);
        return std::string("Z = ") + buffer + " for every emitter";
    }
    return "the emitter's own element";
}

std::vector<SEndfYieldFile> readYieldFiles(const std::string& directory) {
    std::vector<SEndfYieldFile> files;
    // An empty name means the option was not given and yields no files, which is no error here;
    // the caller decides whether that is acceptable.
    if (directory.empty()) {
        return files;
    }
    for (const std::string& path : ListEndfDecayFiles(directory)) {
        // A file that cannot be read ends the run, since skipUnreadable covers only the decay
        // files.
        files.push_back(ReadEndfYieldFile(path));
    }
    return files;
}

// Fission data need the spontaneous yields; the neutron-induced ones only give stand-ins.
std::vector<SPlannedFission> fissionOf(const SConverterOptions& options,
                                       const SDataLibrary& library,
                                       const std::vector<SEndfDecayFile>& files) {
    // Without spontaneous yields the induced directory is not even opened.
    if (options.spontaneousYieldDirectory.empty()) {
        return {};
    }
    const std::vector<SEndfYieldFile> spontaneous =
        readYieldFiles(options.spontaneousYieldDirectory);
    // The user asked for fission data by naming this directory, so finding no files in it is an
    // error. The induced yields may be empty, because they only fill gaps.
    if (spontaneous.empty()) {
        throw CConvertError(options.spontaneousYieldDirectory,
                            "no ENDF-6 fission yield files (*.endf) here");
    }
    const std::vector<SEndfYieldFile> induced = readYieldFiles(options.inducedYieldDirectory);
    return MapFission(library, ReadFissionNubars(library, files), spontaneous, induced);
}

}  // namespace

const char* ConverterVersion() {
    return OSTREL_CONVERT_VERSION;  // defined by the build
}

// Works in strict stages: list and read the inputs, map them, build the text of each output file
// in memory, and write last. Anything that throws before the write leaves the output directory
// untouched, so new reading or checking belongs ahead of it.
SConversionResult RunConversion(const SConverterOptions& options,
                                const ProgressCallback& progress) {
    SConversionResult result;
    const std::vector<std::string> paths = ListEndfDecayFiles(options.evaluationDirectory);
    if (paths.empty()) {
        throw CConvertError(options.evaluationDirectory, "no ENDF-6 decay files (*.endf) here");
    }
    // Read ahead of the evaluation files, so a bad mass table stops the run before the long loop.
    const CAmeMassTable masses = CAmeMassTable::Read(options.massTable);

    std::vector<SEndfDecayFile> files;
    std::vector<SLeftOut> unreadable;
    files.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        try {
            files.push_back(ReadEndfDecayFile(paths[i]));
            if (files.back().lenientLines > 0) {
                result.warnings.push_back(paths[i] + ": " +
                                          std::to_string(files.back().lenientLines) +
                                          " lines with fields out of their columns, read by "
                                          "the blanks between the numbers");
            }
        } catch (const CConvertError& error) {
            if (!options.skipUnreadable) {
                // Rethrows the same exception, keeping its file and line. Other exception types
                // are not caught here and stop the run even with skipUnreadable.
                throw;
            }
            // A skipped file is noted twice: as a warning for the error stream, and as an entry
            // for the summary, which also reaches the README.
            result.warnings.push_back(std::string(error.what()) + " (file left out)");
            unreadable.push_back({std::filesystem::path(paths[i]).filename().string(),
                                  std::string("unreadable, left out: ") + error.what()});
        }
        // Outside the try block, so skipped files count as well and done reaches total, which the
        // terminal progress line needs to end itself.
        if (progress) {
            progress(i + 1, paths.size(), paths[i]);
        }
    }

    SMappingOptions mapping;
    mapping.matrixZ = options.matrixZ;
    SDataLibrary library = MapEvaluation(files, masses, mapping);
    library.summary.evaluationFiles = static_cast<int>(paths.size());
    // Has to follow the mapping, which creates the summary. Inserting at the front lists
    // unreadable files before the nuclides the mapping left out.
    library.summary.leftOutNuclides.insert(library.summary.leftOutNuclides.begin(),
                                           unreadable.begin(), unreadable.end());

    SDirectoryInfo info;
    info.command = options.command;
    info.version = ConverterVersion();
    info.evaluation = evaluationLabel(files);
    info.matrix = matrixText(options.matrixZ);
    // Fission data are planned from the mapped library as well as the raw files, so this too comes
    // after the mapping.
    const std::vector<SPlannedFission> fissions = fissionOf(options, library, files);
    const SAttenuationFiles attenuation = options.photoAtomicDirectory.empty()
                                              ? SAttenuationFiles{}
                                              : AttenuationFiles(options.photoAtomicDirectory);
    const std::vector<SDataFile> output = DataDirectoryFiles(library, info, fissions, attenuation);
    // The only step here that writes to disk.
    WriteDataDirectory(output, options.outputDirectory);

    result.summary = library.summary;
    result.filesWritten = output.size();
    for (const SDataFile& file : output) {
        // Adds up the sizes of the texts in memory, not the space they take on disk.
        result.bytesWritten += file.text.size();
    }
    return result;
}

}  // namespace ostrel::convert

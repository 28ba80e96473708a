// Fuzz target: the converter's ENDF-6 decay reader (ReadEndfDecayFile) on one generated file;
// the seeds are small files of the real evaluation, so mutations reach every record type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert_error.h"
#include "endf_decay_reader.h"
#include "fuzz_support.h"

using ostrel_fuzz::Require;

namespace {

// What the converter relies on in every file the reader accepts: a continuum's interpolation
// ranges cover its points, every count matches the entries read.
void checkFile(const ostrel::convert::SEndfDecayFile& file) {
    for (const auto& spectrum : file.spectra) {
        Require(spectrum.lcon >= 0 && spectrum.lcon <= 2);
        if (spectrum.continuum) {
            const auto& continuum = *spectrum.continuum;
            Require(!continuum.rangeEnds.empty());
            Require(continuum.rangeEnds.size() == continuum.interpolation.size());
            Require(continuum.rangeEnds.back() == static_cast<long>(continuum.energy.size()));
            Require(continuum.energy.size() == continuum.density.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::SilenceStandardStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ostrel_fuzz::Scratch().path() + "/dec-000_Xx_000.endf";
    ostrel_fuzz::WriteFile(path, data, size);
    try {
        checkFile(ostrel::convert::ReadEndfDecayFile(path));
    } catch (const ostrel::convert::CConvertError&) {
        // A file that is not a decay evaluation, or whose records do not fit: the documented
        // refusal, naming the file and line.
    }
    return 0;
}

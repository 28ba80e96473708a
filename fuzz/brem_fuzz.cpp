// Fuzz target: the bremsstrahlung reader (ReadLegacyBrem) on one generated .BRM file; an
// accepted spectrum has ascending, finite edges and finite contents, none negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_records.h"

using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::SilenceStandardStreams();  // the multiple-spectra warning
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/FUZZ.BRM", data, size);
    ostrel::CLegacyBrem brem;
    ostrel::CDiagnostics notes;
    const bool read = ostrel::ReadLegacyBrem(brem, ostrel_fuzz::Scratch().path(), "FUZZ", notes);
    if (read) {
        // A spectrum read has as many values as bins and one edge more.
        Require(brem.m_nBins >= 0);
        Require(brem.m_binValues.size() == static_cast<std::size_t>(brem.m_nBins));
        Require(brem.m_binEdges.size() == brem.m_binValues.size() + 1);
        // Edges (keV) finite, not negative and strictly ascending; contents (photons) finite
        // and not negative: what the reader refuses never reaches the rebinned spectrum.
        for (std::size_t i = 0; i < brem.m_binEdges.size(); ++i) {
            Require(std::isfinite(brem.m_binEdges[i]) && brem.m_binEdges[i] >= 0.0);
            Require(i == 0 || brem.m_binEdges[i - 1] < brem.m_binEdges[i]);
        }
        for (const double content : brem.m_binValues) {
            Require(std::isfinite(content) && content >= 0.0);
        }
    } else {
        // A refused file leaves the record as it was.
        Require(brem.m_nBins == 0 && brem.m_binEdges.empty() && brem.m_binValues.empty());
    }
    return 0;
}

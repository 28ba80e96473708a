// Fuzz target: the spontaneous fission file reader (ReadLegacyFission) on one generated .SFY.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "legacy/legacy_fission_reader.h"
#include "legacy/legacy_records.h"
#include "nuclide/isotope.h"

using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    ostrel_fuzz::SilenceStandardStreams();  // the messages on refused files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/FUZZ.SFY", data, size);
    ostrel::CLegacyFission fission;
    ostrel::CDiagnostics notes;
    if (ostrel::ReadLegacyFission(fission, ostrel_fuzz::Scratch().path(), "FUZZ", notes)) {
        // What is read names nuclides and holds finite, non-negative numbers only.
        ostrel::CIsotope fissioning;
        fissioning.fromString(fission.m_name);
        Require(fissioning.isValid());
        Require(std::isfinite(fission.m_neutronsPerFission) && fission.m_neutronsPerFission >= 0);
        for (const auto& [name, yield] : fission.m_products) {
            ostrel::CIsotope product;
            product.fromString(name);
            Require(product.isValid());
            Require(std::isfinite(yield) && yield >= 0.0);
        }
    } else {
        // A refused file leaves the record as it was.
        Require(fission.m_neutronsPerFission == 0.0 && fission.m_products.empty());
    }
    return 0;
}

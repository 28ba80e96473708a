// Fuzz target: CIsotope::fromString on any text, and the printed form of what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "nuclide/isotope.h"

using ostrel::CIsotope;
using ostrel_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = ostrel_fuzz::AsText(data, size);
    CIsotope fromText;
    fromText.fromString(text);
    // The NUL-terminated form sees the text up to its first NUL; both must agree on it.
    CIsotope fromChars;
    fromChars.fromString(text.c_str());
    CIsotope prefix;
    prefix.fromString(std::string(text.c_str()));
    Require(fromChars == prefix);

    for (const CIsotope& isotope : {fromText, fromChars}) {
        char buffer[CIsotope::kNameBufferSize + 8];
        std::memset(buffer, 'x', sizeof buffer);
        isotope.toString(buffer);
        // The printed form fits the documented buffer, whatever the fields hold.
        Require(std::memchr(buffer, '\0', CIsotope::kNameBufferSize) != nullptr);
        Require(isotope.toString() == buffer);
        if (isotope.isValid()) {
            // The printed form of an accepted name is canonical: it parses back to the same
            // nuclide.
            CIsotope again;
            again.fromString(isotope.toString());
            Require(again == isotope);
        }
    }
    return 0;
}

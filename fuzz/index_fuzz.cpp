// Fuzz target: the index reader (ReadLegacyIndex) on one generated Index file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "legacy/legacy_index_reader.h"
#include "nuclide/ostrel_exception.h"

using ostrel_fuzz::Require;

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostrel_fuzz::WriteFile(ostrel_fuzz::Scratch().path() + "/Index", data, size);
    std::vector<std::string> ids;
    try {
        ostrel::ReadLegacyIndex(ostrel_fuzz::Scratch().path(), ids);
    } catch (const ostrel::COstrelException&) {
        // The file exists, so it must be read.
        Require(false);
    }
    // Every ID is a non-empty word of the file that is not a comment.
    for (const std::string& id : ids) {
        Require(!id.empty() && id.front() != '#');
        for (const char c : id) {
            Require(!isSeparator(c));
        }
        Require(id.size() <= size);
    }
    return 0;
}

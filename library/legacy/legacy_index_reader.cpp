// Reader of the index file: one ID per word, '#' words comment out the rest of their line.
#include "legacy/legacy_index_reader.h"

#include "legacy/legacy_line_io.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {

void ReadLegacyIndex(const std::string& directory, std::vector<std::string>& ids) {
    std::string text;
    if (!ReadWholeFile(directory + "/Index", text)) {
        throw CNoIndexError("no index file " + directory +
                            "/Index (missing, not a file, or unreadable)");
    }
    // Words are taken as a stream's >> takes them; the in-memory reader follows its rules.
    CLineReader reader(text);
    for (;;) {
        const std::string_view word = reader.nextWord();
        if (word.empty()) {
            return;
        }
        if (word.front() == '#') {
            reader.eatLine();
        } else {
            ids.emplace_back(word);
        }
    }
}

}  // namespace ostrel

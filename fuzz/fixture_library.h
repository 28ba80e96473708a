// The start of the fuzz targets that run problems: the small fixture library as the default
// database, loaded once before the first input.
#pragma once

#include <cstdlib>

#include "fuzz_support.h"
#include "legacy/database_manager.h"

namespace ostrel_fuzz {

// Every COstrel asks the database manager for the default database; it must be the fixture
// library (not whatever ./data holds), built once and cached for the whole run.
inline void UseFixtureLibrary() {
    setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1);
    if (ostrel::CDatabaseManager::getIsotopeDatabase(0, "") == nullptr) {
        std::abort();
    }
    SilenceStandardStreams();
}

}  // namespace ostrel_fuzz

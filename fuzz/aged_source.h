// An aged mixture of the fixture library tests/fixtures/mini, built once, for the targets that
// hand fuzzed bin edges or line lists to the photon engine.
#pragma once

#include <cstdlib>
#include <string>

#include "decay/decay_computer.h"
#include "legacy/database_manager.h"

namespace ostrel_fuzz {

// Co-60, Cs-137 and K-40, ten years old: lines from 283 to 1461 keV and three bremsstrahlung
// spectra.
inline const ostrel::CDecayComputer& AgedFixtureMixture() {
    static const ostrel::CDecayComputer* const decay = [] {
        const ostrel::CIsotopeDatabase* database =
            ostrel::CDatabaseManager::getIsotopeDatabase(0, OSTREL_FIXTURES_DIR "/mini");
        if (database == nullptr) {
            std::abort();
        }
        static ostrel::CDecayComputer computer;
        computer.initialize(database);
        computer.addInputItem(ostrel::CIsotope(27, 60), 0.5);
        computer.addInputItem(ostrel::CIsotope(55, 137), 0.3);
        computer.addInputItem(ostrel::CIsotope(19, 40), 0.2);
        computer.normalizeInputUnits();
        computer.ageMixture(10.0);
        return &computer;
    }();
    return *decay;
}

}  // namespace ostrel_fuzz

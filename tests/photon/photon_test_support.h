// Test support for the photon engine: small databases, an aged decay engine, scripted deviates.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decay/decay_computer.h"
#include "nuclide/database_builder.h"
#include "nuclide/isotope.h"
#include "nuclide/isotope_database.h"
#include "photon/photon_computer.h"

namespace ostrel {
namespace testing_support {

inline CIsotope Iso(const char* name) {
    return CIsotope().fromString(name);
}

// Deviates handed out in order by the plain-function generators the photon computer takes.
inline std::deque<double>& Deviates() {
    static std::deque<double> deviates;
    return deviates;
}

inline void ScriptDeviates(const std::vector<double>& values) {
    Deviates().assign(values.begin(), values.end());
}

inline double NextDeviate() {
    EXPECT_FALSE(Deviates().empty()) << "the sampler asked for more deviates than scripted";
    if (Deviates().empty()) {
        return 0.0;
    }
    const double value = Deviates().front();
    Deviates().pop_front();
    return value;
}

inline float NextFloatDeviate() {
    return static_cast<float>(NextDeviate());
}

// A database built in the test, a decay engine bound to it and a photon computer on the engine.
class PhotonSourceTest : public ::testing::Test {
  protected:
    PhotonSourceTest() {
        // The engine's constructor asks for the default database first; point it at a
        // directory that does not exist, so no data library on the machine is read.
        setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/photon-no-such-directory", 1);
        m_decay = std::make_unique<CDecayComputer>();
        m_decay->initialize(&m_database);
        m_photons = std::make_unique<CPhotonComputer>(*m_decay);
    }

    // A nuclide record; half-life 0 and no modes make it stable.
    CIsotopeData& addNuclide(const char* name, double halflife, double atomicMass = 60.0) {
        CIsotopeData& data = *m_database.accessIsotopeData(Iso(name));
        CDatabaseBuilder::setIsotope(data, Iso(name));
        CDatabaseBuilder::setHalflife(data, halflife);
        CDatabaseBuilder::setAtomicMass(data, atomicMass);
        return data;
    }

    // A decay mode to a daughter, whose stable record is created when it has none yet.
    CDecayMode& addMode(CIsotopeData& parent, const char* daughter, double branch,
                        const std::vector<std::pair<double, double>>& photons = {}) {
        if (m_database.getIsotopeData(Iso(daughter)) == nullptr) {
            addNuclide(daughter, 0.0);
        }
        CDecayMode& mode = CDatabaseBuilder::addDecayMode(parent, Iso(daughter), branch);
        for (const auto& [energy, fraction] : photons) {
            CDatabaseBuilder::addPhoton(mode, CPhoton(energy, fraction, 0.0));
        }
        return mode;
    }

    void age(const std::vector<std::pair<const char*, double>>& input, double years = 0.0) {
        for (const auto& [name, amount] : input) {
            m_decay->addInputItem(Iso(name), amount);
        }
        m_decay->ageMixture(years);
    }

    double agedAmount(const char* name) const { return m_decay->getAgedMixture().at(Iso(name)); }

    // Energies and intensities of the lines in list order.
    std::vector<std::pair<double, double>> lines() const {
        std::vector<std::pair<double, double>> result;
        for (auto line = m_photons->beginGammas(); line != m_photons->endGammas(); ++line) {
            result.emplace_back(line->getEnergy(), line->getIntensity());
        }
        return result;
    }

    std::vector<double> lineEnergies() const {
        std::vector<double> result;
        for (const auto& line : lines()) {
            result.push_back(line.first);
        }
        return result;
    }

    CPhotonComputer& photons() { return *m_photons; }

    CIsotopeDatabase m_database;
    std::unique_ptr<CDecayComputer> m_decay;
    std::unique_ptr<CPhotonComputer> m_photons;
};

}  // namespace testing_support
}  // namespace ostrel

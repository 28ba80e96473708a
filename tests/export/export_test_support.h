// A computed source on the facade tests' small database, for the tests of the writers.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "nuclide/database_builder.h"
#include "test_source_database.h"

namespace ostrel {

// The facade tests' database and a pure beta emitter whose bremsstrahlung outshines its one
// weak line: Sr-90 -> Y-90 (stable here), rounded half-life and mass.
inline std::unique_ptr<CIsotopeDatabase> MakeExportDatabase() {
    std::unique_ptr<CIsotopeDatabase> database = MakeSourceDatabase();
    CIsotopeData& sr90 = *database->accessIsotopeData(Nuclide("Sr90"));
    CDatabaseBuilder::setIsotope(sr90, Nuclide("Sr90"));
    CDatabaseBuilder::setHalflife(sr90, 28.79 * 3.15576e7);
    CDatabaseBuilder::setAtomicMass(sr90, 89.907738);
    CDecayMode& beta = CDatabaseBuilder::addDecayMode(sr90, Nuclide("Y90"), 1.0);
    CDatabaseBuilder::addPhoton(beta, CPhoton(15.0, 1e-5, 0.1));
    CDatabaseBuilder::setBrem(beta, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500},
                              {0.3, 0.2, 0.15, 0.1, 0.08, 0.05, 0.03, 0.02, 0.01, 0.005});
    CIsotopeData& y90 = *database->accessIsotopeData(Nuclide("Y90"));
    CDatabaseBuilder::setIsotope(y90, Nuclide("Y90"));
    CDatabaseBuilder::setAtomicMass(y90, 89.907152);
    // A spontaneously fissioning nuclide: Cf-252's half-life, alpha branch (to Cm-248, stable
    // here) and nu-bar, and one made-up product, Y-90 at 2 per fission.
    CIsotopeData& cf252 = *database->accessIsotopeData(Nuclide("Cf252"));
    CDatabaseBuilder::setIsotope(cf252, Nuclide("Cf252"));
    CDatabaseBuilder::setHalflife(cf252, 2.645 * 3.15576e7);
    CDatabaseBuilder::setAtomicMass(cf252, 252.081627);
    CDatabaseBuilder::addDecayMode(cf252, Nuclide("Cm248"), 0.96908);
    CDatabaseBuilder::setFission(cf252, 0.03092, 3.7676);
    CDatabaseBuilder::addFissionProduct(cf252, Nuclide("Y90"), 2.0);
    CIsotopeData& cm248 = *database->accessIsotopeData(Nuclide("Cm248"));
    CDatabaseBuilder::setIsotope(cm248, Nuclide("Cm248"));
    CDatabaseBuilder::setAtomicMass(cm248, 248.072349);
    return database;
}

// Owns the database the facade is bound to; the source is computed by energy.
class ComputedSource {
  public:
    // `bremEdges` empty: no bremsstrahlung binning, so no spectrum.
    explicit ComputedSource(const std::string& problem,
                            const std::vector<double>& bremEdges = std::vector<double>())
        : m_database(MakeExportDatabase()) {
        m_source.getDecayComputer().initialize(m_database.get());
        std::istringstream in(problem);
        m_loaded = m_source.loadConfig(in);
        if (!bremEdges.empty()) {
            m_source.getPhotonComputer().setBinning(CPhotonComputer::BREM, bremEdges);
        }
        m_source.getPhotonComputer().computeGammas(0);
    }

    bool loaded() const { return m_loaded; }
    COstrel& source() { return m_source; }

  private:
    std::unique_ptr<CIsotopeDatabase> m_database;
    COstrel m_source;
    bool m_loaded = false;
};

}  // namespace ostrel

// The facade tests' database, written through CDatabaseBuilder.
#include "test_source_database.h"

#include "legacy/database_manager.h"
#include "nuclide/database_builder.h"

namespace ostrel {

namespace {

// Builds in memory the small decay database that the facade tests compute from. Each nuclide's
// entry is opened with its name, half-life and mass, and decay modes, photon lines and one
// bremsstrahlung spectrum are then attached through references into that entry. Half-lives are in
// seconds, so kYear, 365.25 days of 86400 s, scales those given in years. A separate accessor
// hands out the source tree's own data directory, loaded on first use.
constexpr double kYear = 3.15576e7;  // Julian year, s

// Returns a reference into the database, so what the caller adds lands in the stored entry. A
// half-life of 0 enters a nuclide that does not decay.
CIsotopeData& record(CIsotopeDatabase& database, const char* name, double halflife, double mass) {
    CIsotopeData& data = *database.accessIsotopeData(Nuclide(name));
    CDatabaseBuilder::setIsotope(data, Nuclide(name));
    CDatabaseBuilder::setHalflife(data, halflife);
    CDatabaseBuilder::setAtomicMass(data, mass);
    return data;
}

}  // namespace

CIsotope Nuclide(const char* name) {
    return CIsotope().fromString(name);
}

std::unique_ptr<CIsotopeDatabase> MakeSourceDatabase() {
    auto database = std::make_unique<CIsotopeDatabase>();
    CIsotopeDatabase& db = *database;

    CIsotopeData& cs137 = record(db, "Cs137", 30.08 * kYear, 136.907089);
    // The two branches add up to 1: 0.947 + 0.053.
    CDatabaseBuilder::addDecayMode(cs137, Nuclide("Ba137m"), 0.947);
    CDatabaseBuilder::addDecayMode(cs137, Nuclide("Ba137"), 0.053);
    CIsotopeData& ba137m = record(db, "Ba137m", 153.12, 136.905827);
    // The 661.657 keV line belongs to Ba137m, not to Cs137, so its strength follows the amount of
    // the daughter.
    CDecayMode& transition = CDatabaseBuilder::addDecayMode(ba137m, Nuclide("Ba137"), 1.0);
    CDatabaseBuilder::addPhoton(transition, CPhoton(661.657, 0.899, 0.003));
    record(db, "Ba137", 0.0, 136.905827);

    CIsotopeData& co60 = record(db, "Co60", 5.2714 * kYear, 59.933817);
    CDecayMode& beta = CDatabaseBuilder::addDecayMode(co60, Nuclide("Ni60"), 1.0);
    CDatabaseBuilder::addPhoton(beta, CPhoton(1173.228, 0.9985, 0.0003));
    CDatabaseBuilder::addPhoton(beta, CPhoton(1332.492, 0.999826, 0.00001));
    // Nine edges bound eight bins, so there is one value fewer than edges.
    CDatabaseBuilder::setBrem(beta, {0.0, 40.0, 80.0, 120.0, 160.0, 200.0, 240.0, 280.0, 318.0},
                              {7.3e-3, 3.8e-3, 2.0e-3, 9.8e-4, 4.6e-4, 2.0e-4, 7.3e-5, 1.5e-5});
    record(db, "Ni60", 0.0, 59.930786);

    CIsotopeData& u238 = record(db, "U238", 4.468e9 * kYear, 238.050788);
    CDecayMode& alpha = CDatabaseBuilder::addDecayMode(u238, Nuclide("Th234"), 1.0);
    CDatabaseBuilder::addPhoton(alpha, CPhoton(49.55, 0.00064, 0.1));
    CIsotopeData& th234 = record(db, "Th234", 24.10 * 86400.0, 234.043601);
    CDecayMode& toPa = CDatabaseBuilder::addDecayMode(th234, Nuclide("Pa234m"), 1.0);
    CDatabaseBuilder::addPhoton(toPa, CPhoton(63.30, 0.0375, 0.02));
    // The zero half-life ends the uranium chain here.
    record(db, "Pa234m", 0.0, 234.043308);
    return database;
}

const CIsotopeDatabase* BundledDatabase() {
    // Initialised on the first call; a null result is kept too, so a failed load is not tried
    // again.
    static const CIsotopeDatabase* database =
        CDatabaseManager::getIsotopeDatabase(0, OSTREL_SOURCE_DIR "/data");
    return database;
}

}  // namespace ostrel

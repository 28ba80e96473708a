// In-code decay chains with ENDF/B-VIII.1 half-lives and branch fractions.
#include "endf_chains.h"

#include <vector>

#include "nuclide/database_builder.h"

namespace ostrel {
namespace testing {

namespace {

// One decay branch in a nuclide's row: the daughter's Z, A and state, then its share. The included
// rows initialise these fields in order, so reordering them would misread the table.
struct SEndfMode {
    int m_z, m_a, m_state;
    double m_branchFraction;
};

struct SEndfNuclide {
    int m_z, m_a, m_state;
    double m_halflife;
    std::vector<SEndfMode> m_modes;
};

const std::vector<SEndfNuclide>& EndfTable() {
    // Built on the first call and shared by later ones; the included text supplies the rows
    // between these braces.
    static const std::vector<SEndfNuclide> table = {
#include "endf_chains.inc"
    };
    return table;
}

}  // namespace

void AddEndfChains(CIsotopeDatabase& database) {
    for (const SEndfNuclide& nuclide : EndfTable()) {
        const CIsotope isotope(nuclide.m_z, nuclide.m_a, nuclide.m_state);
        CIsotopeData& record = *database.accessIsotopeData(isotope);
        CDatabaseBuilder::setIsotope(record, isotope);
        CDatabaseBuilder::setHalflife(record, nuclide.m_halflife);
        CDatabaseBuilder::setAtomicMass(record, nuclide.m_a);
        // Unlike AddNuclide, this gives daughters no record, so each needs a row of its own, even
        // a stable one: aging throws 0 where a daughter's record is missing.
        for (const SEndfMode& mode : nuclide.m_modes) {
            CDatabaseBuilder::addDecayMode(record, CIsotope(mode.m_z, mode.m_a, mode.m_state),
                                           mode.m_branchFraction);
        }
    }
}

std::vector<CIsotope> EndfChainHeads() {
    std::vector<CIsotope> heads;
    // A head added here needs its chain in the table too; nothing here compares the two.
    for (const char* name : {"U-238", "U-235", "Th-232", "Np-237", "Pu-241", "Cf-252", "Ra-226",
                             "Am-242m", "I-137", "Mo-99", "Te-132", "Eu-152", "Ag-110m"}) {
        heads.push_back(CIsotope().fromString(name));
    }
    return heads;
}

}  // namespace testing
}  // namespace ostrel

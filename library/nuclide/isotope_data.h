// CIsotopeData: everything the data give about one nuclide.
#pragma once

#include <vector>

#include "nuclide/decay_mode.h"
#include "nuclide/isotope.h"

namespace ostrel {

class CDatabaseBuilder;

class CIsotopeData {
public:
    using DecayIterator = std::vector<CDecayMode>::const_iterator;

    explicit CIsotopeData(const CIsotope& isotope);

    const CIsotope& getIsotope() const { return m_isotope; }
    // The printable name, NUL-terminated.
    const char* getName() const { return m_name; }
    // Half-life, seconds; 0 for a stable nuclide.
    double getHalflife() const { return m_halflife; }
    // Atomic mass, atomic mass units (g/mol); 0 until the data give one.
    double getAtomicMass() const { return m_atomicMass; }
    // Total decay rate ln 2 / T, per second. Defined only for a half-life above 0.
    double getDecayRate() const;
    // Partial decay rate of one of this record's modes: total rate times branch fraction.
    double getDecayRate(const DecayIterator& mode) const;
    int getNDecayModes() const { return static_cast<int>(m_decays.size()); }
    DecayIterator decaysBegin() const { return m_decays.begin(); }
    DecayIterator decaysEnd() const { return m_decays.end(); }

private:
    friend class CDatabaseBuilder;

    CIsotope m_isotope;
    char m_name[12] = {};
    double m_halflife = 0.0;
    double m_atomicMass = 0.0;
    std::vector<CDecayMode> m_decays;
};

}  // namespace ostrel

// CDecayMode: copying with an owned spectrum, and the class-wide empty vector.
#include "nuclide/decay_mode.h"

namespace ostrel {

// Copies decay modes so that each copy owns a newly allocated spectrum, or none if the source has
// none, while the electrons behind it stay shared through their pointer.
const std::vector<double> CDecayMode::m_emptyVector;

CDecayMode::CBrem& CDecayMode::CBrem::operator=(const CBrem& other) {
    m_nBins = other.m_nBins;
    if (this != &other) {
        m_binEdges = other.m_binEdges;
        m_binValues = other.m_binValues;
        m_electrons = other.m_electrons;
    }
    return *this;
}

CDecayMode::CDecayMode(const CDecayMode& other)
    : m_type(other.m_type),
      m_branchFraction(other.m_branchFraction),
      m_photons(other.m_photons),
      m_daughter(other.m_daughter),
      m_brem(other.m_brem ? std::make_unique<CBrem>(*other.m_brem) : nullptr) {}

CDecayMode& CDecayMode::operator=(const CDecayMode& other) {
    if (this != &other) {
        m_type = other.m_type;
        m_branchFraction = other.m_branchFraction;
        m_photons = other.m_photons;
        m_daughter = other.m_daughter;
        // The new spectrum is built before the old one is freed, and a source without one clears
        // this mode's.
        m_brem = other.m_brem ? std::make_unique<CBrem>(*other.m_brem) : nullptr;
    }
    return *this;
}

}  // namespace ostrel

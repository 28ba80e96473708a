// CPhotonComputer::CGammaEntry and CPhotonIterator: the public view of the line lists.
#include "photon/photon_computer.h"

namespace ostrel {

void CPhotonComputer::CGammaEntry::newPosition(const CGammaEntryPrivate* line) {
    m_entry = line;
    computeParentIsotopes();
    computeChainParentIsotopes();
}

double CPhotonComputer::CGammaEntry::getEnergy() const {
    return m_entry->m_energy;
}

double CPhotonComputer::CGammaEntry::getIntensity() const {
    return m_entry->m_intensity;
}

const std::set<std::pair<CIsotope, CIsotope>>& CPhotonComputer::CGammaEntry::getDecays() const {
    return m_entry->m_decays;
}

void CPhotonComputer::CGammaEntry::computeParentIsotopes() {
    m_parents.clear();
    if (m_entry == nullptr) {
        return;
    }
    for (const auto& decay : m_entry->m_decays) {
        m_parents.insert(decay.first);
    }
}

// The input nuclides every emitter descends from, as the decay engine's solutions record them.
void CPhotonComputer::CGammaEntry::computeChainParentIsotopes() {
    m_chainParents.clear();
    if (m_decayComputer == nullptr) {
        return;
    }
    for (const CIsotope& emitter : m_parents) {
        const CBatemanSolution* solution = m_decayComputer->getSolution(emitter);
        if (solution != nullptr) {
            const std::set<CIsotope>& chainParents = solution->getChainParents();
            m_chainParents.insert(chainParents.begin(), chainParents.end());
        }
    }
}

std::string CPhotonComputer::CGammaEntry::getParentDescription() const {
    std::string text = "[ ";
    const char* separator = "";
    for (const CIsotope& parent : m_chainParents) {
        text += separator;
        text += parent.toString();
        separator = ", ";
    }
    text += " ] ";
    separator = "";
    for (const auto& [emitter, daughter] : m_entry->m_decays) {
        text += separator;
        text += emitter.toString();
        text += " -> ";
        text += daughter.toString();
        separator = ", ";
    }
    return text;
}

CPhotonComputer::CPhotonIterator::CPhotonIterator(Position begin, Position end,
                                                  const CDecayComputer* decayComputer)
    : m_position(begin), m_end(end), m_decayComputer(decayComputer) {
    m_entry.m_decayComputer = decayComputer;
    showCurrentLine();
}

bool CPhotonComputer::CPhotonIterator::isValid() const {
    return m_decayComputer != nullptr && m_position != m_end;
}

// Positions are compared by the addresses of the list slots they stand at, which is defined
// also for iterators over the two different lists.
bool CPhotonComputer::CPhotonIterator::operator==(const CPhotonIterator& other) const {
    if (!isValid()) {
        return !other.isValid();
    }
    return other.isValid() && &*m_position == &*other.m_position &&
           m_decayComputer == other.m_decayComputer;
}

// An iterator that shows no line stays where it is: stepping past the end of a vector, or from
// an unset position, is not defined.
CPhotonComputer::CPhotonIterator& CPhotonComputer::CPhotonIterator::operator++() {
    if (!isValid()) {
        return *this;
    }
    ++m_position;
    showCurrentLine();
    return *this;
}

void CPhotonComputer::CPhotonIterator::showCurrentLine() {
    if (isValid()) {
        m_entry.newPosition(*m_position);
    } else {
        m_entry.m_entry = nullptr;
    }
}

}  // namespace ostrel

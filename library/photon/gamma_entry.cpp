// CPhotonComputer::CGammaEntry and CPhotonIterator: the public view of the line lists.
#include "photon/photon_computer.h"

#include <string>
#include <utility>

namespace ostrel {

namespace {

void AppendName(std::string& text, const CIsotope& isotope) {
    char name[CIsotope::kNameBufferSize];
    isotope.toString(name);
    text += name;
}

// What an entry that shows no line has: nothing.
const std::set<CIsotope>& NoIsotopes() {
    static const std::set<CIsotope> none;
    return none;
}

}  // namespace

// A copy keeps the origins it knows and shows the same line.
CPhotonComputer::CGammaEntry::CGammaEntry(const CGammaEntry& other)
    : m_decayComputer(other.m_decayComputer), m_entry(other.m_entry), m_origins(other.m_origins) {
    if (other.m_origin != nullptr) {
        m_origin = &m_origins.at(m_entry->m_decays);
    }
}

CPhotonComputer::CGammaEntry& CPhotonComputer::CGammaEntry::operator=(const CGammaEntry& other) {
    if (this != &other) {
        CGammaEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CPhotonComputer::CGammaEntry::newPosition(const CGammaEntryPrivate* line) {
    m_entry = line;
    findOrigin();
}

void CPhotonComputer::CGammaEntry::findOrigin() {
    m_origin = nullptr;
    if (m_entry == nullptr) {
        return;
    }
    const auto known = m_origins.find(m_entry->m_decays);
    if (known != m_origins.end()) {
        m_origin = &known->second;
        return;
    }
    m_origin = &m_origins.emplace(m_entry->m_decays, makeOrigin(m_entry->m_decays)).first->second;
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

// The emitters of the decays; the input nuclides every emitter descends from, as the decay
// engine's solutions record them; and the text made of the two.
CPhotonComputer::CGammaEntry::SOrigin CPhotonComputer::CGammaEntry::makeOrigin(
    const Decays& decays) const {
    SOrigin origin;
    for (const auto& decay : decays) {
        origin.m_parents.insert(decay.first);
    }
    if (m_decayComputer != nullptr) {
        for (const CIsotope& emitter : origin.m_parents) {
            const CBatemanSolution* solution = m_decayComputer->getSolution(emitter);
            if (solution != nullptr) {
                const std::set<CIsotope>& chainParents = solution->getChainParents();
                origin.m_chainParents.insert(chainParents.begin(), chainParents.end());
            }
        }
    }
    std::string& text = origin.m_description;
    text = "[ ";
    const char* separator = "";
    for (const CIsotope& parent : origin.m_chainParents) {
        text += separator;
        AppendName(text, parent);
        separator = ", ";
    }
    text += " ] ";
    separator = "";
    for (const auto& [emitter, daughter] : decays) {
        text += separator;
        AppendName(text, emitter);
        text += " -> ";
        AppendName(text, daughter);
        separator = ", ";
    }
    return origin;
}

const std::set<CIsotope>& CPhotonComputer::CGammaEntry::getParentIsotopes() const {
    return m_origin != nullptr ? m_origin->m_parents : NoIsotopes();
}

const std::set<CIsotope>& CPhotonComputer::CGammaEntry::getChainParentIsotopes() const {
    return m_origin != nullptr ? m_origin->m_chainParents : NoIsotopes();
}

const std::string& CPhotonComputer::CGammaEntry::getParentDescription() const {
    static const std::string none;
    return m_origin != nullptr ? m_origin->m_description : none;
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
        m_entry.newPosition(nullptr);
    }
}

}  // namespace ostrel

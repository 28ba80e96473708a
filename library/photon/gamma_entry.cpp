// CPhotonComputer::CGammaEntry and CPhotonIterator: the public view of the line lists.
#include "photon/photon_computer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace ostrel {

namespace {

void AppendName(std::string& text, const CIsotope& isotope) {
    char name[CIsotope::kNameBufferSize];
    isotope.toString(name);
    text += name;
}

// "[ chain parents ] ", the opening of a line's description.
std::string OpeningOf(const std::set<CIsotope>& chainParents) {
    std::string text = "[ ";
    const char* separator = "";
    for (const CIsotope& parent : chainParents) {
        text += separator;
        AppendName(text, parent);
        separator = ", ";
    }
    text += " ] ";
    return text;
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

// FNV-1a (Fowler, Noll and Vo) over the identifiers of the decays' nuclides.
std::size_t CPhotonComputer::CGammaEntry::SDecaysHash::operator()(const Decays& decays) const {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const CIsotope& isotope) {
        for (const int part :
             {isotope.getAtomicNumber(), isotope.getMassNumber(), isotope.getState()}) {
            hash = (hash ^ static_cast<std::uint64_t>(static_cast<unsigned int>(part))) *
                   1099511628211ull;
        }
    };
    for (const auto& [emitter, daughter] : decays) {
        add(emitter);
        add(daughter);
    }
    return static_cast<std::size_t>(hash);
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

// The input nuclides the emitter descends from, as the decay engine's solutions record them,
// and the opening of the description made of them; worked out once per emitter.
const CPhotonComputer::CGammaEntry::SEmitterOrigin& CPhotonComputer::CGammaEntry::emitterOrigin(
    const CIsotope& emitter) {
    const auto known = m_emitters.find(emitter);
    if (known != m_emitters.end()) {
        return known->second;
    }
    const CBatemanSolution* solution =
        m_decayComputer != nullptr ? m_decayComputer->getSolution(emitter) : nullptr;
    auto chainParents =
        solution != nullptr
            ? std::make_shared<const std::set<CIsotope>>(solution->getChainParents())
            : std::make_shared<const std::set<CIsotope>>();
    SEmitterOrigin origin{chainParents, OpeningOf(*chainParents)};
    return m_emitters.emplace(emitter, std::move(origin)).first->second;
}

// The emitters of the decays; the input nuclides every emitter descends from; and the text
// made of the two.
CPhotonComputer::CGammaEntry::SOrigin CPhotonComputer::CGammaEntry::makeOrigin(
    const Decays& decays) {
    SOrigin origin;
    for (const auto& decay : decays) {
        origin.m_parents.insert(decay.first);
    }
    // The union of the emitters' input nuclides. Emitters of one line mostly descend from
    // the same input nuclides (fission products of the same actinides), so the union is
    // usually one emitter's own set, shared with its opening text, and is built only when
    // no emitter's set holds all the others.
    const SEmitterOrigin* widest = nullptr;
    std::shared_ptr<std::set<CIsotope>> merged;
    for (const CIsotope& parent : origin.m_parents) {
        const SEmitterOrigin& emitter = emitterOrigin(parent);
        const std::set<CIsotope>& next = *emitter.m_chainParents;
        const std::set<CIsotope>& sofar =
            merged != nullptr ? *merged : (widest != nullptr ? *widest->m_chainParents : next);
        if (merged == nullptr &&
            std::includes(next.begin(), next.end(), sofar.begin(), sofar.end())) {
            widest = &emitter;
        } else if (!std::includes(sofar.begin(), sofar.end(), next.begin(), next.end())) {
            if (merged == nullptr) {
                merged = std::make_shared<std::set<CIsotope>>(sofar);
            }
            merged->insert(next.begin(), next.end());
        }
    }
    std::string& text = origin.m_description;
    if (merged == nullptr && widest == nullptr) {  // no decays
        merged = std::make_shared<std::set<CIsotope>>();
    }
    if (merged != nullptr) {
        text = OpeningOf(*merged);
        origin.m_chainParents = std::move(merged);
    } else {
        text = widest->m_opening;
        origin.m_chainParents = widest->m_chainParents;
    }
    const char* separator = "";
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
    return m_origin != nullptr ? *m_origin->m_chainParents : NoIsotopes();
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

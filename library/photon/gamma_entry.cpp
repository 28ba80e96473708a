// CPhotonComputer::CGammaEntry and CPhotonIterator, the public view of the line lists, and the
// origins of the lines they show.
#include "photon/photon_computer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace ostrel {

namespace {

using Decays = std::set<std::pair<CIsotope, CIsotope>>;
using SLineOrigin = CPhotonComputer::SLineOrigin;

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

// FNV-1a (Fowler, Noll and Vo) over the identifiers of the decays' nuclides: a table of a
// mixture with fission products holds tens of thousands of sets of decays, and ordering them
// costs more than hashing them.
struct SDecaysHash {
    std::size_t operator()(const Decays& decays) const {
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
};

// The origins of one table's lines, each set of decays worked out once.
class COriginMaker {
  public:
    explicit COriginMaker(const CDecayComputer& decayComputer) : m_decayComputer(decayComputer) {}

    std::shared_ptr<const SLineOrigin> originOf(const Decays& decays) {
        const auto known = m_origins.find(decays);
        if (known != m_origins.end()) {
            return known->second;
        }
        auto origin = std::make_shared<const SLineOrigin>(makeOrigin(decays));
        m_origins.emplace(decays, origin);
        return origin;
    }

  private:
    // What one emitter gives every set of decays: its input nuclides and the text
    // "[ chain parents ] " that opens their description.
    struct SEmitterOrigin {
        std::shared_ptr<const std::set<CIsotope>> m_chainParents;
        std::string m_opening;
    };

    const SEmitterOrigin& emitterOrigin(const CIsotope& emitter) {
        const auto known = m_emitters.find(emitter);
        if (known != m_emitters.end()) {
            return known->second;
        }
        const CBatemanSolution* solution = m_decayComputer.getSolution(emitter);
        auto chainParents =
            solution != nullptr
                ? std::make_shared<const std::set<CIsotope>>(solution->getChainParents())
                : std::make_shared<const std::set<CIsotope>>();
        SEmitterOrigin origin{chainParents, OpeningOf(*chainParents)};
        return m_emitters.emplace(emitter, std::move(origin)).first->second;
    }

    SLineOrigin makeOrigin(const Decays& decays) {
        SLineOrigin origin;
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

    const CDecayComputer& m_decayComputer;
    std::unordered_map<Decays, std::shared_ptr<const SLineOrigin>, SDecaysHash> m_origins;
    std::map<CIsotope, SEmitterOrigin> m_emitters;
};

}  // namespace

void CPhotonComputer::describeOrigins() {
    COriginMaker maker(m_decayComputer);
    // The solutions the origins need take most of a large mixture's table (their paths ask the
    // check themselves).
    CCancelPoll poll(m_decayComputer.getCancelCheck(), 64);
    for (auto& [energy, line] : m_lines) {
        poll.tick();
        line.m_origin = maker.originOf(line.m_decays);
        line.m_originAging = m_decayComputer.getAgingCount();
    }
}

void CPhotonComputer::CGammaEntry::newPosition(const CGammaEntryPrivate* line) {
    m_entry = line;
    m_origin = nullptr;
    if (line == nullptr) {
        return;
    }
    // A table kept past a new aging (until the next computeGammas builds it again) shows its
    // lines with the solutions of the new aging, as they are now.
    if (m_decayComputer != nullptr &&
        (line->m_origin == nullptr || line->m_originAging != m_decayComputer->getAgingCount())) {
        m_origin = COriginMaker(*m_decayComputer).originOf(line->m_decays);
    } else {
        m_origin = line->m_origin;
    }
}

double CPhotonComputer::CGammaEntry::getEnergy() const {
    return m_entry->m_energy;
}

double CPhotonComputer::CGammaEntry::getIntensity() const {
    return m_entry->m_intensity;
}

PhotonKinds CPhotonComputer::CGammaEntry::getKinds() const {
    return m_entry->m_kinds;
}

const std::set<std::pair<CIsotope, CIsotope>>& CPhotonComputer::CGammaEntry::getDecays() const {
    return m_entry->m_decays;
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

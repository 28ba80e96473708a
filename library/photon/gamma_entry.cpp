// CPhotonComputer::CGammaEntry and CPhotonIterator, the public view of the line lists, and the
// origins of the lines they show.
#include "photon/photon_computer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "photon/line_origins.h"

namespace ostrel {

namespace {

using SLineOrigin = CPhotonComputer::SLineOrigin;

// The name is written into a stack buffer of the size CIsotope prescribes and appended from there.
void AppendName(std::string& text, const CIsotope& isotope) {
    char name[CIsotope::kNameBufferSize];
    isotope.toString(name);
    text += name;
}

// "[ chain parents ] ", the opening of a line's description.
std::string OpeningOf(const std::set<CIsotope>& chainParents) {
    std::string text = "[ ";
    // The separator is empty before the first name and a comma afterwards, so parents A and B give
    // "[ A, B ] " and an empty set gives "[  ] ".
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
    // Callers get a reference, so the empty set is static and outlives each call.
    static const std::set<CIsotope> none;
    return none;
}

// Marks a decay whose one-decay set has not been made yet; real set numbers are indices into
// m_sets and start at 0.
constexpr std::uint32_t kNoSet = 0xFFFFFFFFU;

}  // namespace

// Numbers are dense and follow first appearance: the map's candidate number is the current length
// of m_decays, which try_emplace discards when the pair is already known. A number therefore
// indexes both m_decays and m_singleSets, and the two must grow together.
std::uint32_t CPhotonComputer::CLineOrigins::decayOf(const CIsotope& emitter,
                                                     const CIsotope& daughter) {
    const auto [known, added] = m_decayNumbers.try_emplace(
        std::make_pair(emitter, daughter), static_cast<std::uint32_t>(m_decays.size()));
    if (added) {
        m_decays.emplace_back(emitter, daughter);
        m_singleSets.push_back(kNoSet);
    }
    return known->second;
}

// Makes the one-decay set on first request and remembers its number by decay, which spares the
// common case a search in m_multipleSets. The reference stays usable across the push_back because
// that grows m_sets, not m_singleSets.
std::uint32_t CPhotonComputer::CLineOrigins::setOf(std::uint32_t decayNumber) {
    std::uint32_t& set = m_singleSets[decayNumber];
    if (set == kNoSet) {
        set = static_cast<std::uint32_t>(m_sets.size());
        m_sets.push_back(Decays{m_decays[decayNumber]});
    }
    return set;
}

// Sorts and shortens the caller's vector in place, so that equal sets give equal map keys. The
// numbers 7, 3, 7 become 3, 7 and find the set that 3, 7 made earlier.
std::uint32_t CPhotonComputer::CLineOrigins::setOf(std::vector<std::uint32_t>& decayNumbers) {
    std::sort(decayNumbers.begin(), decayNumbers.end());
    decayNumbers.erase(std::unique(decayNumbers.begin(), decayNumbers.end()), decayNumbers.end());
    // Repeats of one decay, such as 5, 5, shrink to a single number and must go to the other
    // overload; otherwise the same set would be stored under two numbers.
    if (decayNumbers.size() == 1) {
        return setOf(decayNumbers.front());
    }
    const auto [known, added] =
        m_multipleSets.try_emplace(decayNumbers, static_cast<std::uint32_t>(m_sets.size()));
    if (added) {
        Decays decays;
        for (const std::uint32_t number : decayNumbers) {
            decays.insert(m_decays[number]);
        }
        m_sets.push_back(std::move(decays));
    }
    return known->second;
}

// The returned shared pointer keeps the origin alive for its holder even after a later call
// empties the cache. The lock covers the whole call because makeOrigin, through emitterOrigin,
// also fills m_emitters.
std::shared_ptr<const SLineOrigin> CPhotonComputer::CLineOrigins::originOf(
    std::uint32_t set, const CDecayComputer& decayComputer) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Chain parents come from the engine's solutions, so another engine or a new aging makes every
    // cached origin stale. The size test also resets the cache when sets were added since, which
    // keeps m_origins[set] within range.
    if (m_engine != &decayComputer || m_aging != decayComputer.getAgingCount() ||
        m_origins.size() != m_sets.size()) {
        m_engine = &decayComputer;
        m_aging = decayComputer.getAgingCount();
        m_origins.assign(m_sets.size(), nullptr);
        m_emitters.clear();
    }
    std::shared_ptr<const SLineOrigin>& origin = m_origins[set];
    // Only sets that are asked for are worked out; the others stay null.
    if (origin == nullptr) {
        origin = std::make_shared<const SLineOrigin>(makeOrigin(m_sets[set], decayComputer));
    }
    return origin;
}

// Called with m_mutex held by originOf, as it changes m_emitters. One emitter's parents and
// opening text are worked out once per aging and then serve each set of decays that names it.
const CPhotonComputer::CLineOrigins::SEmitterOrigin& CPhotonComputer::CLineOrigins::emitterOrigin(
    const CIsotope& emitter, const CDecayComputer& decayComputer) const {
    const auto known = m_emitters.find(emitter);
    if (known != m_emitters.end()) {
        return known->second;
    }
    // An emitter without a solution gets an empty parent set, which is cached like the others.
    const CBatemanSolution* solution = decayComputer.getSolution(emitter);
    auto chainParents =
        solution != nullptr
            ? std::make_shared<const std::set<CIsotope>>(solution->getChainParents())
            : std::make_shared<const std::set<CIsotope>>();
    SEmitterOrigin origin{chainParents, OpeningOf(*chainParents)};
    return m_emitters.emplace(emitter, std::move(origin)).first->second;
}

SLineOrigin CPhotonComputer::CLineOrigins::makeOrigin(const Decays& decays,
                                                      const CDecayComputer& decayComputer) const {
    SLineOrigin origin;
    for (const auto& decay : decays) {
        origin.m_parents.insert(decay.first);
    }
    // The union of the emitters' input nuclides. Emitters of one line mostly descend from the
    // same input nuclides (fission products of the same actinides), so the union is usually one
    // emitter's own set, shared with its opening text, and is built only when no emitter's set
    // holds all the others.
    const SEmitterOrigin* widest = nullptr;
    // Stays null as long as one emitter's set covers those seen so far. Once it is made, it alone
    // holds the union and widest no longer counts.
    std::shared_ptr<std::set<CIsotope>> merged;
    for (const CIsotope& parent : origin.m_parents) {
        // The address of this entry may be kept in widest while later emitters are added, since
        // insertion into a std::map does not move its elements.
        const SEmitterOrigin& emitter = emitterOrigin(parent, decayComputer);
        const std::set<CIsotope>& next = *emitter.m_chainParents;
        const std::set<CIsotope>& sofar =
            merged != nullptr ? *merged : (widest != nullptr ? *widest->m_chainParents : next);
        // With parent sets {A}, {A, B} and {C}, the first becomes widest, the second replaces it
        // because it includes {A}, and the third fits neither way, so {A, B} is copied and C
        // added. The first emitter is compared with itself and so passes this test.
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
    // A merged set needs its own opening text; otherwise the widest emitter's text is copied and
    // its set shared without a copy.
    if (merged != nullptr) {
        text = OpeningOf(*merged);
        origin.m_chainParents = std::move(merged);
    } else {
        text = widest->m_opening;
        origin.m_chainParents = widest->m_chainParents;
    }
    // The decays follow the opening in set order, as in "[ A ] B -> C, B -> D".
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

// A line that belongs to no origins table shows an empty set.
const std::set<std::pair<CIsotope, CIsotope>>& CPhotonComputer::CGammaEntryPrivate::decays() const {
    static const CLineOrigins::Decays none;
    return m_origins != nullptr ? m_origins->decays(m_decaySet) : none;
}

// Dropping the origin makes the next getter fetch the new line's own; keeping it would show the
// previous line's parents. A null line leaves the entry showing nothing.
void CPhotonComputer::CGammaEntry::newPosition(const CGammaEntryPrivate* line) {
    m_entry = line;
    m_origin = nullptr;
}

// Fetched at the first request and then held until the entry moves, so stepping through lines
// without asking for parents costs no chain work. The held pointer also backs the references the
// getters below return.
const SLineOrigin* CPhotonComputer::CGammaEntry::origin() const {
    if (m_origin == nullptr && m_entry != nullptr && m_entry->m_origins != nullptr &&
        m_decayComputer != nullptr) {
        m_origin = m_entry->m_origins->originOf(m_entry->m_decaySet, *m_decayComputer);
    }
    return m_origin.get();
}

// This getter, like those for intensity, kinds and decays, needs a shown line; only the origin
// getters have an empty answer for an entry without one.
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
    return m_entry->decays();
}

const std::set<CIsotope>& CPhotonComputer::CGammaEntry::getParentIsotopes() const {
    const SLineOrigin* shown = origin();
    return shown != nullptr ? shown->m_parents : NoIsotopes();
}

const std::set<CIsotope>& CPhotonComputer::CGammaEntry::getChainParentIsotopes() const {
    const SLineOrigin* shown = origin();
    return shown != nullptr ? *shown->m_chainParents : NoIsotopes();
}

const std::string& CPhotonComputer::CGammaEntry::getParentDescription() const {
    static const std::string none;
    const SLineOrigin* shown = origin();
    return shown != nullptr ? shown->m_description : none;
}

// An empty range is allowed: the entry then shows no line from the start.
CPhotonComputer::CPhotonIterator::CPhotonIterator(Position begin, Position end,
                                                  const CDecayComputer* decayComputer)
    : m_position(begin), m_end(end), m_decayComputer(decayComputer) {
    m_entry.m_decayComputer = decayComputer;
    showCurrentLine();
}

// The engine pointer is tested first, so the positions of an iterator without an engine are never
// compared.
bool CPhotonComputer::CPhotonIterator::isValid() const {
    return m_decayComputer != nullptr && m_position != m_end;
}

// Positions are compared by the addresses of the list slots they stand at, which is defined
// also for iterators over the two different lists.
bool CPhotonComputer::CPhotonIterator::operator==(const CPhotonIterator& other) const {
    // All iterators that show no line are equal, whichever list they ran through. A loop can
    // therefore end by comparing with a default-made iterator, as endGammas returns.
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

// Runs after each change of position, so that the entry and the iterator agree; past the end the
// entry is emptied and *m_position is not read.
void CPhotonComputer::CPhotonIterator::showCurrentLine() {
    if (isValid()) {
        m_entry.newPosition(*m_position);
    } else {
        m_entry.newPosition(nullptr);
    }
}

}  // namespace ostrel

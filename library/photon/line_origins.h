// CPhotonComputer::CLineOrigins: the sets of decays the lines of a table share, and the origins
// of each set, worked out when a line view first asks for them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "photon/photon_computer.h"

namespace ostrel {

class CPhotonComputer::CLineOrigins {
  public:
    using Decays = std::set<std::pair<CIsotope, CIsotope>>;

    // The number of the decay from emitter to daughter, the same for every mode and photon
    // that names the pair.
    std::uint32_t decayOf(const CIsotope& emitter, const CIsotope& daughter);
    // The set of the decays of the given numbers (in any order, repeats allowed), each set
    // kept once.
    std::uint32_t setOf(std::vector<std::uint32_t>& decayNumbers);
    std::uint32_t setOf(std::uint32_t decayNumber);

    const Decays& decays(std::uint32_t set) const { return m_sets[set]; }

    // The origin of a set of decays from the engine's solutions as they are now. Safe to call
    // from several threads at once: the origins of one aging of one engine are worked out
    // once and shared.
    std::shared_ptr<const SLineOrigin> originOf(std::uint32_t set,
                                                const CDecayComputer& decayComputer) const;

  private:
    // What one emitter gives every set of decays: its input nuclides and the text
    // "[ chain parents ] " that opens their description.
    struct SEmitterOrigin {
        std::shared_ptr<const std::set<CIsotope>> m_chainParents;
        std::string m_opening;
    };

    const SEmitterOrigin& emitterOrigin(const CIsotope& emitter,
                                        const CDecayComputer& decayComputer) const;
    SLineOrigin makeOrigin(const Decays& decays, const CDecayComputer& decayComputer) const;

    std::map<std::pair<CIsotope, CIsotope>, std::uint32_t> m_decayNumbers;
    std::vector<std::pair<CIsotope, CIsotope>> m_decays;
    std::vector<std::uint32_t> m_singleSets;  // by decay number; kNoSet until made
    std::map<std::vector<std::uint32_t>, std::uint32_t> m_multipleSets;
    std::vector<Decays> m_sets;

    // The origins worked out so far, for one aging (m_aging) of one engine (m_engine).
    mutable std::mutex m_mutex;
    mutable const CDecayComputer* m_engine = nullptr;
    mutable std::uint64_t m_aging = 0;
    mutable std::vector<std::shared_ptr<const SLineOrigin>> m_origins;
    mutable std::map<CIsotope, SEmitterOrigin> m_emitters;
};

}  // namespace ostrel

// CIsotopeIndex: the places of isotopes in a list, found by open addressing on their numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "nuclide/isotope.h"

namespace ostrel {

// A hash table of isotope -> place that keeps its room when emptied, so that a plan built again
// for a similar input allocates nothing. A plan looks a nuclide up once per decay mode and
// fission product it reads (tens of thousands for a wide mixture): linear probing in a table a
// power of two long, with a multiplicative hash, costs no division per look-up.
class CIsotopeIndex {
  public:
    static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();

    // Forgets every isotope; the room stays.
    void clear() {
        for (SSlot& slot : m_slots) {
            slot.m_place = kAbsent;
        }
        m_size = 0;
    }

    std::size_t size() const { return m_size; }

    // The place of `isotope`, or kAbsent.
    std::uint32_t find(const CIsotope& isotope) const {
        if (m_slots.empty()) {
            return kAbsent;
        }
        for (std::size_t s = slotOf(isotope);; s = (s + 1) & mask()) {
            const SSlot& slot = m_slots[s];
            if (slot.m_place == kAbsent || slot.m_isotope == isotope) {
                return slot.m_place;
            }
        }
    }

    // The place of `isotope` and false, or, for an isotope not held yet, `place` (now its
    // place) and true.
    std::pair<std::uint32_t, bool> findOrAdd(const CIsotope& isotope, std::uint32_t place) {
        // At most half full, so that a probe ends within a few slots.
        if (2 * (m_size + 1) > m_slots.size()) {
            grow();
        }
        for (std::size_t s = slotOf(isotope);; s = (s + 1) & mask()) {
            SSlot& slot = m_slots[s];
            if (slot.m_place == kAbsent) {
                slot = {isotope, place};
                ++m_size;
                return {place, true};
            }
            if (slot.m_isotope == isotope) {
                return {slot.m_place, false};
            }
        }
    }

  private:
    struct SSlot {
        CIsotope m_isotope;
        std::uint32_t m_place = kAbsent;
    };

    static constexpr std::size_t kFirstRoom = 1024;

    std::size_t mask() const { return m_slots.size() - 1; }

    // Fibonacci hashing of the three numbers (D. E. Knuth, The Art of Computer Programming,
    // vol. 3, section 6.4): the top bits of their product with 2^64 / golden ratio.
    std::size_t slotOf(const CIsotope& isotope) const {
        const auto bits = [](int value) { return static_cast<std::uint64_t>(value) & 0xFFFFF; };
        const std::uint64_t key = bits(isotope.getAtomicNumber()) << 40 |
                                  bits(isotope.getMassNumber()) << 20 | bits(isotope.getState());
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }

    void grow() {
        std::vector<SSlot> old(m_slots.size() < kFirstRoom ? kFirstRoom : 2 * m_slots.size());
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t room = m_slots.size(); room > 1; room /= 2) {
            --m_shift;
        }
        m_size = 0;
        for (const SSlot& slot : old) {
            if (slot.m_place != kAbsent) {
                findOrAdd(slot.m_isotope, slot.m_place);
            }
        }
    }

    std::vector<SSlot> m_slots;  // a power of two long, or empty
    unsigned m_shift = 64;       // 64 - log2 of the room
    std::size_t m_size = 0;
};

}  // namespace ostrel

// Tests of CIsotopeIndex, the aging plan's table of nuclide places.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decay/isotope_index.h"

namespace {

using ostrel::CIsotope;
using ostrel::CIsotopeIndex;

// More nuclides than the table's first room holds at half load, so that it grows and rehashes.
std::vector<CIsotope> ManyNuclides() {
    std::vector<CIsotope> nuclides;
    for (int z = 1; z <= 110; ++z) {
        for (int a = z; a < z + 30; ++a) {
            // Each pair of z and a occurs once, giving 110 * 30 = 3300 distinct nuclides, so a
            // position in the vector can serve as the expected place. A third of them carry 1 as
            // third number, the rest 0.
            nuclides.emplace_back(z, a, a % 3 == 0 ? 1 : 0);
        }
    }
    return nuclides;
}

TEST(IsotopeIndex, FindsEveryNuclideAtItsPlaceAfterGrowing) {
    const std::vector<CIsotope> nuclides = ManyNuclides();
    CIsotopeIndex index;
    for (std::uint32_t i = 0; i < nuclides.size(); ++i) {
        // The pair holds the nuclide's place and whether it was added by this call.
        EXPECT_EQ(index.findOrAdd(nuclides[i], i), std::make_pair(i, true));
    }
    ASSERT_EQ(index.size(), nuclides.size());
    for (std::uint32_t i = 0; i < nuclides.size(); ++i) {
        EXPECT_EQ(index.find(nuclides[i]), i) << nuclides[i].toString();
        // A known nuclide keeps its first place: the offered 99999 is ignored and the flag is
        // false.
        EXPECT_EQ(index.findOrAdd(nuclides[i], 99999u), std::make_pair(i, false));
    }
    // Differs from the stored first nuclide (1, 1, 0) in the third number alone, so that number
    // must be part of the key.
    EXPECT_EQ(index.find(CIsotope(1, 1, 2)), CIsotopeIndex::kAbsent);
    EXPECT_EQ(index.find(CIsotope(111, 300, 0)), CIsotopeIndex::kAbsent);
}

TEST(IsotopeIndex, ClearedIndexHoldsNothingAndIsFilledAgain) {
    const std::vector<CIsotope> nuclides = ManyNuclides();
    CIsotopeIndex index;
    EXPECT_EQ(index.find(nuclides[0]), CIsotopeIndex::kAbsent);  // nothing yet, no room either
    for (std::uint32_t i = 0; i < nuclides.size(); ++i) {
        index.findOrAdd(nuclides[i], i);
    }
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    for (const CIsotope& nuclide : nuclides) {
        EXPECT_EQ(index.find(nuclide), CIsotopeIndex::kAbsent);
    }
    // This nuclide had place 5 before the clear; getting 0 with true shows that no old entry was
    // found.
    EXPECT_EQ(index.findOrAdd(nuclides[5], 0), std::make_pair(0u, true));
    EXPECT_EQ(index.find(nuclides[5]), 0u);
}

}  // namespace

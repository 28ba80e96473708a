// CGuideTable: a guide table over a cumulative list for constant-time inverse-distribution lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace ostrel {

// An index over a cumulative list c_0 <= c_1 <= ... <= c_n (running sums of n entries) that
// finds the entry holding a value x, i.e. the first i with c_i <= x < c_{i+1}, in expected
// constant time: the guide table ("indexed search") of H.-C. Chen and Y. Asau, "On generating
// random variates from an empirical distribution", AIIE Transactions 6 (1974) 163-166.
//
// The range [c_0, c_n) is cut into equal buckets, several per entry; each bucket stores the
// entry where a forward scan must start for any x that falls into it, and whether the bucket
// lies inside that one entry, as most buckets do, so that most lookups need no comparison.
// The start never lies beyond the answer (see build), so the scan returns exactly the index a
// linear search from the beginning returns, including for values that fall exactly on some c_i
// and for entries of zero width, which are never returned.
//
// find gives the linear search's results everywhere: 0 for an empty or one-entry list and for
// x < c_0, and the last position (one past the last entry) when x >= c_n or x is not a number.
// A list that is not non-decreasing gets no buckets and is searched linearly, with the same
// results. The table keeps its own copy of the list.
class CGuideTable {
  public:
    void build(const std::vector<double>& cumulative);

    int find(double x) const {
        if (x >= m_low && x < m_high) {
            const std::uint32_t bucket = m_buckets[bucketOf(x)];
            std::size_t i = bucket & kStartMask;
            if ((bucket & kSingleEntry) == 0) {
                while (m_cumulative[i + 1] <= x) {
                    ++i;
                }
            }
            return static_cast<int>(i);
        }
        return findLinearly(x);
    }

    // The first and the last entry of positive width (c_i < c_{i+1}), or -1 when there is none.
    int firstRising() const { return m_firstRising; }
    int lastRising() const { return m_lastRising; }

  private:
    // A bucket is its start entry, with the flag kSingleEntry when every x of the bucket lies in
    // that entry, so that the lookup needs no comparison at all.
    static constexpr std::uint32_t kSingleEntry = 0x80000000U;
    static constexpr std::uint32_t kStartMask = 0x7FFFFFFFU;
    static constexpr double kNoLow = std::numeric_limits<double>::infinity();
    static constexpr double kNoHigh = -std::numeric_limits<double>::infinity();

    // Monotone in x, which is what makes the buckets' start entries safe (see build). For
    // c_0 <= x < c_n the product stays below (number of buckets) + 1 and fits the cast.
    std::size_t bucketOf(double x) const {
        const auto bucket =
            static_cast<std::size_t>(static_cast<std::int64_t>((x - m_low) * m_scale));
        return bucket < m_lastBucket ? bucket : m_lastBucket;
    }
    int findLinearly(double x) const;

    std::vector<double> m_cumulative;
    std::vector<std::uint32_t> m_buckets;
    std::size_t m_lastBucket = 0;
    // [c_0, c_n) when the buckets are usable; an empty range (+inf, -inf) otherwise, which sends
    // every lookup to the linear search.
    double m_low = kNoLow;
    double m_high = kNoHigh;
    double m_scale = 0.0;  // buckets per unit of x
    int m_firstRising = -1;
    int m_lastRising = -1;
};

}  // namespace ostrel

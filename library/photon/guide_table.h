// CGuideTable: a guide table over a cumulative list for constant-time inverse-distribution lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// An index over a cumulative list c_0 <= c_1 <= ... <= c_n (running sums of n entries) that
// finds the entry holding a value x, i.e. the first i with c_i <= x < c_{i+1}, in expected
// constant time: the guide table ("indexed search") of H.-C. Chen and Y. Asau, "On generating
// random variates from an empirical distribution", AIIE Transactions 6 (1974) 163-166.
//
// The range [c_0, c_n) is cut into n equal buckets; each bucket stores the entry where a
// forward scan must start for any x that falls into it. The table is built so that the start
// never lies beyond the answer (see build), so the scan returns exactly the index a linear
// search from the beginning returns, including for values that fall exactly on c_i and for
// entries of zero width, which are never returned. Each lookup scans on average about one
// entry, whatever the shape of the distribution.
//
// find gives the linear search's results everywhere: 0 for an empty or one-entry list and for
// x < c_0, and the last position (c.size() - 1, one past the last entry) when x >= c_n or x is
// not a number. A list that is not non-decreasing gets no table, and find then searches it
// linearly, so the result is the same in every case.
class CGuideTable {
  public:
    // Builds the table for a cumulative list; find must be given the same, unchanged list.
    void build(const std::vector<double>& cumulative);

    int find(const std::vector<double>& cumulative, double x) const {
        if (m_usable && cumulative.size() == m_size && x >= m_low && x < m_high) {
            std::size_t i = m_start[bucketOf(x)];
            while (cumulative[i + 1] <= x) {
                ++i;
            }
            return static_cast<int>(i);
        }
        return findLinearly(cumulative, x);
    }

    // The first and the last entry of positive width (c_i < c_{i+1}), or -1 when there is none.
    int firstRising() const { return m_firstRising; }
    int lastRising() const { return m_lastRising; }

  private:
    // Monotone in x, which is what makes the table's start indices safe (see build).
    std::size_t bucketOf(double x) const {
        const auto bucket = static_cast<std::size_t>((x - m_low) * m_scale);
        return bucket < m_start.size() ? bucket : m_start.size() - 1;
    }
    static int findLinearly(const std::vector<double>& cumulative, double x);

    std::vector<std::uint32_t> m_start;
    std::size_t m_size = 0;  // entries of the list the table was built for
    double m_low = 0.0;      // c_0
    double m_high = 0.0;     // c_n
    double m_scale = 0.0;    // buckets per unit of x
    bool m_usable = false;
    int m_firstRising = -1;
    int m_lastRising = -1;
};

}  // namespace ostrel

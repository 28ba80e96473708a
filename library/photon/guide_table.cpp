// CGuideTable: Chen and Asau's guide table over a cumulative list, with the linear search it
// must agree with.
#include "photon/guide_table.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// The inverse-distribution search by a scan from the beginning: the first i with
// c_i <= x < c_{i+1}, found = true; 0 for an empty list, for a one-entry list and for x < c_0;
// otherwise the last position with found = false.
int search(const std::vector<double>& cumulative, double x, bool& found) {
    const std::size_t n = cumulative.size();
    found = false;
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        found = (x == cumulative[0]);
        return 0;
    }
    if (x < cumulative[0]) {
        return 0;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (cumulative[i] <= x && x < cumulative[i + 1]) {
            found = true;
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(n - 1);
}

bool IsNonDecreasing(const std::vector<double>& cumulative) {
    for (std::size_t i = 0; i + 1 < cumulative.size(); ++i) {
        if (!(cumulative[i + 1] >= cumulative[i])) {  // also false for NaN
            return false;
        }
    }
    return true;
}

}  // namespace

int CGuideTable::findLinearly(const std::vector<double>& cumulative, double x) {
    bool found = false;
    return search(cumulative, x, found);
}

void CGuideTable::build(const std::vector<double>& cumulative) {
    m_start.clear();
    m_size = cumulative.size();
    m_usable = false;
    m_firstRising = -1;
    m_lastRising = -1;
    if (cumulative.size() < 2) {
        return;
    }
    const std::size_t entries = cumulative.size() - 1;
    for (std::size_t i = 0; i < entries; ++i) {
        if (cumulative[i] < cumulative[i + 1]) {
            if (m_firstRising < 0) {
                m_firstRising = static_cast<int>(i);
            }
            m_lastRising = static_cast<int>(i);
        }
    }

    m_low = cumulative.front();
    m_high = cumulative.back();
    const double range = m_high - m_low;
    if (entries > std::numeric_limits<std::uint32_t>::max() || !IsNonDecreasing(cumulative) ||
        !std::isfinite(m_low) || !std::isfinite(range) || !(range > 0.0)) {
        return;
    }
    m_scale = static_cast<double>(entries) / range;
    if (!std::isfinite(m_scale)) {
        return;
    }

    // Bucket b starts at the last entry i whose lower bound c_i falls into an earlier bucket.
    // Every x of bucket b then has c_i < x (bucketOf is monotone: c_i >= x would put c_i into
    // bucket b or later), so the forward scan from i cannot pass the answer. Entry 0 is a safe
    // start for the first buckets, since c_0 <= x for every x the table serves.
    m_start.assign(entries, 0);
    std::size_t i = 0;
    for (std::size_t bucket = 0; bucket < entries; ++bucket) {
        while (i + 1 < entries && bucketOf(cumulative[i + 1]) < bucket) {
            ++i;
        }
        m_start[bucket] = static_cast<std::uint32_t>(i);
    }
    m_usable = true;
}

}  // namespace ostrel

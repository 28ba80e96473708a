// CGuideTable: Chen and Asau's guide table over a cumulative list, with the linear search it
// must agree with.
#include "photon/guide_table.h"

#include <algorithm>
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

// With b buckets per entry at most one lookup in b falls into a bucket that holds an entry
// boundary and has to compare. Sixteen (64 bytes per entry) sampled faster than 4, 8 or 32 on
// 5000 lines (bench/bench_sampling.cpp); beyond 2^22 buckets (16 MB) a list gets one per entry.
constexpr std::size_t kBucketsPerEntry = 16;
constexpr std::size_t kMaxBuckets = std::size_t{1} << 22;
constexpr std::size_t kMaxEntries = 0x7FFFFFFFU;  // start entries keep the top bit free

bool IsNonDecreasing(const std::vector<double>& cumulative) {
    for (std::size_t i = 0; i + 1 < cumulative.size(); ++i) {
        if (!(cumulative[i + 1] >= cumulative[i])) {  // also false for NaN
            return false;
        }
    }
    return true;
}

}  // namespace

int CGuideTable::findLinearly(double x) const {
    bool found = false;
    return search(m_cumulative, x, found);
}

void CGuideTable::build(const std::vector<double>& cumulative) {
    m_cumulative = cumulative;
    m_buckets.clear();
    m_lastBucket = 0;
    m_low = kNoLow;
    m_high = kNoHigh;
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

    const double low = cumulative.front();
    const double range = cumulative.back() - low;
    if (entries > kMaxEntries || !IsNonDecreasing(cumulative) || !std::isfinite(low) ||
        !std::isfinite(range) || !(range > 0.0)) {
        return;
    }
    const std::size_t buckets =
        std::max(entries, std::min(entries * kBucketsPerEntry, kMaxBuckets));
    m_scale = static_cast<double>(buckets) / range;
    if (!std::isfinite(m_scale)) {
        return;
    }
    m_low = low;  // bucketOf needs it below

    // Bucket b starts at the last entry i whose lower bound c_i falls into an earlier bucket.
    // Every x of bucket b then has c_i < x (bucketOf is monotone: c_i >= x would put c_i into
    // bucket b or later), so the forward scan from i cannot pass the answer. Entry 0 is a safe
    // start for the first buckets, since c_0 <= x for every x the table serves.
    m_buckets.resize(buckets);
    m_lastBucket = buckets - 1;
    // The bucket of the next entry's lower bound is worked out once per entry, not per bucket.
    std::size_t i = 0;
    std::size_t nextBucket = entries > 1 ? bucketOf(cumulative[1]) : 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        while (i + 1 < entries && nextBucket < bucket) {
            ++i;
            nextBucket = i + 1 < entries ? bucketOf(cumulative[i + 1]) : 0;
        }
        // When the next entry begins in a later bucket (or there is none), every x of this
        // bucket lies below its beginning, and so in entry i.
        const bool singleEntry = (i + 1 == entries) || nextBucket > bucket;
        m_buckets[bucket] = static_cast<std::uint32_t>(i) | (singleEntry ? kSingleEntry : 0U);
    }
    m_high = cumulative.back();
}

}  // namespace ostrel

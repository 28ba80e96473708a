// Tests of CGuideTable: its lookups agree with a linear scan of the cumulative list everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "photon/guide_table.h"

namespace ostrel {
namespace {

// The inverse-distribution search as a plain scan: the first i with c_i <= x < c_{i+1}; 0 for
// fewer than two entries and below c_0; the last position otherwise.
int LinearSearch(const std::vector<double>& c, double x) {
    if (c.size() < 2 || x < c[0]) {
        return 0;
    }
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] <= x && x < c[i + 1]) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(c.size() - 1);
}

std::vector<double> Cumulative(const std::vector<double>& values, double start = 0.0) {
    std::vector<double> sums{start};
    for (const double value : values) {
        sums.push_back(sums.back() + value);
    }
    return sums;
}

// The boundaries (all of them, or a sample for a long list), their neighbours, the ends,
// out-of-range and non-finite values, and random values in range.
std::vector<double> Probes(const std::vector<double>& c, std::mt19937_64& generator) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> probes{std::numeric_limits<double>::quiet_NaN(), inf, -inf, -1.0, 0.0};
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto addAround = [&probes, inf](double boundary) {
        probes.push_back(boundary);
        probes.push_back(std::nextafter(boundary, -inf));
        probes.push_back(std::nextafter(boundary, inf));
    };
    if (c.size() <= 200) {
        for (const double boundary : c) {
            addAround(boundary);
        }
    } else {  // a sample of the boundaries keeps long lists quick to check
        for (int k = 0; k < 300; ++k) {
            addAround(c[static_cast<std::size_t>(uniform(generator) * c.size())]);
        }
        addAround(c.back());
    }
    if (!c.empty()) {
        for (int k = 0; k < 200; ++k) {
            probes.push_back(c.front() + uniform(generator) * (c.back() - c.front()));
        }
    }
    return probes;
}

void ExpectAgreement(const std::vector<double>& c, std::mt19937_64& generator) {
    CGuideTable guide;
    guide.build(c);
    for (const double x : Probes(c, generator)) {
        ASSERT_EQ(guide.find(x), LinearSearch(c, x)) << "x " << x << ", list of " << c.size();
    }
}

TEST(GuideTableTest, SmallListsAndTheirEdges) {
    std::mt19937_64 generator(1);
    ExpectAgreement({}, generator);
    ExpectAgreement({0.0}, generator);
    ExpectAgreement({0.0, 0.0}, generator);
    ExpectAgreement({0.0, 0.0, 0.0, 0.0}, generator);
    ExpectAgreement(Cumulative({1.0, 3.0}), generator);
    ExpectAgreement(Cumulative({0.0, 1.0, 0.0, 0.0, 3.0, 0.0}), generator);
    ExpectAgreement(Cumulative({2.0, 5.0}, 7.5), generator);  // not starting at 0
}

TEST(GuideTableTest, BoundariesAndZeroEntries) {
    const std::vector<double> c = Cumulative({1.0, 0.0, 3.0, 0.0, 0.0, 4.0});  // total 8
    CGuideTable guide;
    guide.build(c);
    EXPECT_EQ(guide.find(0.0), 0);
    EXPECT_EQ(guide.find(1.0), 2);  // the zero entry 1 is skipped
    EXPECT_EQ(guide.find(3.999), 2);
    EXPECT_EQ(guide.find(4.0), 5);
    EXPECT_EQ(guide.find(8.0), 6);  // at the total: past the last entry
    EXPECT_EQ(guide.firstRising(), 0);
    EXPECT_EQ(guide.lastRising(), 5);
}

TEST(GuideTableTest, RisingEntries) {
    CGuideTable guide;
    guide.build(Cumulative({0.0, 0.0, 2.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(guide.firstRising(), 2);
    EXPECT_EQ(guide.lastRising(), 4);
    guide.build(Cumulative({0.0, 0.0}));
    EXPECT_EQ(guide.firstRising(), -1);
    EXPECT_EQ(guide.lastRising(), -1);
}

TEST(GuideTableTest, RandomListsOfEveryShape) {
    std::mt19937_64 generator(20240607);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        const int entries = 1 + static_cast<int>(uniform(generator) * (trial < 250 ? 60 : 3000));
        const double zeroShare = uniform(generator) * 0.6;
        const double decades = uniform(generator) * 14.0;  // spread of the intensities
        std::vector<double> values;
        for (int i = 0; i < entries; ++i) {
            values.push_back(uniform(generator) < zeroShare
                                 ? 0.0
                                 : std::pow(10.0, decades * (uniform(generator) - 0.5)));
        }
        if (trial % 7 == 0) {
            values[static_cast<std::size_t>(entries / 2)] = 1e6;  // one dominant entry
        }
        ExpectAgreement(Cumulative(values), generator);
    }
}

// Integer intensities summing to a power of two make u * total exactly a boundary.
TEST(GuideTableTest, DyadicBoundariesHitExactly) {
    const std::vector<double> c = Cumulative({3.0, 0.0, 5.0, 1.0, 0.0, 7.0});  // total 16
    CGuideTable guide;
    guide.build(c);
    for (int k = 0; k < 16; ++k) {
        const double x = (k / 16.0) * 16.0;
        EXPECT_EQ(guide.find(x), LinearSearch(c, x)) << "x " << x;
    }
}

// A list that goes down somewhere (negative intensities) is searched linearly, with the same
// answers as the scan.
TEST(GuideTableTest, NonMonotoneListsFallBackToTheScan) {
    std::mt19937_64 generator(7);
    ExpectAgreement(Cumulative({1.0, -0.5, 2.0, 0.0, 3.0}), generator);
    ExpectAgreement(Cumulative({-1.0, -1.0}), generator);
    ExpectAgreement({0.0, std::numeric_limits<double>::quiet_NaN(), 1.0}, generator);
    ExpectAgreement(Cumulative({1.0, std::numeric_limits<double>::infinity()}), generator);
    ExpectAgreement(Cumulative({1e-320, 1e-320}), generator);  // subnormal range
}

// Past 2^22 buckets a list gets fewer buckets per entry; lookups stay exact. On a
// non-decreasing list the scan's answer in range is the last i with c_i <= x.
TEST(GuideTableTest, LongListsStayExact) {
    std::mt19937_64 generator(3);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> values(400000);
    for (double& value : values) {
        value = uniform(generator) < 0.1 ? 0.0 : uniform(generator);
    }
    const std::vector<double> c = Cumulative(values);
    CGuideTable guide;
    guide.build(c);
    auto lastAtOrBelow = [&c](double x) {
        return static_cast<int>(std::upper_bound(c.begin(), c.end(), x) - c.begin()) - 1;
    };
    for (int k = 0; k < 20000; ++k) {
        const double x = uniform(generator) * c.back();
        ASSERT_EQ(guide.find(x), lastAtOrBelow(x)) << x;
        const double boundary = c[static_cast<std::size_t>(uniform(generator) * values.size())];
        ASSERT_EQ(guide.find(boundary), lastAtOrBelow(boundary)) << boundary;
    }
}

TEST(GuideTableTest, KeepsItsOwnCopyOfTheList) {
    const std::vector<double> original = Cumulative({1.0, 2.0, 3.0});
    std::vector<double> c = original;
    CGuideTable guide;
    guide.build(c);
    c = Cumulative({4.0, 2.0, 1.0, 1.0});
    for (const double x : {0.5, 3.0, 5.5, 6.0, 9.9}) {
        EXPECT_EQ(guide.find(x), LinearSearch(original, x));
    }
}

}  // namespace
}  // namespace ostrel

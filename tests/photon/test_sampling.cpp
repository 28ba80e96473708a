// Tests of photon sampling: the deviates' roles, the four-vector, and exact agreement of the
// fast sampler with a scan of the cumulative lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::Deviates;
using testing_support::NextDeviate;
using testing_support::NextFloatDeviate;
using testing_support::PhotonSourceTest;
using testing_support::ScriptDeviates;

// The inverse-distribution search by a scan from the beginning of a cumulative list.
int ScanSearch(const std::vector<double>& c, double x) {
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

// A deviate u near boundary / total with u * total == boundary, when one lies within a few
// units in the last place; otherwise the nearest try.
double ExactDeviate(double boundary, double total) {
    const double guess = boundary / total;
    double up = guess;
    double down = guess;
    for (int step = 0; step < 16; ++step) {
        if (up * total == boundary) {
            return up;
        }
        if (down * total == boundary) {
            return down;
        }
        up = std::nextafter(up, 2.0);
        down = std::nextafter(down, -1.0);
    }
    return guess;
}

class SamplingTest : public PhotonSourceTest {
  protected:
    // Lines of the given fractions (intensities in the same ratios) at 100, 200, ... keV, and
    // optionally a bremsstrahlung spectrum on the given bins.
    void build(const std::vector<double>& fractions, bool brem = false,
               const std::vector<double>& bremEdges = {}) {
        CIsotopeData& parent = addNuclide("Sr-90", 9.1e8);
        std::vector<std::pair<double, double>> photonList;
        for (std::size_t i = 0; i < fractions.size(); ++i) {
            photonList.emplace_back(100.0 * static_cast<double>(i + 1), fractions[i]);
        }
        CDecayMode& mode = addMode(parent, "Y-90", 1.0, photonList);
        if (brem) {
            CDatabaseBuilder::setBrem(mode, {0.0, 100.0, 200.0, 300.0, 400.0, 500.0},
                                      {5.0, 4.0, 3.0, 2.0, 1.0});
            photons().setBinning(CPhotonComputer::BREM, bremEdges);
        }
        age({{"Sr-90", 1.0}});
        photons().computeGammas(1);
    }

    // The line list as the scan sees it: running sums in list order and the energies.
    struct LineTable {
        std::vector<double> cumulative{0.0};
        std::vector<double> energies;
    };

    LineTable lineTable() const {
        LineTable table;
        for (const auto& [energy, intensity] : lines()) {
            table.cumulative.push_back(table.cumulative.back() + intensity);
            table.energies.push_back(energy);
        }
        return table;
    }

    // The energy the scan of the cumulative lists gives for the deviates, consuming them.
    double referencePhoton(const LineTable& table, std::deque<double>& deviates) const {
        auto next = [&deviates]() {
            const double value = deviates.front();
            deviates.pop_front();
            return value;
        };
        const double lineTotal = table.cumulative.back();
        const CPhotonComputer::CBinnedData& brem = m_photons->getBrem();
        const double r = next() * (lineTotal + brem.m_total);
        if (r < lineTotal || !m_photons->sampleBrem()) {
            const int line = ScanSearch(table.cumulative, next() * lineTotal);
            return table.energies.at(static_cast<std::size_t>(line));
        }
        const auto bin =
            static_cast<std::size_t>(ScanSearch(brem.m_cumulative, next() * brem.m_total));
        const double low = brem.m_edges.at(bin - 1);
        return low + next() * (brem.m_edges.at(bin) - low);
    }

    // Photon after photon, while three deviates are left for the next one.
    void expectSameAsScan(const std::vector<double>& deviates) {
        const LineTable table = lineTable();
        std::deque<double> reference(deviates.begin(), deviates.end());
        ScriptDeviates(deviates);
        while (reference.size() >= 3) {
            const double expected = referencePhoton(table, reference);
            ASSERT_EQ(photons().getPhoton(NextDeviate), expected);
            ASSERT_EQ(Deviates().size(), reference.size()) << "deviates consumed differ";
        }
    }
};

// The table is sorted only into a new order and its guides rebuilt with it: asked for the same
// order again, or sorted away and back, it samples as the scan of the list in its order does.
TEST_F(SamplingTest, SortingAgainOrAwayAndBackSamplesAsTheScan) {
    build({1.0, 3.0, 2.0, 0.5});
    const std::vector<double> deviates = {0.1, 0.05, 0.7, 0.4, 0.3, 0.95, 0.2, 0.6, 0.99};
    for (const int order : {1, 0, 0, 1, 1, 0}) {
        photons().computeGammas(order);
        expectSameAsScan(deviates);
    }
}

TEST_F(SamplingTest, SecondDeviatePicksTheLine) {
    build({1.0, 3.0});
    photons().computeGammas(0);  // cumulative 0, k, 4k
    ScriptDeviates({0.9, 0.1});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 100.0);
    ScriptDeviates({0.9, 0.5});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 200.0);
    EXPECT_TRUE(Deviates().empty());
}

TEST_F(SamplingTest, DeviateOnABoundaryTakesTheNextLineAndSkipsEmptyOnes) {
    build({1.0, 0.0, 1.0, 0.0});  // 100 keV (k), 200 (0), 300 (k), 400 (0): total exactly 2k
    photons().computeGammas(0);
    const double first = lines()[0].second;
    ASSERT_EQ(photons().getLineIntensity(), 2.0 * first);
    const double u = 0.5;  // u * total is exactly the end of the first line's share
    ScriptDeviates({0.0, u});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 300.0);
    ScriptDeviates({0.0, std::nextafter(u, 0.0)});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 100.0);
    ScriptDeviates({0.0, 0.0});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 100.0);
    ScriptDeviates({0.0, std::nextafter(1.0, 0.0)});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 300.0);
}

// Bremsstrahlung bins 0-100-200-300 keV, with lines of 100 and 200 keV.
class BremSamplingTest : public SamplingTest {
  protected:
    void SetUp() override { build({1.0, 1.0}, true, {0.0, 100.0, 200.0, 300.0}); }
};

TEST_F(BremSamplingTest, FirstDeviateChoosesLinesOrBremsstrahlung) {
    const double lineTotal = photons().getLineIntensity();
    const double brem = photons().getBrem().m_total;
    ASSERT_GT(brem, 0.0);
    const double lineShare = lineTotal / (lineTotal + brem);
    ScriptDeviates({lineShare * 0.999, 0.0});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 100.0);
    ScriptDeviates({std::min(lineShare * 1.001, 0.999999), 0.0, 0.5});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 50.0);  // bin 1, middle
    EXPECT_TRUE(Deviates().empty());
}

TEST_F(BremSamplingTest, BinsInProportionToContentUniformInside) {
    const auto& brem = photons().getBrem();
    ASSERT_EQ(brem.m_cumulative.size(), 5u);
    ASSERT_GT(brem.m_values[2], 0.0);
    // A second deviate inside bin 2's share, then a third placing it in the bin.
    const double inBin2 = (brem.m_cumulative[2] + brem.m_values[2] / 2.0) / brem.m_total;
    ScriptDeviates({0.999999, inBin2, 0.25});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 125.0);
    ScriptDeviates({0.999999, inBin2, 0.0});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 100.0);
}

TEST_F(BremSamplingTest, SwitchedOffEveryPhotonIsALineButTheBranchDeviateIsDrawn) {
    photons().sampleBrem(false);
    ScriptDeviates({0.999999, 0.9});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 200.0);
    EXPECT_TRUE(Deviates().empty());
}

TEST_F(BremSamplingTest, FourVectorAlongTheAxis) {
    double v[4] = {};
    ScriptDeviates({0.0, 0.1, 0.0, 0.3});
    photons().getFourVector(v, NextDeviate);
    EXPECT_EQ(v[0], 100.0);
    EXPECT_EQ(v[3], 100.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_TRUE(Deviates().empty());
}

TEST_F(BremSamplingTest, FourVectorInThePlane) {
    double v[4] = {};
    ScriptDeviates({0.0, 0.9, 0.5, 0.125});
    photons().getFourVector(v, NextDeviate);
    EXPECT_EQ(v[0], 200.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_NEAR(v[1] * v[1] + v[2] * v[2], 200.0 * 200.0, 1e-9);
    EXPECT_NEAR(v[1], v[2], 1e-12);  // phi = pi / 4
    EXPECT_GT(v[1], 0.0);
}

// A line photon, then a bremsstrahlung photon, from deviates that floats hold exactly.
TEST_F(BremSamplingTest, FloatGeneratorGivesTheSameAsDouble) {
    std::vector<double> deviates{0.0, 0.5, 0.75, 0.625, 0.999999, 0.5, 0.25, 0.125, 0.3};
    for (double& value : deviates) {
        value = static_cast<float>(value);
    }
    for (int round = 0; round < 2; ++round) {
        double fromDouble[4] = {};
        double fromFloat[4] = {};
        ScriptDeviates(deviates);
        photons().getFourVector(fromDouble, NextDeviate);
        photons().getFourVector(fromDouble, NextDeviate);
        ScriptDeviates(deviates);
        photons().getFourVector(fromFloat, NextFloatDeviate);
        photons().getFourVector(fromFloat, NextFloatDeviate);
        EXPECT_TRUE(Deviates().empty());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(fromFloat[k], fromDouble[k]) << k;
        }
        ScriptDeviates(deviates);
        const double energy = photons().getPhoton(NextFloatDeviate);
        ScriptDeviates(deviates);
        EXPECT_EQ(energy, photons().getPhoton(NextDeviate));
    }
}

// The deviates of a generator passed by reference: the top 53 bits of each 64-bit draw, one
// draw a deviate, so a generator gives the photons a function of those deviates gives.
TEST_F(BremSamplingTest, GeneratorGivesThePhotonsOfItsDeviates) {
    constexpr int kPhotons = 2000;
    std::mt19937_64 generator(20261222);
    std::mt19937_64 copy(20261222);
    std::vector<double> deviates(4 * kPhotons);
    for (double& value : deviates) {
        value = static_cast<double>(copy() >> 11) * 0x1.0p-53;
    }
    ScriptDeviates(deviates);
    for (int i = 0; i < kPhotons; ++i) {
        double fromGenerator[4] = {};
        double fromDeviates[4] = {};
        if (i % 2 == 0) {
            fromGenerator[0] = photons().getPhoton(generator);
            fromDeviates[0] = photons().getPhoton(NextDeviate);
        } else {
            photons().getFourVector(fromGenerator, generator);
            photons().getFourVector(fromDeviates, NextDeviate);
        }
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(fromGenerator[k], fromDeviates[k]) << "photon " << i << ", entry " << k;
        }
    }
    std::mt19937_64 advanced(20261222);
    advanced.discard(deviates.size() - Deviates().size());
    EXPECT_EQ(generator, advanced);
}

// A generator of the caller's own, 32 bits a draw and two draws a deviate: its photons are the
// lines and bins of the source, in their shares.
class CXorshift32 {
  public:
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 1; }
    static constexpr result_type max() { return 0xffffffffu; }
    result_type operator()() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

  private:
    std::uint32_t m_state = 2463534242u;  // G. Marsaglia, J. Stat. Softw. 8 (2003) 14
};

TEST_F(BremSamplingTest, OwnGeneratorDrawsLinesAndBinsInTheirShares) {
    constexpr int kPhotons = 40000;
    const double lineShare =
        photons().getLineIntensity() / (photons().getLineIntensity() + photons().getBrem().m_total);
    CXorshift32 generator;
    int lineCount = 0;
    for (int i = 0; i < kPhotons; ++i) {
        const double energy = photons().getPhoton(generator);
        if (energy == 100.0 || energy == 200.0) {
            ++lineCount;
        } else {
            ASSERT_GE(energy, 0.0) << i;
            ASSERT_LT(energy, 300.0) << i;
        }
    }
    const double sigma = std::sqrt(lineShare * (1.0 - lineShare) / kPhotons);
    EXPECT_NEAR(static_cast<double>(lineCount) / kPhotons, lineShare, 5.0 * sigma);
}

TEST_F(SamplingTest, AgreesWithTheScanOnRandomSources) {
    std::mt19937_64 generator(4711);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> fractions;
    for (int i = 0; i < 700; ++i) {
        const double draw = uniform(generator);
        fractions.push_back(draw < 0.2 ? 0.0 : std::pow(10.0, 8.0 * (draw - 0.6)));
    }
    std::vector<double> bremEdges;
    for (int k = 0; k <= 40; ++k) {
        bremEdges.push_back(12.5 * k);
    }
    build(fractions, true, bremEdges);
    ASSERT_GT(photons().getBrem().m_total, 0.0);

    std::vector<double> deviates;
    for (int k = 0; k < 30000; ++k) {
        deviates.push_back(uniform(generator));
    }
    expectSameAsScan(deviates);

    // Deviates that put u * L exactly on every boundary of the line list, where it exists.
    std::vector<double> cumulative{0.0};
    for (const auto& line : lines()) {
        cumulative.push_back(cumulative.back() + line.second);
    }
    const double total = cumulative.back();
    int exact = 0;
    std::vector<double> boundaryDeviates;
    for (const double boundary : cumulative) {
        const double u = ExactDeviate(boundary, total);
        if (u < 1.0) {
            exact += (u * total == boundary) ? 1 : 0;
            boundaryDeviates.insert(boundaryDeviates.end(), {0.0, u});
        }
    }
    EXPECT_GT(exact, static_cast<int>(cumulative.size()) / 2);
    photons().sampleBrem(false);
    expectSameAsScan(boundaryDeviates);
}

TEST_F(SamplingTest, AgreesWithTheScanInEnergyOrderToo) {
    std::mt19937_64 generator(99);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> fractions;
    for (int i = 0; i < 300; ++i) {
        fractions.push_back(i % 5 == 0 ? 0.0 : uniform(generator));
    }
    build(fractions);
    photons().computeGammas(0);
    std::vector<double> deviates;
    for (int k = 0; k < 4000; ++k) {
        deviates.push_back(uniform(generator));
    }
    expectSameAsScan(deviates);
}

// Against the generator's contract a deviate of 1 would select past the end of the list; the
// sampler returns the last line that has intensity instead.
TEST_F(SamplingTest, DeviateOfOneGivesTheLastEmittingLine) {
    build({1.0, 2.0, 0.0});
    photons().computeGammas(0);
    ScriptDeviates({0.0, 1.0});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 200.0);
    ScriptDeviates({1.0, 1.0});  // also the branch deviate: without bremsstrahlung, a line
    EXPECT_EQ(photons().getPhoton(NextDeviate), 200.0);
}

TEST_F(SamplingTest, NothingToEmitGivesNaN) {
    photons().computeGammas(0);  // no lines at all
    ScriptDeviates({0.5, 0.5});
    EXPECT_TRUE(std::isnan(photons().getPhoton(NextDeviate)));
    EXPECT_TRUE(Deviates().empty());
}

TEST_F(SamplingTest, LinesWithoutIntensityGiveNaN) {
    build({0.0, 0.0});
    ScriptDeviates({0.5, 0.5});
    EXPECT_TRUE(std::isnan(photons().getPhoton(NextDeviate)));
}

TEST_F(SamplingTest, BremsstrahlungOnlySource) {
    build({}, true, {0.0, 100.0, 200.0, 300.0});
    ASSERT_EQ(photons().getNGammas(), 0);
    ScriptDeviates({0.0, 0.0, 0.5});
    EXPECT_EQ(photons().getPhoton(NextDeviate), 50.0);
    ScriptDeviates({0.3, 1.0, 0.5});  // a second deviate of 1: the last bin with content
    const double energy = photons().getPhoton(NextDeviate);
    const auto& brem = photons().getBrem();
    std::size_t last = brem.m_values.size() - 1;
    while (brem.m_values[last] <= 0.0) {
        --last;
    }
    EXPECT_EQ(energy, (brem.m_edges[last - 1] + brem.m_edges[last]) / 2.0);
    photons().sampleBrem(false);  // now the line branch, which has nothing
    ScriptDeviates({0.3, 0.3});
    EXPECT_TRUE(std::isnan(photons().getPhoton(NextDeviate)));
}

}  // namespace
}  // namespace ostrel

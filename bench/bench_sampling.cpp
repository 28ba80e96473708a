// Photon sampling speed on a source of 5000 lines: the photon computer against a linear
// inverse-distribution search, std::discrete_distribution and a Walker/Vose alias table.
//
// Build with -DOSTREL_BUILD_BENCH=ON, target bench_sampling; run build/bench/bench_sampling.
// items_per_second is photons per second. Each sampler runs on four sources: intensities spread
// log-uniformly over six decades ("decades", like real line lists) or uniformly ("flat"), with
// the lines in descending intensity (as the facade prepares a source for sampling) or in
// ascending energy (as the program flow leaves them). The order matters only to the linear
// search, which is short when the strong lines come first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "decay/decay_computer.h"
#include "nuclide/database_builder.h"
#include "nuclide/isotope_database.h"
#include "photon/photon_computer.h"

namespace {

using ostrel::CDatabaseBuilder;
using ostrel::CDecayComputer;
using ostrel::CIsotope;
using ostrel::CIsotopeData;
using ostrel::CIsotopeDatabase;
using ostrel::CPhoton;
using ostrel::CPhotonComputer;

constexpr int kLines = 5000;

// SplitMix64 (G. Steele, D. Lea and C. Flood, "Fast splittable pseudorandom number
// generators", OOPSLA 2014): one 64-bit state, a few operations per number.
std::uint64_t g_state = 0x9E3779B97F4A7C15ULL;

std::uint64_t SplitMix64() {
    std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uniform on [0, 1): the top 53 bits as a fraction.
double NextUniform() {
    return static_cast<double>(SplitMix64() >> 11) * 0x1.0p-53;
}

// Every sampler reaches the generator through a pointer the compiler cannot see through, as
// getPhoton does, so that no sampler gains from an inlined generator.
double (*volatile g_uniform)() = NextUniform;
std::uint64_t (*volatile g_bits)() = SplitMix64;

// The same generator for the standard library's distributions.
struct SplitMixEngine {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    explicit SplitMixEngine(std::uint64_t (*bits)()) : m_bits(bits) {}
    result_type operator()() { return m_bits(); }
    std::uint64_t (*m_bits)();
};

enum class Spread { kDecades, kFlat };
enum class Order { kIntensity = 1, kEnergy = 0 };

// One nuclide with 5000 lines, a tenth of them of intensity 0.
class Source {
  public:
    Source(Spread spread, Order order) {
        setenv("OSTREL_LEGACYDATA", OSTREL_SOURCE_DIR "/bench/no-such-directory", 1);
        const CIsotope parent(90, 232);
        const CIsotope daughter(88, 228);
        CIsotopeData& data = *m_database.accessIsotopeData(parent);
        CDatabaseBuilder::setIsotope(data, parent);
        CDatabaseBuilder::setHalflife(data, 4.4e17);
        CDatabaseBuilder::setAtomicMass(data, 232.0);
        CDatabaseBuilder::setIsotope(*m_database.accessIsotopeData(daughter), daughter);
        auto& mode = CDatabaseBuilder::addDecayMode(data, daughter, 1.0);
        std::mt19937_64 generator(12345);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (int i = 0; i < kLines; ++i) {
            const bool empty = uniform(generator) < 0.1;
            const double draw = uniform(generator);
            const double fraction =
                empty ? 0.0 : (spread == Spread::kDecades ? std::pow(10.0, -6.0 * draw) : draw);
            CDatabaseBuilder::addPhoton(mode, CPhoton(10.0 + 0.5 * i, fraction, 0.0));
        }

        m_decay = std::make_unique<CDecayComputer>();
        m_decay->initialize(&m_database);
        m_decay->addInputItem(parent, 1.0);
        m_decay->ageMixture(0.0);
        m_photons = std::make_unique<CPhotonComputer>(*m_decay);
        m_photons->computeGammas(static_cast<int>(order));

        m_cumulative.push_back(0.0);
        for (auto line = m_photons->beginGammas(); line != m_photons->endGammas(); ++line) {
            m_energies.push_back(line->getEnergy());
            m_intensities.push_back(line->getIntensity());
            m_cumulative.push_back(m_cumulative.back() + line->getIntensity());
        }
    }

    const CPhotonComputer& photons() const { return *m_photons; }
    const std::vector<double>& energies() const { return m_energies; }
    const std::vector<double>& intensities() const { return m_intensities; }
    const std::vector<double>& cumulative() const { return m_cumulative; }

  private:
    CIsotopeDatabase m_database;
    std::unique_ptr<CDecayComputer> m_decay;
    std::unique_ptr<CPhotonComputer> m_photons;
    std::vector<double> m_energies;
    std::vector<double> m_intensities;
    std::vector<double> m_cumulative;
};

const Source& TheSource(Spread spread, Order order) {
    static const Source decadesByIntensity(Spread::kDecades, Order::kIntensity);
    static const Source decadesByEnergy(Spread::kDecades, Order::kEnergy);
    static const Source flatByIntensity(Spread::kFlat, Order::kIntensity);
    static const Source flatByEnergy(Spread::kFlat, Order::kEnergy);
    if (spread == Spread::kDecades) {
        return order == Order::kIntensity ? decadesByIntensity : decadesByEnergy;
    }
    return order == Order::kIntensity ? flatByIntensity : flatByEnergy;
}

// The sampling of the photon computer with the cumulative list scanned from its beginning:
// a branch deviate, then the first i with c_i <= u L < c_{i+1}.
double LinearSearchPhoton(const Source& source, double (*random)()) {
    const std::vector<double>& c = source.cumulative();
    const double total = c.back();
    const double r = random() * total;
    benchmark::DoNotOptimize(r);  // the branch deviate; no bremsstrahlung here
    const double x = random() * total;
    std::size_t i = 0;
    while (i + 2 < c.size() && !(c[i] <= x && x < c[i + 1])) {
        ++i;
    }
    return source.energies()[i];
}

// Walker's alias method (A. J. Walker, ACM TOMS 3 (1977) 253) with the stable construction
// of M. D. Vose, IEEE Trans. Software Eng. 17 (1991) 972: one deviate picks a column, a second
// decides between the column's own entry and its alias.
class AliasTable {
  public:
    explicit AliasTable(const std::vector<double>& weights)
        : m_probability(weights.size()), m_alias(weights.size()) {
        const std::size_t n = weights.size();
        double total = 0.0;
        for (const double weight : weights) {
            total += weight;
        }
        std::vector<double> scaled(n);
        std::vector<std::size_t> small;
        std::vector<std::size_t> large;
        for (std::size_t i = 0; i < n; ++i) {
            scaled[i] = weights[i] * static_cast<double>(n) / total;
            (scaled[i] < 1.0 ? small : large).push_back(i);
        }
        while (!small.empty() && !large.empty()) {
            const std::size_t less = small.back();
            small.pop_back();
            const std::size_t more = large.back();
            m_probability[less] = scaled[less];
            m_alias[less] = static_cast<std::uint32_t>(more);
            scaled[more] = (scaled[more] + scaled[less]) - 1.0;
            if (scaled[more] < 1.0) {
                large.pop_back();
                small.push_back(more);
            }
        }
        for (const std::size_t i : large) {
            m_probability[i] = 1.0;
            m_alias[i] = static_cast<std::uint32_t>(i);
        }
        for (const std::size_t i : small) {  // left over by rounding
            m_probability[i] = 1.0;
            m_alias[i] = static_cast<std::uint32_t>(i);
        }
    }

    std::size_t sample(double (*random)()) const {
        const auto column = static_cast<std::size_t>(random() * static_cast<double>(size()));
        return random() < m_probability[column] ? column : m_alias[column];
    }

    std::size_t size() const { return m_probability.size(); }

  private:
    std::vector<double> m_probability;
    std::vector<std::uint32_t> m_alias;
};

// Argument 0 picks the spread (0 decades, 1 flat), argument 1 the order (0 by intensity, 1 by
// energy).
const Source& SourceOf(const benchmark::State& state) {
    return TheSource(state.range(0) == 0 ? Spread::kDecades : Spread::kFlat,
                     state.range(1) == 0 ? Order::kIntensity : Order::kEnergy);
}

void OnEverySource(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"flat", "by_energy"});
}

// The photon computer must give the linear search's energies for the same deviates.
// Checked once per source.
bool SameAsLinearSearch(const Source& source) {
    const std::uint64_t start = g_state;
    std::vector<double> fast;
    for (int k = 0; k < 200000; ++k) {
        fast.push_back(source.photons().getPhoton(NextUniform));
    }
    g_state = start;
    for (const double energy : fast) {
        if (LinearSearchPhoton(source, NextUniform) != energy) {
            return false;
        }
    }
    return true;
}

// The floor every sampler here stands on: two deviates through the generator pointer.
void BM_TwoDeviates(benchmark::State& state) {
    double (*const random)() = g_uniform;
    for (auto _ : state) {
        const double first = random();
        benchmark::DoNotOptimize(first + random());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoDeviates);

void BM_GetPhoton(benchmark::State& state) {
    const Source& source = SourceOf(state);
    static const bool exact[2][2] = {
        {SameAsLinearSearch(TheSource(Spread::kDecades, Order::kIntensity)),
         SameAsLinearSearch(TheSource(Spread::kDecades, Order::kEnergy))},
        {SameAsLinearSearch(TheSource(Spread::kFlat, Order::kIntensity)),
         SameAsLinearSearch(TheSource(Spread::kFlat, Order::kEnergy))}};
    if (!exact[state.range(0)][state.range(1)]) {
        state.SkipWithError("getPhoton differs from the linear search");
        return;
    }
    const CPhotonComputer& photons = source.photons();
    double (*const random)() = g_uniform;
    for (auto _ : state) {
        benchmark::DoNotOptimize(photons.getPhoton(random));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPhoton)->Apply(OnEverySource);

void BM_GetFourVector(benchmark::State& state) {
    const CPhotonComputer& photons = SourceOf(state).photons();
    double vector[4];
    double (*const random)() = g_uniform;
    for (auto _ : state) {
        photons.getFourVector(vector, random);
        benchmark::DoNotOptimize(vector);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFourVector)->Apply(OnEverySource);

void BM_LinearSearch(benchmark::State& state) {
    const Source& source = SourceOf(state);
    double (*const random)() = g_uniform;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearSearchPhoton(source, random));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinearSearch)->Apply(OnEverySource);

void BM_DiscreteDistribution(benchmark::State& state) {
    const Source& source = SourceOf(state);
    std::discrete_distribution<int> distribution(source.intensities().begin(),
                                                 source.intensities().end());
    SplitMixEngine engine(g_bits);
    const std::vector<double>& energies = source.energies();
    for (auto _ : state) {
        benchmark::DoNotOptimize(energies[static_cast<std::size_t>(distribution(engine))]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscreteDistribution)->Apply(OnEverySource);

void BM_AliasTable(benchmark::State& state) {
    const Source& source = SourceOf(state);
    const AliasTable table(source.intensities());
    const std::vector<double>& energies = source.energies();
    double (*const random)() = g_uniform;
    for (auto _ : state) {
        benchmark::DoNotOptimize(energies[table.sample(random)]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AliasTable)->Apply(OnEverySource);

}  // namespace

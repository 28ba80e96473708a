// Benchmark of aging one inventory at one age and at many: the first aging of a mixture, a
// further aging of the same mixture, and a series of 100 ages. FirstAgeNewComputer times the
// first aging with everything a new computer makes (its filling included), FirstAgeOfAProcess
// the first aging of a process, its database made anew and the records it needs read.
//
// The inventory is the list of nuclide names in the file named by OSTREL_BENCH_INVENTORY (one
// name a line, as radioactivedecay writes them: U-238, Pa-234m); names the bundled data directory
// (OSTREL_SOURCE_DIR/data) lacks are left out, and each kept nuclide gets an equal share. Without
// the variable the inventory is every nuclide of the bundled library. bench/aging_vs_peer.py runs
// this benchmark and radioactivedecay on the same inventory and reports the ratios. Run alone:
//   cmake -S . -B build -DOSTREL_BUILD_BENCH=ON && cmake --build build --target bench_aging_series
//   OSTREL_BENCH_INVENTORY=names.txt ./build/bench/bench_aging_series
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "legacy/database_id.h"
#include "legacy/database_manager.h"
#include "legacy/legacy_convert.h"

namespace {

using ostrel::CDecayComputer;
using ostrel::CIsotope;

constexpr double kFirstAgeYears = 10.0;
constexpr int kSeriesAges = 100;

std::string BundledDirectory() {
    return std::string(OSTREL_SOURCE_DIR) + "/data";
}

const ostrel::CIsotopeDatabase* BundledDatabase() {
    static const ostrel::CIsotopeDatabase* database =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, BundledDirectory());
    return database;
}

std::vector<CIsotope> Inventory(const ostrel::CIsotopeDatabase& database) {
    std::vector<CIsotope> nuclides;
    const char* list = std::getenv("OSTREL_BENCH_INVENTORY");
    if (list == nullptr) {
        for (auto entry = database.isotopesBegin(); entry != database.isotopesEnd(); ++entry) {
            nuclides.push_back(entry->first);
        }
        return nuclides;
    }
    std::ifstream in(list);
    std::string name;
    while (in >> name) {
        CIsotope isotope;
        isotope.fromString(name);
        if (isotope.isValid() && database.getIsotopeData(isotope) != nullptr) {
            nuclides.push_back(isotope);
        }
    }
    return nuclides;
}

// A computer holding the inventory at equal shares; nothing aged yet.
void Fill(CDecayComputer& computer, const std::vector<CIsotope>& nuclides) {
    computer.initialize(BundledDatabase());
    computer.clear();
    for (const CIsotope& isotope : nuclides) {
        computer.addInputItem(isotope, 1.0 / static_cast<double>(nuclides.size()));
    }
}

// The ages of a series: 1 year to 1,000 years, spaced evenly on a log scale.
double SeriesAge(int k) {
    return std::pow(10.0, 3.0 * k / (kSeriesAges - 1));
}

// The bundled library holds a few paths with exactly equal half-lives; the engine reports each on
// standard output at every aging, which the timing loops keep out of the benchmark's report.
template <class Body>
void Run(benchmark::State& state, Body body) {
    const ostrel::CIsotopeDatabase* database = BundledDatabase();
    if (database == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    const std::vector<CIsotope> nuclides = Inventory(*database);
    CDecayComputer computer;
    body(state, computer, nuclides);
    state.counters["nuclides"] = static_cast<double>(nuclides.size());
}

// A new input every time: everything is built for it.
void FirstAge(benchmark::State& state) {
    Run(state, [](benchmark::State& s, CDecayComputer& computer, const auto& nuclides) {
        for (auto _ : s) {
            s.PauseTiming();
            Fill(computer, nuclides);
            s.ResumeTiming();
            benchmark::DoNotOptimize(computer.ageMixture(kFirstAgeYears).size());
        }
    });
}

// A new input on a new computer every time, as a program that ages one material does.
void FirstAgeNewComputer(benchmark::State& state) {
    Run(state, [](benchmark::State& s, CDecayComputer&, const auto& nuclides) {
        for (auto _ : s) {
            CDecayComputer computer;
            Fill(computer, nuclides);
            benchmark::DoNotOptimize(computer.ageMixture(kFirstAgeYears).size());
        }
    });
}

// The first aging of a process: the data directory's database made anew every time, nothing
// read yet, so that the aging reads the records it reaches (from the files, on demand).
void FirstAgeOfAProcess(benchmark::State& state) {
    Run(state, [](benchmark::State& s, CDecayComputer&, const auto& nuclides) {
        std::unique_ptr<ostrel::CIsotopeDatabase> database;
        for (auto _ : s) {
            database = ostrel::ConvertLegacy(ostrel::DatabaseId(0, BundledDirectory()));
            CDecayComputer computer;
            computer.initialize(database.get());
            for (const CIsotope& isotope : nuclides) {
                computer.addInputItem(isotope, 1.0 / static_cast<double>(nuclides.size()));
            }
            benchmark::DoNotOptimize(computer.ageMixture(kFirstAgeYears).size());
            s.PauseTiming();  // a process ends without taking its database apart
            database.reset();
            s.ResumeTiming();
        }
    });
}

// The same input at a new age every time.
void FurtherAge(benchmark::State& state) {
    Run(state, [](benchmark::State& s, CDecayComputer& computer, const auto& nuclides) {
        Fill(computer, nuclides);
        computer.ageMixture(kFirstAgeYears);
        int k = 0;
        for (auto _ : s) {
            benchmark::DoNotOptimize(computer.ageMixture(SeriesAge(k)).size());
            k = (k + 1) % kSeriesAges;
        }
    });
}

// A new input aged at 100 ages.
void Series(benchmark::State& state) {
    Run(state, [](benchmark::State& s, CDecayComputer& computer, const auto& nuclides) {
        for (auto _ : s) {
            s.PauseTiming();
            Fill(computer, nuclides);
            s.ResumeTiming();
            for (int k = 0; k < kSeriesAges; ++k) {
                benchmark::DoNotOptimize(computer.ageMixture(SeriesAge(k)).size());
            }
        }
    });
}

BENCHMARK(FirstAge)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstAgeNewComputer)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstAgeOfAProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(FurtherAge)->Unit(benchmark::kMillisecond);
BENCHMARK(Series)->Unit(benchmark::kMillisecond);

}  // namespace

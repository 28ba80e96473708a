// Benchmark of mixture aging: the whole bundled library as one inventory, exact versus plain sum.
//
// Every nuclide of the bundled data directory (OSTREL_SOURCE_DIR/data) at an equal share is
// aged for 10 years and for 1e-6 years, once with the engine's evaluation (each nuclide's
// Bateman terms summed where a bound of their rounding error shows the sum exact, divided
// differences elsewhere) and once with the plain sum alone, the textbook evaluation of every
// path that loses small amounts. Run:
//   cmake -S . -B build -DOSTREL_BUILD_BENCH=ON && cmake --build build --target bench_aging
//   ./build/bench/bench_aging
#include <benchmark/benchmark.h>

#include <string>

#include "decay/decay_computer.h"
#include "legacy/database_manager.h"
#include "reference_aging.h"

namespace {

using ostrel::CDecayComputer;

const ostrel::CIsotopeDatabase* BundledDatabase() {
    static const ostrel::CIsotopeDatabase* database =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, std::string(OSTREL_SOURCE_DIR) + "/data");
    return database;
}

// The bundled library holds a few paths with exactly equal half-lives; the engine reports each
// on standard output at every aging, which the timing loop keeps out of the benchmark's report.
void AgeLibrary(benchmark::State& state, double years, bool plain) {
    const ostrel::CIsotopeDatabase* database = BundledDatabase();
    if (database == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    CDecayComputer computer;
    computer.initialize(database);
    const double share = 1.0 / database->getNIsotopes();
    for (auto entry = database->isotopesBegin(); entry != database->isotopesEnd(); ++entry) {
        computer.addInputItem(entry->first, share);
    }
    for (auto _ : state) {
        if (plain) {
            const ostrel::SPlainAging aged =
                ostrel::PlainSumAging(*database, computer.getInputMixture(), years);
            benchmark::DoNotOptimize(aged.m_aged.size());
        } else {
            benchmark::DoNotOptimize(computer.ageMixture(years).size());
        }
    }
    state.counters["nuclides"] = static_cast<double>(database->getNIsotopes());
}

BENCHMARK_CAPTURE(AgeLibrary, exact_10y, 10.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgeLibrary, plain_10y, 10.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgeLibrary, exact_1e - 6y, 1e-6, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgeLibrary, plain_1e - 6y, 1e-6, true)->Unit(benchmark::kMillisecond);

}  // namespace

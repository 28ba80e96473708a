// Benchmark: loading the whole bundled data directory, read at once (the baseline) and on demand.
#include <benchmark/benchmark.h>

#include <string>

#include "legacy/database_id.h"
#include "legacy/legacy_convert.h"
#include "nuclide/isotope.h"

namespace {

const std::string kBundledData = OSTREL_SOURCE_DIR "/data";

// Every file read and every record built at once, as a directory of the user's own is read.
void BM_LoadWholeRead(benchmark::State& state) {
    int nuclides = 0;
    for (auto _ : state) {
        const auto database = ostrel::ConvertLegacyWhole(ostrel::DatabaseId(0, kBundledData));
        nuclides = database->getNIsotopes();
        benchmark::DoNotOptimize(nuclides);
    }
    state.counters["nuclides"] = nuclides;
}

// The same directory read on demand, asked for everything (iterating reads every index ID).
void BM_LoadOnDemandEverything(benchmark::State& state) {
    int nuclides = 0;
    for (auto _ : state) {
        const auto database = ostrel::ConvertLegacy(ostrel::DatabaseId(0, kBundledData));
        nuclides = database->getNIsotopes();
        benchmark::DoNotOptimize(nuclides);
    }
    state.counters["nuclides"] = nuclides;
}

// What a Cs-137 problem reads: the check of the directory and the records its chains reach.
void BM_LoadOnDemandCs137(benchmark::State& state) {
    ostrel::CIsotope cs137;
    cs137.fromString("Cs137");
    ostrel::CIsotope ba137m;
    ba137m.fromString("Ba137m");
    ostrel::CIsotope ba137;
    ba137.fromString("Ba137");
    for (auto _ : state) {
        const auto database = ostrel::ConvertLegacy(ostrel::DatabaseId(0, kBundledData));
        benchmark::DoNotOptimize(database->getIsotopeData(cs137));
        benchmark::DoNotOptimize(database->getIsotopeData(ba137m));
        benchmark::DoNotOptimize(database->getIsotopeData(ba137));
    }
}

BENCHMARK(BM_LoadWholeRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnDemandEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnDemandCs137)->Unit(benchmark::kMillisecond);

}  // namespace

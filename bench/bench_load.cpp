// Benchmark: loading the whole bundled data directory through the database manager.
#include <benchmark/benchmark.h>

#include <string>

#include "legacy/database_manager.h"

namespace {

const std::string kBundledData = OSTREL_SOURCE_DIR "/data";

void BM_LoadBundledData(benchmark::State& state) {
    int nuclides = 0;
    for (auto _ : state) {
        const ostrel::CIsotopeDatabase* database =
            ostrel::CDatabaseManager::getIsotopeDatabase(0, kBundledData);
        if (database == nullptr) {
            state.SkipWithError("no database from the bundled data directory");
            break;
        }
        nuclides = database->getNIsotopes();
        benchmark::DoNotOptimize(nuclides);
        // The next round needs a fresh manager: destroying the instance deletes its databases
        // and clears the class-wide pointer (the manager's documented reset). Not timed.
        state.PauseTiming();
        delete ostrel::CDatabaseManager::getDatabaseManager();
        state.ResumeTiming();
    }
    state.counters["nuclides"] = nuclides;
}

BENCHMARK(BM_LoadBundledData)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmark of the cost of a source body: a kilogram of weapons-grade plutonium metal 20 years
// after separation (its americium, every fission product's lines and the continua) as a sphere,
// a cylinder and a slab, with and without a steel shell and a distance, against the same
// kilogram without a body (the baseline).
//
// Each round computes the bare problem and the body problem in turn from the bundled data, and
// the counters give the ratio of the times (body / bare), its minimum and median over the rounds
// (OSTREL_BENCH_ROUNDS, default 5). Measure on one pinned core with the machine's load beside:
//   cmake -S . -B build -DOSTREL_BUILD_BENCH=ON && cmake --build build --target bench_source_body
//   uptime; taskset -c 3 ./build/bench/bench_source_body
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "facade/ostrel.h"
#include "legacy/database_manager.h"

namespace {

const std::string& BundledDirectory() {
    static const std::string directory = std::string(OSTREL_SOURCE_DIR) + "/data";
    return directory;
}

int Rounds() {
    const char* rounds = std::getenv("OSTREL_BENCH_ROUNDS");
    return rounds != nullptr ? std::max(1, std::atoi(rounds)) : 5;
}

const char* const kPlutonium =
    "units weight Pu238 0.012 Pu239 93.8 Pu240 5.8 Pu241 0.35 Pu242 0.038 ";

// Seconds to age the problem and compute its lines, continua and (with a body) their escape.
double RunProblem(const ostrel::CIsotopeDatabase& database, const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    const ostrel::SProblem problem = ostrel::ParseProblemText(text);
    const ostrel::CResult result = ostrel::Compute(
        problem, ostrel::AgeProblem(problem, database), ostrel::ELineOrder::kByEnergy,
        ostrel::SharedAttenuationData(BundledDirectory()));
    benchmark::DoNotOptimize(result.linesByEnergy().size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BodyCost(benchmark::State& state, const std::string& body) {
    const ostrel::CIsotopeDatabase* database =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, BundledDirectory());
    if (database == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    const std::string bare = std::string(kPlutonium) + "mass 1000 age 20";
    const std::string withBody = std::string(kPlutonium) + body + " age 20";
    RunProblem(*database, bare);  // reads the data and the attenuation tables once
    std::vector<double> ratios;
    double bareSeconds = 0.0;
    double bodySeconds = 0.0;
    for (auto _ : state) {
        ratios.clear();
        for (int round = 0; round < Rounds(); ++round) {
            bareSeconds = RunProblem(*database, bare);
            bodySeconds = RunProblem(*database, withBody);
            ratios.push_back(bodySeconds / bareSeconds);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ms_bare"] = bareSeconds * 1e3;
    state.counters["ms_body"] = bodySeconds * 1e3;
}

// 1 kg at 19.84 g/cm3: 50.40 cm3.
BENCHMARK_CAPTURE(BodyCost, sphere, std::string("density 19.84 sphere 2.2914"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, sphere_shell_distance,
                  std::string("density 19.84 sphere 2.2914 shell steel 0.3 distance 100"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, cylinder, std::string("density 19.84 cylinder 2 4.0107"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, cylinder_shell,
                  std::string("density 19.84 cylinder 2 4.0107 shell steel 0.3"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, cylinder_distance,
                  std::string("density 19.84 cylinder 2 4.0107 distance 100"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, cylinder_shell_distance,
                  std::string("density 19.84 cylinder 2 4.0107 shell steel 0.3 distance 100"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BodyCost, slab_shell_distance,
                  std::string("density 19.84 slab 0.5 100.806 shell steel 0.3 distance 100"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

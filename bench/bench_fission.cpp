// Benchmark of the cost of spontaneous fission: aging and line table of fissioning sources
// with the bundled data, against the same data without its fission files (the baseline).
//
// The baseline directory is a copy of the bundled data directory (OSTREL_SOURCE_DIR/data)
// without its ID.SFY files, made in the system's temporary directory for the run. Each
// problem is aged and its line table built with both databases in turn, and the counters give
// the ratio of the times (with fission / without), its minimum and median over the rounds.
// Run:
//   cmake -S . -B build -DOSTREL_BUILD_BENCH=ON && cmake --build build --target bench_fission
//   ./build/bench/bench_fission
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>
#include "decay/decay_computer.h"
#include "legacy/data_library_info.h"
#include "legacy/database_manager.h"
#include "photon/photon_computer.h"

namespace {

namespace fs = std::filesystem;
using ostrel::CDecayComputer;
using ostrel::CIsotope;
using ostrel::CIsotopeDatabase;
using ostrel::CPhotonComputer;
using ostrel::kRecordCacheName;

constexpr int kRounds = 7;

const std::string& BundledDirectory() {
    static const std::string directory = std::string(OSTREL_SOURCE_DIR) + "/data";
    return directory;
}

// The README with its completeness mark counting no fission yield files, so that the loader
// takes the copy without them for whole.
void WriteReadmeWithoutFissionFiles(const fs::path& from, const fs::path& to) {
    std::ifstream in(from);
    std::ofstream out(to);
    for (std::string line; std::getline(in, line);) {
        const std::size_t files = line.find(" fission yield files (.SFY)");
        if (line.rfind("Files:", 0) == 0 && files != std::string::npos) {
            const std::size_t count = line.rfind(' ', files - 1);
            line.replace(count + 1, files - count - 1, "0");
        }
        out << line << "\n";
    }
}

// A directory of the run's own, removed with everything in it when the run ends.
class CTemporaryDirectory {
  public:
    explicit CTemporaryDirectory(fs::path path) : m_path(std::move(path)) {}
    CTemporaryDirectory(const CTemporaryDirectory&) = delete;
    CTemporaryDirectory& operator=(const CTemporaryDirectory&) = delete;
    ~CTemporaryDirectory() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

// The bundled directory without its fission files, copied once per run. Without them the
// loader gives the fissioning nuclides no fission branch at all: the baseline also goes
// without the fission rate, neutrons and prompt photons of those few nuclides, so that it
// is, if anything, cheaper than the problem with only the products taken out.
const std::string& BaselineDirectory() {
    static const CTemporaryDirectory holder(fs::temp_directory_path() /
                                            ("ostrel-bench-nofission-" + std::to_string(getpid())));
    static const std::string directory = [] {
        const fs::path& copy = holder.path();
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const fs::directory_entry& entry : fs::directory_iterator(BundledDirectory())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".SFY" || name.rfind(kRecordCacheName, 0) == 0) {
                continue;
            }
            if (name == "README") {
                WriteReadmeWithoutFissionFiles(entry.path(), copy / name);
            } else {
                fs::copy_file(entry.path(), copy / name);
            }
        }
        return copy.string();
    }();
    return directory;
}

using SProblem = std::vector<std::pair<const char*, double>>;

// Seconds to age the problem and build its line table with one database.
double RunProblem(const CIsotopeDatabase& database, const SProblem& problem, double years) {
    const auto start = std::chrono::steady_clock::now();
    CDecayComputer decay;
    decay.initialize(&database);
    for (const auto& [name, share] : problem) {
        CIsotope isotope;
        isotope.fromString(name);
        decay.addInputItem(isotope, share);
    }
    decay.ageMixture(years);
    CPhotonComputer photons(decay);
    photons.computeGammas(1);
    benchmark::DoNotOptimize(photons.getTotalIntensity());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FissionCost(benchmark::State& state, SProblem problem, double years) {
    const CIsotopeDatabase* bundled =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, BundledDirectory());
    const CIsotopeDatabase* baseline =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, BaselineDirectory());
    if (bundled == nullptr || baseline == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    std::vector<double> ratios;
    double withFission = 0.0;
    double without = 0.0;
    for (auto _ : state) {
        ratios.clear();
        for (int round = 0; round < kRounds; ++round) {
            without = RunProblem(*baseline, problem, years);
            withFission = RunProblem(*bundled, problem, years);
            ratios.push_back(withFission / without);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ms_without"] = without * 1e3;
    state.counters["ms_with"] = withFission * 1e3;
}

const SProblem kDepletedUranium = {{"U238", 99.8}, {"U235", 0.2}};
const SProblem kWeaponsPlutonium = {
    {"Pu239", 93.0}, {"Pu240", 6.0}, {"Pu241", 0.5}, {"Pu242", 0.4}, {"Am241", 0.1}};
const SProblem kCurium = {{"Cm244", 90.0}, {"Cm246", 5.0}, {"Cm248", 5.0}};
const SProblem kCalifornium = {{"Cf252", 100.0}};

BENCHMARK_CAPTURE(FissionCost, depleted_uranium_10y, kDepletedUranium, 10.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(FissionCost, weapons_plutonium_20y, kWeaponsPlutonium, 20.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(FissionCost, curium_10y, kCurium, 10.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(FissionCost, californium_1y, kCalifornium, 1.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

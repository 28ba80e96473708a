// Benchmark of deep decay chains: the cost of one path member's Bateman step by its depth.
//
// Every decay path of every nuclide of the bundled data directory (OSTREL_SOURCE_DIR/data) is
// walked depth first, as the engine walks them, and the amount of each distinct path prefix's
// last member at 10 years is computed with one evaluator for all (its coefficients from the
// member before it, the plain sum where its bound holds, the divided differences elsewhere).
// Each step is timed on its own (a steady clock read costs some 20 ns, the same at any depth);
// the counters give the mean nanoseconds per member at depths 1, 5, 12 and 24 and the ratio of
// depth 24 to depth 5 (the goal: at most 2). Run:
//   cmake -S . -B build -DOSTREL_BUILD_BENCH=ON && cmake --build build --target bench_deep_chains
//   taskset -c 2 ./build/bench/bench_deep_chains
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "decay/decay_computer.h"
#include "decay/path_amount.h"
#include "legacy/database_manager.h"

namespace {

using ostrel::CDecayComputer;
using ostrel::CIsotope;
using Clock = std::chrono::steady_clock;

constexpr double kAgeYears = 10.0;
constexpr std::size_t kDeepest = 32;

const ostrel::CIsotopeDatabase* BundledDatabase() {
    static const ostrel::CIsotopeDatabase* database =
        ostrel::CDatabaseManager::getIsotopeDatabase(0, std::string(OSTREL_SOURCE_DIR) + "/data");
    return database;
}

// Every path of the library, each as its members' (rate, branch fraction towards the next).
struct SPathStep {
    CIsotope m_isotope;
    double m_rate;
    double m_branch;
};
using Path = std::vector<SPathStep>;

std::vector<Path> LibraryPaths(const ostrel::CIsotopeDatabase& database) {
    CDecayComputer computer;
    computer.initialize(&database);
    std::vector<Path> paths;
    for (auto entry = database.isotopesBegin(); entry != database.isotopesEnd(); ++entry) {
        for (const CDecayComputer::DecayChain& chain : computer.computeDecayChains(entry->first)) {
            Path path;
            for (const CDecayComputer::CDecay& member : chain) {
                const ostrel::CIsotopeData& data = *database.getIsotopeData(member.m_isotope);
                const double rate = data.getNDecayModes() == 0 ? 0.0 : data.getDecayRate();
                const double branch = member.m_decayMode == nullptr
                                          ? 0.0
                                          : ostrel::PathBranchFraction(data, *member.m_decayMode);
                path.push_back({member.m_isotope, rate, branch});
            }
            paths.push_back(path);
        }
    }
    return paths;
}

void MembersByDepth(benchmark::State& state) {
    const ostrel::CIsotopeDatabase* database = BundledDatabase();
    if (database == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    const std::vector<Path> paths = LibraryPaths(*database);
    const double time = kAgeYears * CDecayComputer::m_secs_per_year;
    std::vector<double> seconds(kDeepest + 1, 0.0);
    std::vector<double> members(kDeepest + 1, 0.0);
    std::cout.setstate(std::ios::failbit);  // the engine's equal-rate messages stay out
    for (auto _ : state) {
        ostrel::CChainAmount evaluator;
        std::vector<CDecayComputer::CPathInfo> info;
        const Path* previous = nullptr;
        for (const Path& path : paths) {
            // The prefix shared with the previous path is computed already, as in the engine:
            // the same members, linked by the same branch fractions.
            std::size_t common = 0;
            while (previous != nullptr && common < path.size() && common < previous->size() &&
                   path[common].m_isotope == (*previous)[common].m_isotope &&
                   (common == 0 || path[common - 1].m_branch == (*previous)[common - 1].m_branch)) {
                ++common;
            }
            info.resize(common);
            if (common > 0) {
                info.back().m_branchFraction = path[common - 1].m_branch;
            }
            for (std::size_t d = common; d < path.size(); ++d) {
                info.emplace_back();
                info.back().setInfo(path[d].m_isotope, path[d].m_rate, path[d].m_branch);
                const Clock::time_point start = Clock::now();
                benchmark::DoNotOptimize(ostrel::AccuratePathAmount(time, info, evaluator));
                const double spent = std::chrono::duration<double>(Clock::now() - start).count();
                const std::size_t depth = std::min(info.size(), kDeepest);
                seconds[depth] += spent;
                members[depth] += 1.0;
            }
            previous = &path;
        }
    }
    std::cout.clear();
    const auto perMember = [&](std::size_t depth) {
        return members[depth] > 0.0 ? 1e9 * seconds[depth] / members[depth] : 0.0;
    };
    state.counters["ns_depth1"] = perMember(1);
    state.counters["ns_depth5"] = perMember(5);
    state.counters["ns_depth12"] = perMember(12);
    state.counters["ns_depth24"] = perMember(24);
    state.counters["depth24_over_5"] = perMember(5) > 0.0 ? perMember(24) / perMember(5) : 0.0;
    state.counters["members_depth24"] = members[24] / static_cast<double>(state.iterations());
}

BENCHMARK(MembersByDepth)->Unit(benchmark::kMillisecond);

}  // namespace

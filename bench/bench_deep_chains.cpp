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

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decay/decay_computer.h"
#include "decay/path_amount.h"
#include "legacy/database_manager.h"
#include "reference_aging.h"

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
    for (auto _ : state) {
        ostrel::CPathChainAmount evaluator;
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

// The path members a head's paths hold (its distinct path prefixes) and the depth of its deepest
// path, counted over the decay network: the paths to a nuclide are those to its parents
// extended by one member each.
struct SHeadPaths {
    double m_members = 0.0;
    std::size_t m_depth = 0;
};

SHeadPaths CountPaths(const ostrel::CIsotopeDatabase& database, const CIsotope& head,
                      std::map<CIsotope, std::vector<std::pair<CIsotope, double>>>& children) {
    // Depth first from the head, every nuclide once, then the counts in reverse finishing order
    // (parents before daughters).
    std::vector<CIsotope> finished;
    std::set<CIsotope> seen;
    const auto visit = [&](auto& self, const CIsotope& nuclide) -> void {
        if (!seen.insert(nuclide).second) {
            return;
        }
        auto known = children.find(nuclide);
        if (known == children.end()) {
            std::vector<std::pair<CIsotope, double>> daughters;
            const ostrel::CIsotopeData* data = database.getIsotopeData(nuclide);
            if (data != nullptr) {
                for (auto mode = data->decaysBegin(); mode != data->decaysEnd(); ++mode) {
                    daughters.push_back({mode->getDaughter(), 1.0});
                }
                for (auto product = data->fissionProductsBegin();
                     product != data->fissionProductsEnd(); ++product) {
                    daughters.push_back({product->getDaughter(), 1.0});
                }
            }
            known = children.emplace(nuclide, daughters).first;
        }
        for (const auto& daughter : known->second) {
            self(self, daughter.first);
        }
        finished.push_back(nuclide);
    };
    visit(visit, head);
    std::map<CIsotope, double> paths{{head, 1.0}};
    std::map<CIsotope, std::size_t> depth{{head, 1}};
    SHeadPaths result;
    for (auto nuclide = finished.rbegin(); nuclide != finished.rend(); ++nuclide) {
        const double here = paths[*nuclide];
        const std::size_t deepest = depth[*nuclide];
        result.m_members += here;
        result.m_depth = std::max(result.m_depth, deepest);
        for (const auto& daughter : children[*nuclide]) {
            paths[daughter.first] += here;
            depth[daughter.first] = std::max(depth[daughter.first], deepest + 1);
        }
    }
    return result;
}

// The engine's cost per path member by depth: every nuclide of the library aged alone at 10
// years as a new input (its network built and aged), the time divided by the path members its
// paths hold, summed by the depth of its deepest path. The engine works per nuclide of the
// network, not per path member, except for the nuclides whose sums cancel.
void AgingByDepth(benchmark::State& state) {
    const ostrel::CIsotopeDatabase* database = BundledDatabase();
    if (database == nullptr) {
        state.SkipWithError("no bundled data directory");
        return;
    }
    std::vector<CIsotope> heads;
    for (auto entry = database->isotopesBegin(); entry != database->isotopesEnd(); ++entry) {
        heads.push_back(entry->first);
    }
    std::map<CIsotope, std::vector<std::pair<CIsotope, double>>> children;
    std::vector<SHeadPaths> counts;
    for (const CIsotope& head : heads) {
        counts.push_back(CountPaths(*database, head, children));
    }
    std::vector<double> seconds(kDeepest + 1, 0.0);
    std::vector<double> members(kDeepest + 1, 0.0);
    CDecayComputer computer;
    computer.initialize(database);
    for (auto _ : state) {
        for (std::size_t h = 0; h < heads.size(); ++h) {
            computer.clear();
            computer.addInputItem(heads[h], 1.0);
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(computer.ageMixture(kAgeYears).size());
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            const std::size_t depth = std::min(counts[h].m_depth, kDeepest);
            seconds[depth] += spent;
            members[depth] += counts[h].m_members;
        }
    }
    const auto perMember = [&](std::size_t depth) {
        return members[depth] > 0.0 ? 1e9 * seconds[depth] / members[depth] : 0.0;
    };
    state.counters["ns_depth5"] = perMember(5);
    state.counters["ns_depth12"] = perMember(12);
    state.counters["ns_depth24"] = perMember(24);
    state.counters["depth24_over_5"] = perMember(5) > 0.0 ? perMember(24) / perMember(5) : 0.0;
}

BENCHMARK(MembersByDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(AgingByDepth)->Unit(benchmark::kMillisecond);

}  // namespace

// Threads: four sources, one per thread, on different problems give the one-thread answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "facade/ostrel.h"
#include "legacy/database_manager.h"

namespace ostrel {
namespace {

// Every answer of one problem, as plain numbers, so runs can be compared exactly.
using Answer = std::vector<double>;

bool Load(COstrel& source, const std::string& problem) {
    std::istringstream in(problem);
    return source.loadConfig(in);
}

// Aging: the U-238 series a million years on, every member's amount.
Answer Aging() {
    COstrel source;
    if (!Load(source, "U238 100 Age 1e6")) {
        return {};
    }
    Answer answer;
    for (const auto& [isotope, amount] : source.getDecayComputer().getAgedMixture()) {
        answer.push_back(isotope.getAtomicNumber() * 1000.0 + isotope.getMassNumber());
        answer.push_back(amount);
    }
    return answer;
}

// The line table of a mixture: every line's energy and intensity.
Answer LineTable() {
    COstrel source;
    if (!Load(source, "Co60 40 Eu152 30 Ir192 30 Age 2")) {
        return {};
    }
    source.getPhotonComputer().computeGammas(0);
    Answer answer;
    const CPhotonComputer& photons = source.getPhotonComputer();
    for (auto line = photons.beginGammas(); line != photons.endGammas(); ++line) {
        answer.push_back(line->getEnergy());
        answer.push_back(line->getIntensity());
    }
    return answer;
}

// Bremsstrahlung of beta emitters rebinned (through the spline) onto a binning of their own.
Answer BremBinning() {
    COstrel source;
    if (!Load(source, "Sr90 50 Y90 20 P32 30 Brem on Age 0.5")) {
        return {};
    }
    std::vector<double> edges;
    for (double edge = 10.0; edge <= 2500.0; edge *= 1.15) {
        edges.push_back(edge);
    }
    CPhotonComputer& photons = source.getPhotonComputer();
    photons.setBinning(CPhotonComputer::BREM, edges);
    photons.computeGammas(0);
    Answer answer = photons.getBrem().m_values;
    answer.push_back(photons.getBremIntensity());
    return answer;
}

// A Cs-137 source with its bremsstrahlung, binned (through the spline, at the same time as
// BremBinning's) onto a coarse binning of its own; false when it does not load.
bool BuildSampledSource(COstrel& source) {
    if (!Load(source, "Cs137 100 Brem on Age 10")) {
        return false;
    }
    source.getPhotonComputer().setBinning(CPhotonComputer::BREM,
                                          std::vector<double>{1.0, 30.0, 100.0, 300.0, 1200.0});
    source.getPhotonComputer().computeGammas(0);
    return true;
}

// Photon energies drawn with a generator of the caller's, seeded alike on every run.
Answer Draw(const CPhotonComputer& photons, std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    Answer answer;
    for (int i = 0; i < 20000; ++i) {
        answer.push_back(photons.getPhoton(generator));
    }
    return answer;
}

// Sampling: photon energies drawn from a source of the thread's own.
Answer Sampling() {
    COstrel source;
    if (!BuildSampledSource(source)) {
        return {};
    }
    return Draw(source.getPhotonComputer(), 20261222);
}

const std::vector<std::function<Answer()>> kProblems = {Aging, LineTable, BremBinning, Sampling};

class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("OSTREL_DATA", OSTREL_SOURCE_DIR "/data", 1);
        ::unsetenv("OSTREL_LEGACYDATA");
        delete CDatabaseManager::getDatabaseManager();
    }
    void TearDown() override { delete CDatabaseManager::getDatabaseManager(); }
};

TEST_F(Threads, FourSourcesOnAFreshDatabaseGiveTheOneThreadAnswers) {
    // All four start on a manager that has loaded nothing, so they race for the database and
    // for the records each problem needs first.
    std::vector<Answer> threaded(kProblems.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kProblems.size(); ++i) {
        threads.emplace_back([&threaded, i] { threaded[i] = kProblems[i](); });
    }
    // Meanwhile a fifth thread asks for every record at once, as a program listing the library
    // would, while the others look theirs up one by one.
    int everything = 0;
    threads.emplace_back([&everything] {
        everything = CDatabaseManager::getIsotopeDatabase(0, "")->getNIsotopes();
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_GT(everything, 3000);

    delete CDatabaseManager::getDatabaseManager();
    for (std::size_t i = 0; i < kProblems.size(); ++i) {
        const Answer alone = kProblems[i]();
        ASSERT_FALSE(alone.empty()) << "problem " << i;
        EXPECT_EQ(threaded[i], alone) << "problem " << i;
    }
}

TEST_F(Threads, RepeatedRoundsOnTheSharedDatabaseStayTheSame) {
    std::vector<Answer> first(kProblems.size());
    for (std::size_t i = 0; i < kProblems.size(); ++i) {
        first[i] = kProblems[i]();
    }
    std::vector<std::vector<Answer>> rounds(kProblems.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kProblems.size(); ++i) {
        threads.emplace_back([&rounds, i] {
            for (int round = 0; round < 3; ++round) {
                rounds[i].push_back(
                    kProblems[(i + static_cast<std::size_t>(round)) % kProblems.size()]());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < kProblems.size(); ++i) {
        for (std::size_t round = 0; round < rounds[i].size(); ++round) {
            EXPECT_EQ(rounds[i][round], first[(i + round) % kProblems.size()])
                << "thread " << i << ", round " << round;
        }
    }
}

// One built source sampled from four threads at once, each with a generator of its own and no
// lock: every thread draws the photons it draws alone.
TEST_F(Threads, OneSourceSampledFromSeveralThreadsWithTheirOwnGenerators) {
    COstrel source;
    ASSERT_TRUE(BuildSampledSource(source));
    const CPhotonComputer& photons = source.getPhotonComputer();
    const std::vector<std::uint64_t> seeds = {1, 20261222, 0xfeedfacecafebeefULL, 42};
    std::vector<Answer> threaded(seeds.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        threads.emplace_back(
            [&photons, &seeds, &threaded, i] { threaded[i] = Draw(photons, seeds[i]); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_EQ(threaded[i], Draw(photons, seeds[i])) << "seed " << seeds[i];
    }
    EXPECT_NE(threaded[0], threaded[1]);
}

// One aged computer asked for its Bateman solutions from four threads at once: each solution
// is made once, and every thread gets that one.
TEST_F(Threads, SolutionsAskedForFromSeveralThreadsAreMadeOnce) {
    COstrel source;
    ASSERT_TRUE(Load(source, "U238 50 Th232 50 Age 1e3"));
    const CDecayComputer& decay = source.getDecayComputer();
    std::vector<std::vector<const CBatemanSolution*>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&decay, &seen, i] {
            for (const auto& entry : decay.getAgedMixture()) {
                seen[i].push_back(decay.getSolution(entry.first));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_FALSE(seen[0].empty());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
        EXPECT_EQ(std::count(seen[i].begin(), seen[i].end(), nullptr), 0) << "thread " << i;
    }
}

}  // namespace
}  // namespace ostrel

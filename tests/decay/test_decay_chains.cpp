// Tests of the decay engine's members, inputs and decay-chain enumeration.
#include <gtest/gtest.h>

#include <string>

#include "decay/decay_computer.h"
#include "decay_test_support.h"
#include "legacy/database_manager.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using testing::AddNuclide;
using testing::Iso;

// Checks how the decay engine walks from a head nuclide down to its stable ends, and which state
// it keeps between calls. Tests fill a small database through AddNuclide, ask computeDecayChains
// for the paths and compare them as text such as "Te-132>I-132>Xe-132", built by ChainText. Other
// tests follow the input mixture, the aged mixture, the solutions and the age through initialize,
// clear and copying. The engine holds a pointer to the database, so nuclides added after
// initialize are still seen.
std::string ChainText(const CDecayComputer::DecayChain& chain) {
    std::string text;
    for (const CDecayComputer::CDecay& member : chain) {
        text += (text.empty() ? "" : ">") + member.m_isotope.toString();
    }
    return text;
}

class DecayChains : public ::testing::Test {
  protected:
    void SetUp() override { computer.initialize(&database); }

    // Declared before computer, so it is destroyed after it: the engine keeps the address of this
    // object and must not outlive it.
    CIsotopeDatabase database;
    CDecayComputer computer;
};

TEST_F(DecayChains, StableNuclideIsOneMemberWithoutMode) {
    // A half-life of 0.0 marks the nuclide as stable; the chain then has the head as its only
    // member, and a null mode says that nothing follows.
    AddNuclide(database, "Pb206", 0.0);
    const CDecayComputer::DecayChains chains = computer.computeDecayChains(Iso("Pb206"));
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 1u);
    EXPECT_EQ(chains[0][0].m_isotope, Iso("Pb206"));
    EXPECT_EQ(chains[0][0].m_decayMode, nullptr);
}

TEST_F(DecayChains, PureChainEndsAtFirstStableNuclide) {
    AddNuclide(database, "Te132", 2.768e5, {{"I132", 1.0}});
    AddNuclide(database, "I132", 8262.0, {{"Xe132", 1.0}});
    const CDecayComputer::DecayChains chains = computer.computeDecayChains(Iso("Te132"));
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(ChainText(chains[0]), "Te-132>I-132>Xe-132");
    EXPECT_EQ(chains[0].back().m_decayMode, nullptr);
}

TEST_F(DecayChains, SuccessiveBranchingsGiveDepthFirstPaths) {
    // Three paths come from two branchings: one through Tl-208, and two through Po-212, which
    // splits again. They follow the order in which the modes were added, not the branch fraction:
    // 0.36 comes before 0.64 here, but 0.7 before 0.3 below.
    AddNuclide(database, "Bi212", 3633.0, {{"Tl208", 0.36}, {"Po212", 0.64}});
    AddNuclide(database, "Po212", 3e-7, {{"Pb208", 0.7}, {"Hg208", 0.3}});
    const CDecayComputer::DecayChains chains = computer.computeDecayChains(Iso("Bi212"));
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(ChainText(chains[0]), "Bi-212>Tl-208");
    EXPECT_EQ(ChainText(chains[1]), "Bi-212>Po-212>Pb-208");
    EXPECT_EQ(ChainText(chains[2]), "Bi-212>Po-212>Hg-208");
    // Every member's mode leads to the next member; the branching nuclide carries the mode of
    // its chain.
    for (const CDecayComputer::DecayChain& chain : chains) {
        // Written as j + 1 < size rather than j < size - 1, which would wrap around for an empty
        // chain because the size is unsigned. The last member is left out since it has no mode to
        // follow.
        for (std::size_t j = 0; j + 1 < chain.size(); ++j) {
            ASSERT_NE(chain[j].m_decayMode, nullptr);
            EXPECT_EQ(chain[j].m_decayMode->getDaughter(), chain[j + 1].m_isotope);
        }
        EXPECT_EQ(chain.back().m_decayMode, nullptr);
    }
    EXPECT_DOUBLE_EQ(chains[1][0].m_decayMode->getBranchFraction(), 0.64);
}

TEST_F(DecayChains, AMissingRecordIsRefusedNamingTheNuclideAndItsParent) {
    AddNuclide(database, "Cs137", 9.49e8, {{"Ba137m", 0.95}, {"Ba137", 0.05}});
    // Ba-137m's record exists but points to a daughter without one.
    CIsotopeData& isomer = *database.accessIsotopeData(Iso("Ba137m"));
    CDatabaseBuilder::setHalflife(isomer, 153.12);
    CDatabaseBuilder::addDecayMode(isomer, Iso("Ba136"), 1.0);
    // The two message forms: a nuclide missing below the head is named together with the parent
    // that decays into it, while a missing head has no parent to name.
    const std::pair<const char*, const char*> cases[] = {
        {"Cs137", "no data for Ba-136, which Ba-137m decays into, in the loaded library"},
        {"Sr90", "no data for Sr-90 in the loaded library"}};
    for (const auto& [head, reason] : cases) {
        try {
            computer.computeDecayChains(Iso(head));
            FAIL() << head << ": no exception";
        } catch (const COstrelException& error) {
            EXPECT_STREQ(error.what(), reason) << head;
        }
    }
}

// A null database is accepted by initialize. Lookups then answer with null, whereas computing
// chains or aging throws, even though the input mixture is still empty.
TEST(DecayComputerSetup, NoDatabase) {
    CDecayComputer computer;
    computer.initialize(nullptr);
    EXPECT_EQ(computer.getIsotopeData(Iso("U238")), nullptr);
    EXPECT_THROW(computer.computeDecayChains(Iso("U238")), COstrelException);
    EXPECT_THROW(computer.ageMixture(1.0), COstrelException);
}

TEST(DecayComputerSetup, ConstructorTakesTheDefaultDatabase) {
    const CDecayComputer computer;
    // Compares addresses, so an engine that made its own copy of the default database would fail.
    EXPECT_EQ(computer.getDatabase(), CDatabaseManager::getIsotopeDatabase(0, ""));
    EXPECT_TRUE(computer.getInputMixture().empty());
    EXPECT_EQ(computer.getAge(), 0.0);
}

TEST_F(DecayChains, InputItemsReplaceAndSurviveInitialize) {
    AddNuclide(database, "Co60", 1.6634e8, {{"Ni60", 1.0}});
    computer.addInputItem(Iso("Co60"), 0.25);
    // Adding a nuclide again overwrites its amount: the result is 0.75, not the sum 1.0.
    computer.addInputItem(Iso("Co60"), 0.75);
    ASSERT_EQ(computer.getInputMixture().size(), 1u);
    EXPECT_EQ(computer.getInputMixture().at(Iso("Co60")), 0.75);
    EXPECT_EQ(computer.getInputMixture().getDatabase(), &database);

    computer.ageMixture(5.0);
    EXPECT_NE(computer.getSolution(Iso("Ni60")), nullptr);
    // Initializing again, even with the same database, drops what was computed (aged mixture,
    // solutions, age) but leaves the input in place, so the mixture can be aged again without
    // being entered anew.
    computer.initialize(&database);
    EXPECT_EQ(computer.getInputMixture().at(Iso("Co60")), 0.75);
    EXPECT_TRUE(computer.getAgedMixture().empty());
    EXPECT_EQ(computer.getSolution(Iso("Ni60")), nullptr);
    EXPECT_EQ(computer.getAge(), 0.0);
    EXPECT_EQ(computer.getAgedMixture().getDatabase(), &database);

    computer.ageMixture(5.0);
    // The reverse of initialize: clear empties the input and leaves the aged mixture standing.
    computer.clear();
    EXPECT_TRUE(computer.getInputMixture().empty());
    EXPECT_FALSE(computer.getAgedMixture().empty());
    // The input is empty at this point, so there is no total to scale by; the call must cope with
    // that instead of throwing.
    EXPECT_NO_THROW(computer.normalizeInputUnits());
}

TEST_F(DecayChains, CopyKeepsTheDatabaseAndTheInput) {
    AddNuclide(database, "H3", 3.888e8, {{"He3", 1.0}});
    computer.addInputItem(Iso("H3"), 1.0);
    computer.ageMixture(12.32);
    // The copy refers to the same database object rather than duplicating it, so the database has
    // to outlive both engines.
    const CDecayComputer copy = computer;
    EXPECT_EQ(copy.getDatabase(), &database);
    EXPECT_EQ(copy.getInputMixture().size(), 1u);
    EXPECT_EQ(copy.getAge(), computer.getAge());
    EXPECT_EQ(copy.getAgedMixture().at(Iso("He3")), computer.getAgedMixture().at(Iso("He3")));
}

}  // namespace
}  // namespace ostrel

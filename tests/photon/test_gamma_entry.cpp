// Tests of line iteration: iterator equality, parent and chain-parent isotopes, descriptions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "photon_test_support.h"

namespace ostrel {
namespace {

using testing_support::Iso;
using testing_support::PhotonSourceTest;

using IterationTest = PhotonSourceTest;

// No nuclide is added and nothing is aged before the lines are computed, so begin must already
// equal end. Both comparison operators and isValid are checked, because a loop may rely on one of
// them alone.
TEST_F(IterationTest, EmptyListIsEmptyToIterate) {
    photons().computeGammas(0);
    EXPECT_TRUE(photons().beginGammas() == photons().endGammas());
    EXPECT_FALSE(photons().beginGammas() != photons().endGammas());
    EXPECT_FALSE(photons().beginGammas().isValid());
    int steps = 0;
    for (auto line = photons().beginGammas(); line != photons().endGammas(); ++line) {
        ++steps;
    }
    EXPECT_EQ(steps, 0);
}

// Lines of 100 and 200 keV from one nuclide.
class TwoLinesTest : public PhotonSourceTest {
  protected:
    // The order matters: the mixture is aged before its lines are computed, and the selection
    // follows once there are lines to select from. Both energies are asked for, so the full and
    // the selected list each start at the 100 keV line, which the comparison across the lists
    // relies on.
    void SetUp() override {
        CIsotopeData& parent = addNuclide("Ir-192", 6.4e6);
        addMode(parent, "Pt-192", 1.0, {{100.0, 1.0}, {200.0, 2.0}});
        age({{"Ir-192", 1.0}});
        photons().computeGammas(0);
        photons().setBinning(CPhotonComputer::LINES, {0.0, 1000.0});
        photons().selectGammas(std::vector<double>{100.0, 200.0}, 0.1);
    }
};

TEST_F(TwoLinesTest, EqualityOfPositionsAndOfEnds) {
    // A default-constructed iterator belongs to no list, yet it equals another one; likewise the
    // ends of the full and the selected list compare equal. An end is therefore recognised by
    // being exhausted, not by the list it came from.
    const CPhotonComputer::CPhotonIterator end;
    EXPECT_TRUE(end == CPhotonComputer::CPhotonIterator());
    EXPECT_TRUE(photons().endGammas() == photons().endSelectedGammas());

    auto a = photons().beginGammas();
    auto b = photons().beginGammas();
    EXPECT_TRUE(a == b);
    ++b;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(b == photons().endGammas());
    // With two lines, the first step reached 200 keV and this one runs off the list, so b turns
    // from a position into an end.
    ++b;
    EXPECT_FALSE(b.isValid());
    EXPECT_TRUE(b == photons().endGammas());
    EXPECT_TRUE(b == photons().endSelectedGammas());
    // Comparisons with an exhausted iterator are made with the operands both ways round, so
    // equality has to be symmetric.
    EXPECT_TRUE(photons().endGammas() == b);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b == a);
    // Stepping an exhausted iterator leaves it exhausted.
    ++b;
    EXPECT_TRUE(b == photons().endGammas());

    // The same line in the other list is another position.
    EXPECT_FALSE(photons().beginGammas() == photons().beginSelectedGammas());
    EXPECT_EQ(photons().beginSelectedGammas()->getEnergy(), 100.0);
}

TEST_F(TwoLinesTest, CopiesKeepTheirLine) {
    auto line = photons().beginGammas();
    const CPhotonComputer::CPhotonIterator copy = line;
    // The entry is copied by value before the step, so moving the iterator on to 200 keV must
    // leave both this copy and the copied iterator at 100 keV.
    CPhotonComputer::CGammaEntry entry = *line;
    ++line;
    EXPECT_EQ(copy->getEnergy(), 100.0);
    EXPECT_EQ(entry.getEnergy(), 100.0);
    EXPECT_EQ(line->getEnergy(), 200.0);
    CPhotonComputer::CPhotonIterator assigned;
    // The target starts without any line, so assignment has to bring over the whole position, not
    // just refresh an existing one.
    assigned = line;
    EXPECT_TRUE(assigned == line);
    EXPECT_EQ((*assigned).getIntensity(), line->getIntensity());
    entry = *assigned;
    EXPECT_EQ(entry.getEnergy(), 200.0);
    EXPECT_EQ(entry.getParentIsotopes(), (std::set<CIsotope>{Iso("Ir-192")}));
}

// Lines of the same decays share their origin; a copy of an entry keeps its own after the
// iterator it came from has moved on and is gone.
TEST_F(TwoLinesTest, CopiesKeepTheirOriginWhenTheSourceIsGone) {
    std::vector<CPhotonComputer::CGammaEntry> entries;
    {
        auto line = photons().beginGammas();
        entries.push_back(*line);
        ++line;
        entries.push_back(*line);
        ++line;
        // Two steps exhaust the two-line list. Dereferencing the iterator is still allowed here
        // and shows an entry with no origin.
        EXPECT_TRUE(line->getParentDescription().empty());
        EXPECT_TRUE(line->getParentIsotopes().empty());
    }
    CPhotonComputer::CGammaEntry assigned;
    assigned = entries[1];
    for (const CPhotonComputer::CGammaEntry* entry : {&entries[0], &entries[1], &assigned}) {
        EXPECT_EQ(entry->getParentDescription(), "[ Ir-192 ] Ir-192 -> Pt-192");
        EXPECT_EQ(entry->getParentIsotopes(), (std::set<CIsotope>{Iso("Ir-192")}));
        // Ir-192 is both the input and the emitter, so it is its own chain parent.
        EXPECT_EQ(entry->getChainParentIsotopes(), (std::set<CIsotope>{Iso("Ir-192")}));
    }
    EXPECT_EQ(assigned.getEnergy(), 200.0);
}

TEST_F(IterationTest, DescribesTheChainParentAndTheDecay) {
    CIsotopeData& head = addNuclide("Th-228", 6.0e7);
    addMode(head, "Pb-212", 1.0);
    CIsotopeData& emitter = addNuclide("Pb-212", 3.8e4);
    addMode(emitter, "Bi-212", 1.0, {{238.6, 0.43}});
    // One year is about 3.2e7 s, roughly half the half-life of Th-228, so Pb-212 has grown in.
    // Th-228 has no lines of its own, which leaves the 238.6 keV line as the only one.
    age({{"Th-228", 1.0}}, 1.0);
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    const auto line = photons().beginGammas();
    EXPECT_EQ(line->getParentDescription(), "[ Th-228 ] Pb-212 -> Bi-212");
    EXPECT_EQ(line->getParentIsotopes(), (std::set<CIsotope>{Iso("Pb-212")}));
    EXPECT_EQ(line->getChainParentIsotopes(), (std::set<CIsotope>{Iso("Th-228")}));
}

// One line from two emitters, each reached from its own input nuclide.
TEST_F(IterationTest, LineOfTwoEmittersListsBothInNuclideOrder) {
    CIsotopeData& a = addNuclide("Ac-228", 2.2e4);
    addMode(a, "Th-228", 1.0, {{911.2, 0.26}});
    CIsotopeData& b = addNuclide("Bi-214", 1.2e3);
    addMode(b, "Po-214", 1.0, {{911.2, 0.01}});
    // Both emitters have a line at exactly 911.2 keV, and the two are merged into one entry that
    // keeps both origins. Bi-214 (Z 83) is listed before Ac-228 (Z 89), although Ac-228 was added
    // to the data first.
    age({{"Bi-214", 0.5}, {"Ac-228", 0.5}});
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    const auto line = photons().beginGammas();
    EXPECT_EQ(line->getParentIsotopes(), (std::set<CIsotope>{Iso("Bi-214"), Iso("Ac-228")}));
    EXPECT_EQ(line->getParentDescription(),
              "[ Bi-214, Ac-228 ] Bi-214 -> Po-214, Ac-228 -> Th-228");
}

TEST_F(IterationTest, ChainParentsOfAnEmitterReachedTwice) {
    CIsotopeData& u238 = addNuclide("U-238", 1.4e17, 238.0);
    addMode(u238, "Ra-226", 1.0);
    CIsotopeData& u235 = addNuclide("U-235", 2.2e16, 235.0);
    addMode(u235, "Ra-226", 1.0);
    CIsotopeData& radium = addNuclide("Ra-226", 5.0e10, 226.0);
    addMode(radium, "Rn-222", 1.0, {{186.2, 0.036}});
    age({{"U-238", 0.99}, {"U-235", 0.01}}, 1.0e3);
    photons().computeGammas(0);
    ASSERT_EQ(photons().getNGammas(), 1);
    const auto line = photons().beginGammas();
    // Ra-226 is reached through two chains but its decay is listed once; only the brackets name
    // both inputs. U-235 comes first although the input names U-238 first.
    EXPECT_EQ(line->getParentDescription(), "[ U-235, U-238 ] Ra-226 -> Rn-222");
}

// After the engine ages another input, the emitter has no solution: no chain parents.
TEST_F(IterationTest, EmitterWithoutSolutionHasNoChainParents) {
    CIsotopeData& emitter = addNuclide("Co-60", 1.66e8);
    addMode(emitter, "Ni-60", 1.0, {{1332.5, 1.0}});
    addNuclide("Fe-56", 0.0);
    age({{"Co-60", 1.0}});
    photons().computeGammas(0);
    // The lines are not computed again after this, so the table still holds the Co-60 line while
    // the engine only knows Fe-56. The emitter and its decay can still be told, but the chain
    // parents depend on the engine's present solutions. With none to list, the brackets enclose
    // just their two spaces.
    m_decay->clear();
    age({{"Fe-56", 1.0}});
    ASSERT_EQ(m_decay->getSolution(Iso("Co-60")), nullptr);
    const auto line = photons().beginGammas();
    EXPECT_TRUE(line->getChainParentIsotopes().empty());
    EXPECT_EQ(line->getParentIsotopes(), (std::set<CIsotope>{Iso("Co-60")}));
    EXPECT_EQ(line->getParentDescription(), "[  ] Co-60 -> Ni-60");
}

// The origins are worked out when a view first asks for them: views of one table read in
// several threads at once give each line the origin a view in one thread gives it.
TEST_F(IterationTest, ViewsOfOneTableInSeveralThreadsShowTheSameOrigins) {
    CIsotopeData& head = addNuclide("Th-228", 6.0e7);
    addMode(head, "Pb-212", 1.0, {{84.4, 0.01}});
    CIsotopeData& lead = addNuclide("Pb-212", 3.8e4);
    addMode(lead, "Bi-212", 1.0, {{238.6, 0.43}, {300.1, 0.03}});
    addMode(addNuclide("Ac-228", 2.2e4), "Th-228", 1.0, {{911.2, 0.26}, {84.4, 0.01}});
    addMode(addNuclide("Bi-214", 1.2e3), "Po-214", 1.0, {{911.2, 0.01}, {609.3, 0.45}});
    // The seven lines entered give five energies: 84.4 keV is shared by Th-228 and Ac-228, and
    // 911.2 keV by Ac-228 and Bi-214. Merged lines and lines with a single emitter are thus both
    // read concurrently.
    age({{"Th-228", 0.4}, {"Ac-228", 0.3}, {"Bi-214", 0.3}}, 1.0);
    photons().computeGammas(0);
    // Each call walks the table with its own iterator, so the threads share the table but no
    // position. The chain parents are appended to the description, so one string comparison covers
    // both.
    const auto originsOfEveryLine = [this] {
        std::vector<std::string> texts;
        for (auto line = photons().beginGammas(); line != photons().endGammas(); ++line) {
            texts.push_back(line->getParentDescription());
            for (const CIsotope& parent : line->getChainParentIsotopes()) {
                texts.back() += " " + parent.toString();
            }
        }
        return texts;
    };
    // The vector has its full size before any thread starts, so the references handed to the
    // threads stay valid and each thread writes to its own element.
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> threads;
    for (auto& texts : seen) {
        threads.emplace_back([&texts, &originsOfEveryLine] { texts = originsOfEveryLine(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // This pass runs only after the threads have been joined. Run earlier, it would have asked for
    // the origins first, and the threads would no longer meet them while they are being worked
    // out.
    const std::vector<std::string> alone = originsOfEveryLine();
    ASSERT_EQ(alone.size(), 5u);
    // The lowest energy, 84.4 keV, comes first. Ac-228 decays to Th-228, which is also an input
    // itself, so both are chain parents; the two names after the last decay are those the lambda
    // appended.
    EXPECT_EQ(alone[0], "[ Ac-228, Th-228 ] Ac-228 -> Th-228, Th-228 -> Pb-212 Ac-228 Th-228");
    for (const auto& texts : seen) {
        EXPECT_EQ(texts, alone);
    }
}

TEST_F(IterationTest, ResortedListIsWalkedInItsNewOrder) {
    CIsotopeData& parent = addNuclide("Ir-192", 6.4e6);
    addMode(parent, "Pt-192", 1.0, {{100.0, 1.0}, {200.0, 2.0}, {300.0, 0.5}});
    age({{"Ir-192", 1.0}});
    // Argument 1 puts the strongest line first: intensities 2.0, 1.0 and 0.5 give 200, 100, 300
    // keV. Argument 0, used below, sorts by rising energy.
    photons().computeGammas(1);
    EXPECT_EQ(lineEnergies(), (std::vector<double>{200.0, 100.0, 300.0}));
    // The iterator is taken before the list is computed again. The first place then goes to the
    // 100 keV line, so an entry that merely looked up its position in the new list would show 100
    // instead of 200.
    auto first = photons().beginGammas();
    photons().computeGammas(0);
    EXPECT_EQ(first->getEnergy(), 200.0);  // the entry still shows its line
    EXPECT_EQ(lineEnergies(), (std::vector<double>{100.0, 200.0, 300.0}));
}

}  // namespace
}  // namespace ostrel

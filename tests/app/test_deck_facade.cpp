// Tests of the binning hand-over, the line selection, the deck record and the line listing
// on a facade aged over a small database of real-shaped decay records.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bin_structures.h"
#include "deck_choices.h"
#include "deck_format.h"
#include "deck_test_support.h"
#include "export_outputs.h"
#include "facade/ostrel.h"
#include "line_listing.h"
#include "mc_input.h"
#include "mcnp_writer.h"
#include "nuclide/database_builder.h"
#include "output_files.h"
#include "program_exit.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::EnvironmentGuard;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WorkingDirectoryGuard;

constexpr double kYear = 3.15576e7;  // Julian year, s

CIsotope nuclide(const char* name) {
    return CIsotope().fromString(name);
}

// Fills the record in place and hands it back, so that the caller can add decay modes to it. The
// half-life is in seconds, and 0.0 is passed for the nuclides without decay. makeDatabase uses no
// returned reference after its next call of this function, and so does not rely on records staying
// where they are.
CIsotopeData& record(CIsotopeDatabase& database, const char* name, double halflife, double mass) {
    CIsotopeData& data = *database.accessIsotopeData(nuclide(name));
    CDatabaseBuilder::setIsotope(data, nuclide(name));
    CDatabaseBuilder::setHalflife(data, halflife);
    CDatabaseBuilder::setAtomicMass(data, mass);
    return data;
}

// Cs-137 -> Ba-137m -> Ba-137, Co-60 -> Ni-60 with a bremsstrahlung spectrum, Am-241 ->
// Np-237 (stable here). Half-lives, masses and the main lines rounded from ENDF/B-VIII.1.
std::unique_ptr<CIsotopeDatabase> makeDatabase() {
    auto database = std::make_unique<CIsotopeDatabase>();
    CIsotopeDatabase& db = *database;
    CIsotopeData& cs137 = record(db, "Cs137", 30.08 * kYear, 136.907089);
    // The two branches add up to 1. The 661.657 keV line hangs on the decay of Ba-137m and not on
    // Cs-137, so a Cs-137 source shows it only after the daughter has grown in.
    CDatabaseBuilder::addDecayMode(cs137, nuclide("Ba137m"), 0.947);
    CDatabaseBuilder::addDecayMode(cs137, nuclide("Ba137"), 0.053);
    CIsotopeData& ba137m = record(db, "Ba137m", 153.12, 136.905827);
    CDecayMode& transition = CDatabaseBuilder::addDecayMode(ba137m, nuclide("Ba137"), 1.0);
    CDatabaseBuilder::addPhoton(transition, CPhoton(661.657, 0.899, 0.003));
    record(db, "Ba137", 0.0, 136.905827);

    CIsotopeData& co60 = record(db, "Co60", 5.2714 * kYear, 59.933817);
    CDecayMode& beta = CDatabaseBuilder::addDecayMode(co60, nuclide("Ni60"), 1.0);
    CDatabaseBuilder::addPhoton(beta, CPhoton(1173.228, 0.9985, 0.0003));
    CDatabaseBuilder::addPhoton(beta, CPhoton(1332.492, 0.999826, 0.00001));
    // Nine edges enclose eight values: 7.3e-3 belongs to 0-40 keV and 1.5e-5 to 280-318 keV. The
    // binned results checked in the tests have a different layout, with as many values as edges.
    CDatabaseBuilder::setBrem(beta, {0.0, 40.0, 80.0, 120.0, 160.0, 200.0, 240.0, 280.0, 318.0},
                              {7.3e-3, 3.8e-3, 2.0e-3, 9.8e-4, 4.6e-4, 2.0e-4, 7.3e-5, 1.5e-5});
    record(db, "Ni60", 0.0, 59.930786);

    CIsotopeData& am241 = record(db, "Am241", 432.6 * kYear, 241.056829);
    CDecayMode& alpha = CDatabaseBuilder::addDecayMode(am241, nuclide("Np237"), 1.0);
    CDatabaseBuilder::addPhoton(alpha, CPhoton(59.5409, 0.359, 0.01));
    record(db, "Np237", 0.0, 237.048173);
    return database;
}

class DeckFacade : public ::testing::Test {
  protected:
    // Loads and ages a problem written in the configuration language.
    void load(const std::string& problem) {
        // The database goes in before the problem is read, as the nuclides named there are looked
        // up in it. Loading computes no lines yet: tests that need them call computeGammas
        // afterwards, once the bin edges are set. A failed ASSERT here leaves only load(), not the
        // calling test.
        m_source.getDecayComputer().initialize(m_database.get());
        std::istringstream in(problem);
        ASSERT_TRUE(m_source.loadConfig(in));
    }

    CPhotonComputer& photons() { return m_source.getPhotonComputer(); }

    // Works on the range of all lines as well as on that of the selected ones, and keeps the order
    // of iteration.
    std::vector<double> energiesOf(CPhotonComputer::CPhotonIterator line,
                                   const CPhotonComputer::CPhotonIterator& end) {
        std::vector<double> energies;
        for (; line != end; ++line) {
            energies.push_back(line->getEnergy());
        }
        return energies;
    }

    // Compares energies exactly, which works because the tests pass the same literals that
    // makeDatabase stores. Expected intensities are thus taken from the aged source itself and
    // need no decay calculation here. A missing line is a recorded failure, so a returned 0.0
    // without one means a line that exists with zero intensity.
    double intensityAt(double energy) {
        for (auto line = photons().beginGammas(); line != photons().endGammas(); ++line) {
            if (line->getEnergy() == energy) {
                return line->getIntensity();
            }
        }
        ADD_FAILURE() << "no line at " << energy;
        return 0.0;
    }

    // Sets only the energy window, in keV. The other options keep their defaults, with which no
    // line is binned and the bremsstrahlung is left out.
    Options window(double min, double max) {
        Options options;
        options.m_eMin = min;
        options.m_eMax = max;
        return options;
    }

    // Declared before m_source, which is given a raw pointer to it, so that the database is
    // destroyed after its user.
    std::unique_ptr<CIsotopeDatabase> m_database = makeDatabase();
    COstrel m_source;
};

// Kind 3 divides the range from min to max into nBins bins of equal width: 2 bins from 0 to 100
// give the edges 0, 50 and 100.
Options::SubOptions equalBins(int nBins, double min, double max) {
    Options::SubOptions sub;
    sub.m_kind = 3;
    sub.m_nBins = nBins;
    sub.m_min = min;
    sub.m_max = max;
    return sub;
}

TEST_F(DeckFacade, ApplyBinningSetsTheEdgesOfTheChosenSubject) {
    load("Cs137 100 Age 1");
    // Default sub-options choose no structure, and the edges must stay empty.
    Options::SubOptions none;
    ApplyBinning(m_source, none, CPhotonComputer::LINES);
    EXPECT_TRUE(photons().getBinnedGammas().m_edges.empty());
    Options::SubOptions kova;
    // Kind 5 takes its edges from the fixed table that KovaBinEdges returns; the count and range
    // fields are left alone.
    kova.m_kind = 5;
    ApplyBinning(m_source, kova, CPhotonComputer::LINES);
    EXPECT_EQ(photons().getBinnedGammas().m_edges, KovaBinEdges());
    // Setting the edges also sizes the values. They are all zero because no lines have been
    // computed yet.
    EXPECT_EQ(photons().getBinnedGammas().m_values, std::vector<double>(66, 0.0));
    // The subject argument keeps the two structures apart: binning the lines must not touch the
    // bremsstrahlung.
    EXPECT_TRUE(photons().getBrem().m_edges.empty());
    ApplyBinning(m_source, equalBins(2, 0.0, 100.0), CPhotonComputer::BREM);
    EXPECT_EQ(photons().getBrem().m_edges, (std::vector<double>{0.0, 50.0, 100.0}));
}

TEST_F(DeckFacade, AllLinesDiscreteInsideTheWindow) {
    load("Cs137 50 Co60 40 Am241 10 Age 1");
    photons().computeGammas(0);
    Options options = window(90.0, 3300.0);
    ApplyLineSelection(m_source, options);  // mode 0: nothing selected, nothing binned
    MCInput mc;
    FillMCInput(m_source, options, mc);
    // The 59.5409 keV line of Am-241 is below the window's 90 keV and drops out. The other three
    // are in order of energy.
    EXPECT_EQ(mc.m_lineEnergies, (std::vector<double>{661.657, 1173.228, 1332.492}));
    // Fatal, because the next lines index the vector.
    ASSERT_EQ(mc.m_lineIntensities.size(), 3u);
    EXPECT_EQ(mc.m_lineIntensities[0], intensityAt(661.657));
    EXPECT_EQ(mc.m_lineIntensities[2], intensityAt(1332.492));
    EXPECT_TRUE(mc.m_binEdges.empty());
    EXPECT_TRUE(mc.m_binIntensities.empty());
    EXPECT_TRUE(mc.m_bremEdges.empty());
    EXPECT_EQ(mc.m_lineTotal, SumArray(mc.m_lineIntensities));
    EXPECT_EQ(mc.m_binTotal, 0.0);
    // Exact equality is in order here: the other two parts are empty, so nothing is added that
    // could round.
    EXPECT_EQ(mc.m_grandTotal, mc.m_lineTotal);
    // Each window contributes a lower and an upper edge, so 2 + 5 * 2 = 12.
    EXPECT_EQ(mc.m_unscatteredTally.size(), 12u);  // 2 ends, 5 windows
}

TEST_F(DeckFacade, ALineAtAWindowEndIsDiscreteWithoutATallyWindow) {
    load("Cs137 100 Age 1");
    photons().computeGammas(0);
    // The lower end of the window is exactly the line's energy. The end counts as inside, so the
    // line is kept as discrete.
    const Options options = window(661.657, 3300.0);
    MCInput mc;
    FillMCInput(m_source, options, mc);
    EXPECT_EQ(mc.m_lineEnergies, (std::vector<double>{661.657}));
    // A window around 661.657 would start below the first edge and break the rising order, so none
    // is made. The one at 2614.35 keV is there although the problem has no such line; it reaches
    // one millionth of the energy, about 0.0026 keV, to either side.
    EXPECT_EQ(mc.m_unscatteredTally,
              (std::vector<double>{661.657, 2614.35 * 0.999999, 2614.35 * 1.000001, 3300.0}));
}

TEST_F(DeckFacade, AllLinesBinned) {
    load("Cs137 50 Co60 40 Am241 10 Age 1");
    // The edges come first, as computeGammas sorts the lines into them. The selection follows it,
    // because it picks from the computed lines. The other tests with bins keep the same order.
    ApplyBinning(m_source, equalBins(4, 100.0, 1300.0), CPhotonComputer::LINES);
    photons().computeGammas(0);
    Options options = window(100.0, 1300.0);
    // Mode 10 sends every line to the bins, which leaves the discrete lists empty.
    options.m_lineMode = 10;
    ApplyLineSelection(m_source, options);
    MCInput mc;
    FillMCInput(m_source, options, mc);
    EXPECT_TRUE(mc.m_lineEnergies.empty());
    EXPECT_TRUE(mc.m_lineIntensities.empty());
    // Bins 100-400-700-1000-1300: 661.657 in bin 2, 1173.228 in bin 4; 1332.492 and the
    // 59.5 keV line lie outside and are in neither source.
    EXPECT_EQ(mc.m_binEdges, (std::vector<double>{100.0, 400.0, 700.0, 1000.0, 1300.0}));
    // There is one value for each edge: value i covers the bin from edge i-1 to edge i, and value
    // 0 is a leading zero with no bin. The value at index 2 is therefore the bin from 400 to 700
    // keV.
    ASSERT_EQ(mc.m_binIntensities.size(), 5u);
    EXPECT_EQ(mc.m_binIntensities[0], 0.0);
    EXPECT_EQ(mc.m_binIntensities[1], 0.0);
    EXPECT_DOUBLE_EQ(mc.m_binIntensities[2], intensityAt(661.657));
    EXPECT_EQ(mc.m_binIntensities[3], 0.0);
    EXPECT_DOUBLE_EQ(mc.m_binIntensities[4], intensityAt(1173.228));
    EXPECT_EQ(mc.m_binTotal, SumArray(mc.m_binIntensities));
}

TEST_F(DeckFacade, TrailingEmptyBinsAreDropped) {
    load("Cs137 100 Age 1");
    ApplyBinning(m_source, equalBins(4, 100.0, 1300.0), CPhotonComputer::LINES);
    photons().computeGammas(0);
    Options options = window(100.0, 1300.0);
    options.m_lineMode = 10;
    ApplyLineSelection(m_source, options);
    MCInput mc;
    FillMCInput(m_source, options, mc);
    // The bins above 700 keV hold nothing and go, together with their edges. Only the empty tail
    // is cut: in the test above, the empty bin from 700 to 1000 keV stays because a filled one
    // follows it.
    EXPECT_EQ(mc.m_binEdges, (std::vector<double>{100.0, 400.0, 700.0}));
    EXPECT_EQ(mc.m_binIntensities.size(), 3u);
}

TEST_F(DeckFacade, AUserLineListKeepsItsLinesDiscreteAndBinsTheRest) {
    ScratchDirectory scratch;
    WorkingDirectoryGuard cwd(scratch.path());
    // With the variable unset and the scratch directory current, lines.dat is found as a user file
    // in the working directory.
    EnvironmentGuard home("OSTREL_HOME", std::nullopt);
    // Four lines of heading, the number of energies, a line of text, then the energies. The first
    // is given as 661.6 on purpose: it must still pick the line at 661.657, so an exact match is
    // not required.
    scratch.write("lines.dat", "a\nb\nc\nd\n2\nenergies\n661.6\n59.5409\n");
    load("Cs137 50 Co60 40 Am241 10 Age 1");
    ApplyBinning(m_source, equalBins(4, 100.0, 2100.0), CPhotonComputer::LINES);
    photons().computeGammas(0);
    Options options = window(100.0, 2100.0);
    options.m_lineMode = 2;
    options.m_lineFile = "lines.dat";
    ApplyLineSelection(m_source, options);
    // The selection comes out by rising energy, although the file lists the higher energy first.
    EXPECT_EQ(energiesOf(photons().beginSelectedGammas(), photons().endSelectedGammas()),
              (std::vector<double>{59.5409, 661.657}));
    MCInput mc;
    FillMCInput(m_source, options, mc);
    // The selected 59.5 keV line lies outside the window and the bins: in neither source.
    EXPECT_EQ(mc.m_lineEnergies, (std::vector<double>{661.657}));
    // Four values stand for three bins and the leading zero. Each bin is 500 keV wide, and the
    // fourth, from 1600 to 2100 keV, is empty and dropped.
    ASSERT_EQ(mc.m_binIntensities.size(), 4u);  // bins 100-600-1100-1600-2100, last empty
    EXPECT_EQ(mc.m_binIntensities[1], 0.0);
    // The bin from 600 to 1100 keV held only the 661.657 line. That line is now discrete and has
    // been taken out of the bin, so it is not counted twice.
    EXPECT_DOUBLE_EQ(mc.m_binIntensities[2], 0.0);
    // Both Co-60 lines fall between 1100 and 1600 keV. Neither is in the list, so their sum stays
    // in the bin.
    EXPECT_DOUBLE_EQ(mc.m_binIntensities[3], intensityAt(1173.228) + intensityAt(1332.492));
    EXPECT_DOUBLE_EQ(mc.m_grandTotal, mc.m_lineTotal + mc.m_binTotal);
}

TEST_F(DeckFacade, BremsstrahlungOnlyWhenTheProblemHasIt) {
    load("Co60 100 Age 1");
    ApplyBinning(m_source, equalBins(5, 0.0, 300.0), CPhotonComputer::BREM);
    photons().computeGammas(0);
    // Makes sure that the problem has a bremsstrahlung spectrum. Without this the empty result
    // below could come from the source and would say nothing about the option.
    ASSERT_GT(photons().getBremIntensity(), 0.0);
    Options options = window(90.0, 3300.0);
    // The default options leave m_brem off, and the computed spectrum must not reach the record.
    MCInput without;
    FillMCInput(m_source, options, without);
    EXPECT_TRUE(without.m_bremEdges.empty());
    EXPECT_TRUE(without.m_bremIntensities.empty());
    EXPECT_EQ(without.m_bremTotal, 0.0);
    options.m_brem = true;
    MCInput with;
    FillMCInput(m_source, options, with);
    EXPECT_FALSE(with.m_bremEdges.empty());
    // Same layout as for the binned lines: one value for each edge, with a leading zero.
    EXPECT_EQ(with.m_bremEdges.size(), with.m_bremIntensities.size());
    EXPECT_EQ(with.m_bremIntensities.front(), 0.0);
    // The total handed over must agree with the source's own figure, so regrouping the spectrum
    // into 60 keV bins loses nothing.
    EXPECT_DOUBLE_EQ(with.m_bremTotal, photons().getBremIntensity());
    EXPECT_DOUBLE_EQ(with.m_grandTotal, with.m_lineTotal + with.m_bremTotal);
}

// Several lines of one bin, all kept discrete: subtracting them again from the bin leaves a
// rounding residue that may fall below zero; the deck gets an empty bin instead.
TEST_F(DeckFacade, NoBinnedIntensityIsNegative) {
    ScratchDirectory scratch;
    WorkingDirectoryGuard cwd(scratch.path());
    EnvironmentGuard home("OSTREL_HOME", std::nullopt);
    scratch.write("lines.dat", "a\nb\nc\nd\n3\nenergies\n661.657\n1173.228\n1332.492\n");
    int negativeResidues = 0;
    // Different mixtures and ages give different intensities, and with them different rounding
    // when the sum is formed and taken apart again.
    for (const char* problem : {"Cs137 30 Co60 70 Age 1", "Cs137 41 Co60 59 Age 3.7",
                                "Cs137 77 Co60 23 Age 12", "Cs137 13 Co60 87 Age 0.3"}) {
        // A fresh source for each problem instead of the fixture's, so that no bins or selection
        // carry over from the round before. The database is shared.
        COstrel source;
        source.getDecayComputer().initialize(m_database.get());
        std::istringstream in(problem);
        ASSERT_TRUE(source.loadConfig(in));
        // A single bin from 600 to 1400 keV holds all three lines, and all three are in the list.
        // The exact result would be 0, so whatever is left in raw[1] is rounding.
        ApplyBinning(source, equalBins(1, 600.0, 1400.0), CPhotonComputer::LINES);
        source.getPhotonComputer().computeGammas(0);
        Options options = window(600.0, 1400.0);
        options.m_lineMode = 2;
        options.m_lineFile = "lines.dat";
        ApplyLineSelection(source, options);
        // The values as the photon computer holds them, residue included. FillMCInput must not
        // pass on a negative one.
        const std::vector<double>& raw = source.getPhotonComputer().getBinnedGammas().m_values;
        negativeResidues += raw[1] < 0.0 ? 1 : 0;
        MCInput mc;
        FillMCInput(source, options, mc);
        for (const double value : mc.m_binIntensities) {
            EXPECT_GE(value, 0.0) << problem;
        }
        EXPECT_GE(mc.m_binTotal, 0.0);
        EXPECT_EQ(mc.m_lineEnergies.size(), 3u);
    }
    // Recorded with the test result and not checked: whether a residue falls below zero depends on
    // the rounding, so no particular count can be required.
    RecordProperty("negative residues", negativeResidues);
}

// The combined source over the line modes and the bremsstrahlung switch: SI4 lists the
// sections the deck holds, SP4 their integrated intensities.
struct SCombinedCase {
    const char* name;
    int lineMode;
    bool brem;
    // Section numbers in rising order: 1 holds the discrete lines, 2 the binned lines and 3 the
    // bremsstrahlung. The test uses each number, less one, as an index into its totals.
    std::vector<int> sections;
};

// The case as its test's name shows it.
void PrintTo(const SCombinedCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the fixture, so each case gets a new source and a new database.
class DeckCombinedSource : public DeckFacade,
                           public ::testing::WithParamInterface<SCombinedCase> {};

// The numbers after a card's label on its first line.
std::vector<std::string> cardWords(const std::string& deck, const std::string& label) {
    // The newline in front ties the label to the start of a line, so the same letters further
    // along a card do not match. A missing card gives an empty list, which then fails the
    // comparison in the test.
    const std::size_t start = deck.find("\n" + label);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = deck.find('\n', start + 1);
    // The match begins at the newline, hence the extra 1. For "\nSI4 S 1 3\n", start is 0 and end
    // is 10: the text begins at index 4 and is 10 - 0 - 1 - 3 = 6 characters long, " S 1 3".
    // Should the card be the last line without a newline, substr stops at the end of the deck.
    std::istringstream words(deck.substr(start + 1 + label.size(), end - start - 1 - label.size()));
    std::vector<std::string> result;
    for (std::string word; words >> word;) {
        result.push_back(word);
    }
    return result;
}

TEST_P(DeckCombinedSource, ListsTheSectionsWithTheirTotals) {
    ScratchDirectory scratch;
    WorkingDirectoryGuard cwd(scratch.path());
    EnvironmentGuard home("OSTREL_HOME", std::nullopt);
    scratch.write("lines.dat", "a\nb\nc\nd\n1\nenergies\n661.657\n");
    const SCombinedCase& c = GetParam();
    // The problem and the deck option are switched together: without bremsstrahlung it is turned
    // off in the configuration as well.
    load(std::string(c.brem ? "" : "brem off ") + "Cs137 50 Co60 40 Am241 10 Age 1");
    Options options = window(100.0, 2100.0);
    options.m_brem = c.brem;
    options.m_lineMode = c.lineMode;
    options.m_lineFile = "lines.dat";
    ApplyBinning(m_source, equalBins(5, 0.0, 300.0), CPhotonComputer::BREM);
    // Edges for the lines are set only where some lines go into bins. With all lines discrete the
    // structure stays empty, and the deck has no section 2.
    if (c.lineMode != kAllDiscrete) {
        ApplyBinning(m_source, equalBins(4, 100.0, 2100.0), CPhotonComputer::LINES);
    }
    photons().computeGammas(0);
    ApplyLineSelection(m_source, options);
    MCInput mc;
    FillMCInput(m_source, options, mc);
    std::ostringstream deck;
    MCNPWriter().write(deck, mc, std::string());

    // Ordered by section number, so section n has its total at index n - 1.
    const double totals[] = {mc.m_lineTotal, mc.m_binTotal, mc.m_bremTotal};
    // The words expected after the labels begin with the card's option letter: S on SI4 says that
    // the entries are numbers of other distributions, D on SP4 that they are bin probabilities.
    std::vector<std::string> numbers{"S"};
    std::vector<std::string> weights{"D"};
    for (const int section : c.sections) {
        numbers.push_back(std::to_string(section));
        const std::string weight = CardValue(totals[section - 1]);
        // CardValue may pad with blanks in front, whereas cardWords splits at blanks and returns
        // bare words. The padding has to go before the two can be compared.
        weights.push_back(weight.substr(weight.find_first_not_of(' ')));
        // A section is listed for its share of the source, so a total of zero would mean that the
        // case does not exercise it.
        EXPECT_GT(totals[section - 1], 0.0) << "section " << section;
        EXPECT_NE(deck.str().find("\nSI" + std::to_string(section)), std::string::npos);
    }
    EXPECT_EQ(cardWords(deck.str(), "SI4"), numbers);
    EXPECT_EQ(cardWords(deck.str(), "SP4"), weights);
}

// With the user list, 661.657 keV is discrete and the two Co-60 lines fall into the bins, so
// together with the bremsstrahlung all three sections occur. The Am-241 line is outside the window
// in every case. The last argument turns the case names into test name suffixes, which googletest
// requires to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    LineModes, DeckCombinedSource,
    ::testing::Values(SCombinedCase{"AllDiscrete", kAllDiscrete, false, {1}},
                      SCombinedCase{"AllDiscreteWithBrem", kAllDiscrete, true, {1, 3}},
                      SCombinedCase{"AllBinned", kAllBinned, false, {2}},
                      SCombinedCase{"AllBinnedWithBrem", kAllBinned, true, {2, 3}},
                      SCombinedCase{"UserListWithBrem", kUserListDiscrete, true, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// At age 0 the daughter Ba-137m has not grown in: its line has intensity 0, which is no
// source. The deck and the listing leave it out, and the listing says so.
TEST_F(DeckFacade, LinesOfZeroIntensityAreLeftOut) {
    load("Cs137 50 Co60 50 Age 0");
    photons().computeGammas(0);
    // Checks two things at once: the line is present in the table, or intensityAt would record a
    // failure, and its intensity is exactly zero. The tests below then show that it was left out
    // and not merely absent.
    ASSERT_EQ(intensityAt(661.657), 0.0);
    MCInput mc;
    FillMCInput(m_source, window(90.0, 3300.0), mc);
    EXPECT_EQ(mc.m_lineEnergies, (std::vector<double>{1173.228, 1332.492}));
    EXPECT_EQ(mc.m_lineIntensities.size(), 2u);
    std::ostringstream listing;
    WriteLineListing(listing, "report\n", m_source);
    // The search text has the four decimals with which the listing prints energies.
    EXPECT_EQ(listing.str().find("661.6570"), std::string::npos);
    // The note stands once, between the rule of equals signs and the first table, and counts one
    // line for both listings.
    EXPECT_NE(
        listing.str().find(std::string(55, '=') + "\nLines of zero intensity left out of both "
                                                  "listings: 1\nSorted by Energy:\n"),
        std::string::npos);
}

// Am-241's 59.5 keV line lies below the window of 90 to 3300 keV: the decks carry only part
// of the emission, and the note says how much and which window cut the rest.
TEST_F(DeckFacade, ADeckShareBelow99PercentIsNoted) {
    load("Cs137 50 Am241 50 Age 1");
    photons().computeGammas(0);
    MCInput mc;
    FillMCInput(m_source, window(90.0, 3300.0), mc);
    // The total covers the lines outside the window too, so the Am-241 line lowers the share.
    const double share = 100.0 * mc.m_grandTotal / photons().getTotalIntensity();
    ASSERT_LT(share, 99.0);
    std::ostringstream expected;
    // Written with the default format of a stream, six significant digits, so the note must use
    // the same. The window's ends then appear without decimals, as 90 and 3300.
    expected << "Decks carry " << share
             << "% of the emission; the window 90-3300 keV cuts the rest.";
    EXPECT_EQ(DeckShareNote(mc), expected.str());
    MCInput wide;
    // Lowering the window to 50 keV lets the 59.5409 line in. The decks then carry everything, and
    // the note is an empty string.
    FillMCInput(m_source, window(50.0, 3300.0), wide);
    EXPECT_EQ(DeckShareNote(wide), "");
}

// Spells out the row's format separately from the listing's code, so a changed width or precision
// shows up as a difference. Only the two numbers go through the fixed buffer; the description is
// appended afterwards and can have any length.
std::string energyRow(double energy, double intensity, const std::string& description) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%10.4f %12.5e | ", energy, intensity);
    return buffer + description + "\n";
}

// The same two numbers in the other order, each keeping its own width and precision.
std::string intensityRow(double energy, double intensity, const std::string& description) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%12.5e %10.4f | ", intensity, energy);
    return buffer + description + "\n";
}

// The tests compare the whole file with these texts, so any change of wording or spacing in the
// listing has to be repeated here.
const char* const kEnergyHeader =
    "Sorted by Energy:\n"
    " Energy   Intensity   Originating Initial Isotopes and Decay(s)\n"
    "-------- ------------ ----------------------------------------------\n";
const char* const kIntensityHeader =
    "Sorted by Intensity:\n"
    " Intensity    Energy  Originating Initial Isotopes and Decay(s)\n"
    "------------ -------- ----------------------------------------------\n";
const char* const kEquals = "=======================================================\n";

// The listing staged as the program stages it, in the directory of `file`.
void writeListing(const std::filesystem::path& file, const std::string& report,
                  const COstrel& source) {
    // Only the directory of `file` is used. The name comes from the "listing" output format, so
    // the callers must ask for output.lin to read back what was written.
    OutputFiles files(file.parent_path().string());
    WriteLineListing(OpenOutput(files, OutputFormatNamed("listing")), report, source);
    // Needed before a caller reads the file, since the output is staged until then. If opening
    // throws, this line is not reached.
    files.commit();
}

TEST_F(DeckFacade, TheListingHoldsEveryLineByEnergyAndByIntensity) {
    load("Cs137 50 Co60 50 Age 1");
    photons().computeGammas(0);
    ScratchDirectory scratch;
    const std::string file = (scratch.path() / "output.lin").string();
    writeListing(file, "report line\n", m_source);
    const double cs = intensityAt(661.657);
    const double co1 = intensityAt(1173.228);
    const double co2 = intensityAt(1332.492);
    // The expected text below relies on this order of intensities. Here it is the reverse of the
    // order by energy, so the two tables cannot be mistaken for each other.
    ASSERT_GT(co2, co1);
    ASSERT_GT(co1, cs);
    // The nuclide put into the source stands in brackets, followed by the decay that emits the
    // line. The two differ here, as the line of a Cs-137 source comes from its daughter.
    const std::string ba = "[ Cs-137 ] Ba-137m -> Ba-137";
    const std::string ni = "[ Co-60 ] Co-60 -> Ni-60";
    EXPECT_EQ(ReadFile(file), std::string("report line\n") + kEquals + kEnergyHeader +
                                  energyRow(661.657, cs, ba) + energyRow(1173.228, co1, ni) +
                                  energyRow(1332.492, co2, ni) + kIntensityHeader +
                                  intensityRow(1332.492, co2, ni) +
                                  intensityRow(1173.228, co1, ni) + intensityRow(661.657, cs, ba));
    // The listing only reads the source: the table keeps its order by energy.
    EXPECT_EQ(photons().beginGammas()->getEnergy(), 661.657);
}

TEST_F(DeckFacade, AListingWithoutLinesHoldsOnlyTheHeaders) {
    // Ni-60 has no decay modes in the database, so there are no lines to list. The note on lines
    // of zero intensity is missing as well, because none were left out.
    load("Ni60 100 Age 1");
    ScratchDirectory scratch;
    const std::string file = (scratch.path() / "output.lin").string();
    writeListing(file, "report\n", m_source);
    EXPECT_EQ(ReadFile(file), std::string("report\n") + kEquals + kEnergyHeader + kIntensityHeader);
}

TEST_F(DeckFacade, AListingThatCannotBeOpenedEndsTheRun) {
    load("Cs137 100 Age 1");
    ScratchDirectory scratch;
    // The directory "missing" is not created, so the listing has nowhere to go and opening it has
    // to fail.
    const std::string file = (scratch.path() / "missing" / "output.lin").string();
    CapturedOutput output;
    try {
        writeListing(file, "report\n", m_source);
        // Ends the test when no exception comes, so the messages below are compared only after a
        // real failure.
        FAIL() << "the listing was written";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.m_status, -1);
    }
    EXPECT_EQ(output.err.text(), "Unable to open lines file\n");
    EXPECT_EQ(output.out.text(), "");
}

}  // namespace
}  // namespace ostrel

// Tests of the conversion of data directories into isotope databases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "legacy/legacy_brem_reader.h"
#include "legacy/legacy_convert.h"
#include "legacy_test_support.h"
#include "nuclide/database_builder.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

using test::CerrCapture;
using test::Fixture;
using test::ScratchDir;
using test::ShownText;

// Spelled out here, not taken from the library, so that a change of the wording shows up in
// NoData. It ends in a newline that kNoDataFilesMessage lacks, which is why the comparison there
// adds one.
constexpr const char* kNoDataMessage =
    "Unable to read legacy DB files; Check OSTREL_DATA or OSTREL_LEGACYDATA environment "
    "variable.\n";

// Nothing here checks that the name was understood, so callers pass spellings such as "Pa-234m",
// with the isomer letter after the mass number.
CIsotope Nuclide(const char* name) {
    CIsotope isotope;
    isotope.fromString(name);
    return isotope;
}

// A line as the data files give it: energy (keV), intensity and its uncertainty in percent; the
// relative uncertainty adds the chain file's common one in quadrature.
struct ExpectedPhoton {
    // Compared in the order the decay mode holds its photons, so the lists below must keep that
    // order.
    double energy;
    double percent;
    // On the same scale as percent, not relative to it: 3.665 with 0.389 means 3.665 % +- 0.389 %.
    // ExpectDatabase divides this by percent, so percent must not be 0.
    double errorPercent;
};

// One expected decay mode. A bremBins of 0 stands for a mode without spectrum bins, and an empty
// photons list for a mode that must exist but carry no lines.
struct ExpectedMode {
    const char* daughter;
    double branchFraction;
    int bremBins;
    std::vector<ExpectedPhoton> photons;
};

// One expected record. A half-life or mass of 0.0 means the conversion set none, and an empty
// modes list means the nuclide appears just as the end of a link.
struct ExpectedRecord {
    const char* nuclide;
    double halflife;
    double atomicMass;
    std::vector<ExpectedMode> modes;
};

// Walks the database and the expected list side by side, so records, modes and photons must be
// listed in the order the database yields them. The ASSERT lines leave this helper alone when they
// fail; the calling test goes on after it. commonRelError is a fraction, 0.02 for 2 %, and applies
// to all lines of the database.
void ExpectDatabase(const CIsotopeDatabase& database, const std::vector<ExpectedRecord>& records,
                    double commonRelError) {
    // Checked before the walk, since the loop follows the expected list and would not notice
    // surplus records at the end of the database.
    ASSERT_EQ(database.getNIsotopes(), static_cast<int>(records.size()));
    auto it = database.isotopesBegin();
    for (const ExpectedRecord& expected : records) {
        SCOPED_TRACE(expected.nuclide);
        ASSERT_NE(it, database.isotopesEnd());
        const CIsotopeData& record = *it->second;
        EXPECT_EQ(it->first, Nuclide(expected.nuclide)) << "records in nuclide order";
        EXPECT_EQ(record.getIsotope(), it->first);
        EXPECT_STREQ(record.getName(), expected.nuclide);
        EXPECT_DOUBLE_EQ(record.getHalflife(), expected.halflife);
        EXPECT_DOUBLE_EQ(record.getAtomicMass(), expected.atomicMass);
        // Must hold before the inner loop, which dereferences and advances the mode iterator once
        // for each expected mode without comparing it to the end.
        ASSERT_EQ(record.getNDecayModes(), static_cast<int>(expected.modes.size()));
        auto mode = record.decaysBegin();
        for (const ExpectedMode& expectedMode : expected.modes) {
            SCOPED_TRACE(expectedMode.daughter);
            EXPECT_EQ(mode->getDaughter(), Nuclide(expectedMode.daughter));
            EXPECT_DOUBLE_EQ(mode->getBranchFraction(), expectedMode.branchFraction);
            EXPECT_EQ(mode->getNBremBins(), expectedMode.bremBins);
            // Converted modes carry no decay type of their own; -1 is what the conversion is
            // expected to leave in that field.
            EXPECT_EQ(CDatabaseBuilder::type(*mode), -1);
            // Guards the photon iterator in the same way as the mode count above, and also catches
            // lines that should have been left out.
            ASSERT_EQ(mode->endPhotons() - mode->beginPhotons(),
                      static_cast<long>(expectedMode.photons.size()));
            auto photon = mode->beginPhotons();
            for (const ExpectedPhoton& line : expectedMode.photons) {
                EXPECT_DOUBLE_EQ(photon->getEnergy(), line.energy);
                EXPECT_DOUBLE_EQ(photon->getFraction(), line.percent / 100);
                const double own = line.errorPercent / line.percent;
                // Squares and a root leave rounding differences, hence a tolerance instead of
                // EXPECT_DOUBLE_EQ. For 3.665 +- 0.389 with a common 0.02, own is 0.1061 and the
                // expected value sqrt(0.01127 + 0.0004) = 0.1080. With a common error of 0 the
                // result is just own.
                EXPECT_NEAR(CDatabaseBuilder::relError(*photon),
                            std::sqrt(own * own + commonRelError * commonRelError), 1e-14);
                ++photon;
            }
            ++mode;
        }
        ++it;
    }
}

// Two links, U-238 to Th-234 and Th-234 to Pa-234m, must give three records, because the last
// daughter gets one too. Records come sorted by element first, so Th-234 and Pa-234m stand before
// the head of the chain, U-238.
TEST(ConvertLegacy, UraniumChainGivesThreeRecords) {
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("uranium")));
    ASSERT_NE(database, nullptr);
    // Th-234's mass comes from its gamma file through the atomic-mass lookup; no file of Pa-234m
    // is read, so it has none. Both links use U238.GAM's common uncertainty of 2 %.
    ExpectDatabase(*database,
                   {{"Th-234",
                     2082240.0,
                     234.043599801,
                     {{"Pa-234m",
                       1.0,
                       0,
                       {{63.29, 3.665, 0.389}, {92.38, 2.13, 0.203}, {92.80, 2.1, 0.201}}}}},
                    {"Pa-234m", 0.0, 0.0, {}},
                    {"U-238",
                     1.40999e17,
                     238.050786936,
                     {{"Th-234", 1.0, 0, {{49.55, 0.064, 0.008}, {113.5, 0.0102, 0.0015}}}}}},
                   0.02);
}

// Changes one flag in a copy of the uranium chain file and converts the copy. The excluded link
// must lose its decay mode but still set the parent's half-life, create the daughter and let the
// chain go on to the next link.
TEST(ConvertLegacy, AnExcludedLinkStillCreatesTheDaughter) {
    ScratchDir dir;
    std::string text = test::ReadText(Fixture("uranium") + "/U238.GAM");
    // The match includes the leading blanks, so member is the start of the text that the offset 86
    // counts from.
    const std::size_t member = text.find("   1 U-238");
    ASSERT_NE(member, std::string::npos);
    // Makes sure the offset still hits the flag. If the fixture's columns moved, the edit below
    // would change some other character and the test would prove nothing.
    ASSERT_EQ(text[member + 86], 'Y');
    // One character replaces another, so the columns after it stay where they were.
    text[member + 86] = 'N';
    dir.write("U238.GAM", text);
    dir.copyFixture("uranium", "TH234.GAM");
    dir.write("Index", "U238\n");
    const auto database = ConvertLegacy(DatabaseId(0, dir.str()));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* u238 = database->getIsotopeData(Nuclide("U-238"));
    ASSERT_NE(u238, nullptr);
    EXPECT_EQ(u238->getNDecayModes(), 0);
    EXPECT_DOUBLE_EQ(u238->getHalflife(), 1.40999e17);
    const CIsotopeData* th234 = database->getIsotopeData(Nuclide("Th-234"));
    ASSERT_NE(th234, nullptr);
    // The exclusion belongs to the single link: Th-234 keeps its own mode to Pa-234m although the
    // link leading to it was dropped.
    EXPECT_EQ(th234->getNDecayModes(), 1);
    EXPECT_NE(database->getIsotopeData(Nuclide("Pa-234m")), nullptr);
}

// Full comparison of a small library with several chains. The error stream is captured around the
// conversion, which must print nothing for these files.
TEST(ConvertLegacy, MiniLibraryGivesTheEvaluatedData) {
    CerrCapture quiet;
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("mini")));
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(quiet.text(), "");
    // Records are in nuclide order, by element before mass number (Ar-40, K-40, Ca-40) and ground
    // state before isomer (Ba-137, Ba-137m). Modes are not sorted: K-40 lists Ca-40 before Ar-40,
    // and Cs-137 lists Ba-137m before Ba-137. The common error is 0.0, so each line's relative
    // uncertainty is its own ratio, such as 0.14 / 89.9 for 661.657 keV.
    ExpectDatabase(
        *database,
        {
            {"H-3", 388789600.0, 3.01604928132, {{"He-3", 1.0, 0, {}}}},
            {"He-3", 0.0, 3.01602932197, {}},
            {"Ar-40", 0.0, 39.96238312204, {}},
            {"K-40",
             3.93839e16,
             39.963998165,
             {{"Ca-40", 0.8914, 30, {}}, {"Ar-40", 0.1086, 0, {{1460.822, 98.1786, 1.67772}}}}},
            {"Ca-40", 0.0, 39.962590850, {}},
            {"Co-60",
             166344200.0,
             59.933815536,
             {{"Ni-60",
               1.0,
               20,
               {{347.14, 0.0075, 0.0004},
                {826.10, 0.0076, 0.0008},
                {1173.228, 99.85, 0.03},
                {1332.492, 99.9826, 0.0006},
                {2158.57, 0.0012, 0.0002},
                {2505.692, 2.0e-6, 4.0e-7}}}}},
            {"Ni-60", 0.0, 59.930785129, {}},
            {"Cs-137",
             949252600.0,
             136.907089296,
             {{"Ba-137m", 0.9469945, 20, {}},
              {"Ba-137", 0.0530055, 24, {{283.5, 0.0109423, 0.00150928}}}}},
            {"Ba-137", 0.0, 136.905827207, {}},
            {"Ba-137m", 153.12, 136.905827207, {{"Ba-137", 1.0, 0, {{661.657, 89.9, 0.14}}}}},
            {"Th-230", 0.0, 230.033132267, {}},
            {"Th-231",
             91872.0,
             231.036302764,
             {{"Pa-231",
               1.0,
               0,
               {{25.64, 14.124, 0.921},
                {58.57, 0.462, 0.0248},
                {81.228, 0.8976, 0.0525},
                {84.214, 6.6, 0.4},
                {89.95, 0.9966, 0.056}}}}},
            {"Th-234",
             2082240.0,
             234.043599801,
             {{"Pa-234m",
               1.0,
               0,
               {{63.29, 3.665, 0.389},
                {83.30, 0.06, 0.00566},
                {92.38, 2.13, 0.203},
                {92.80, 2.1, 0.201},
                {112.81, 0.21, 0.0225}}}}},
            {"Pa-231", 0.0, 231.035882500, {}},
            {"Pa-234",
             24120.0,
             234.043305555,
             {{"U-234",
               1.0,
               0,
               {{131.3, 18.55, 1.57}, {880.5, 10.706, 1.01}, {946.0, 13.78, 1.44}}}}},
            {"Pa-234m",
             69.54,
             234.043305555,
             {{"U-234",
               0.9984,
               0,
               {{258.227, 0.0765444, 0.00215349},
                {742.813, 0.106724, 0.00226362},
                {766.42, 0.317811, 0.00452724},
                {786.28, 0.0544578, 0.000850361},
                {1001.03, 0.843000, 0.00826322}}},
              {"Pa-234", 0.0016, 0, {{73.92, 8.62069, 2.17558}}}}},
            {"U-234",
             7747390000000.0,
             234.040950296,
             {{"Th-230", 1.0, 0, {{53.2, 0.123, 0.002}, {120.9, 0.040404, 0.00505072}}}}},
            // The 19.59 keV line's uncertainty equals its intensity: left out.
            {"U-235",
             2.22102e16,
             235.043928117,
             {{"Th-231",
               1.0,
               0,
               {{109.16, 1.54, 0.0523},
                {143.76, 10.96, 0.136},
                {163.33, 5.08, 0.0647},
                {185.715, 57.2, 0.76},
                {205.311, 5.01, 0.0708}}}}},
            {"U-238",
             1.40999e17,
             238.050786936,
             {{"Th-234", 1.0, 0, {{49.55, 0.064, 0.008}, {113.5, 0.0102, 0.0015}}}}},
        },
        0.0);
}

// Reads each spectrum file directly and expects the same numbers in the converted mode. Cs-137 has
// two modes with different files, which shows that a spectrum goes to the right daughter.
TEST(ConvertLegacy, SpectraAreCopiedFromTheirFiles) {
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("mini")));
    ASSERT_NE(database, nullptr);
    struct Case {
        const char* parent;
        const char* daughter;
        const char* file;
    };
    for (const Case& c :
         {Case{"K-40", "Ca-40", "K40B"}, Case{"Co-60", "Ni-60", "CO60B"},
          Case{"Cs-137", "Ba-137m", "CS137B"}, Case{"Cs-137", "Ba-137", "CS137G"}}) {
        SCOPED_TRACE(c.file);
        CLegacyBrem file;
        CDiagnostics notes;
        ASSERT_TRUE(ReadLegacyBrem(file, Fixture("mini"), c.file, notes));
        const CIsotopeData* parent = database->getIsotopeData(Nuclide(c.parent));
        ASSERT_NE(parent, nullptr);
        const CDecayMode::CBrem* brem = nullptr;
        // Looks the mode up by daughter, so the test does not depend on the order of modes. If no
        // daughter matches, brem stays null and the check after the loop fails.
        for (auto mode = parent->decaysBegin(); mode != parent->decaysEnd(); ++mode) {
            if (mode->getDaughter() == Nuclide(c.daughter)) {
                brem = CDatabaseBuilder::brem(*mode);
            }
        }
        ASSERT_NE(brem, nullptr);
        EXPECT_EQ(brem->m_nBins, file.m_nBins);
        // Edges and values are compared exactly: the conversion must not rescale them, for
        // instance by the branch fraction.
        EXPECT_EQ(brem->m_binEdges, file.m_binEdges);
        EXPECT_EQ(brem->m_binValues, file.m_binValues);
    }
}

// Paths that split and meet again must share one record for the nuclide where they meet. Bi-212
// goes to Po-212 (0.6406) and Tl-208 (0.3594), and both end in one Pb-208; Ac-227 reaches Ra-223
// through Th-227 and through Fr-223. The end nuclides keep half-life and mass 0.
TEST(ConvertLegacy, BranchingSeriesLinkEveryPath) {
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("branching")));
    ASSERT_NE(database, nullptr);
    ExpectDatabase(
        *database,
        {
            {"Tl-208",
             183.18,
             207.982018006,
             {{"Pb-208",
               1.0,
               0,
               {{510.77, 22.6, 0.2}, {583.187, 85.0, 0.3}, {2614.511, 99.754, 0.004}}}}},
            {"Pb-208", 0.0, 0.0, {}},
            {"Pb-212",
             38304.0,
             211.991895891,
             {{"Bi-212",
               1.0,
               20,
               {{115.183, 0.596448, 0.00921}, {238.632, 43.6, 0.531}, {300.087, 3.30052, 0.043}}}}},
            {"Bi-212",
             3633.0,
             211.991285030,
             {{"Po-212",
               0.6406,
               0,
               {{727.33, 10.4100, 0.140338},
                {785.37, 1.71999, 0.0201374},
                {1620.5, 2.28999, 0.0501093}}},
              {"Tl-208", 0.3594, 0, {}}}},
            {"Po-212", 2.99e-07, 211.988867982, {{"Pb-208", 1.0, 0, {}}}},
            {"At-219", 0.0, 0.0, {}},
            {"Fr-223",
             1320.0,
             223.019734241,
             {{"Ra-223",
               0.99994,
               0,
               {{50.094, 33.9, 7.82047}, {79.651, 8.70, 2.11013}, {234.75, 3.0, 0.603036}}},
              {"At-219", 6e-5, 0, {}}}},
            {"Ra-223", 0.0, 0.0, {}},
            {"Ac-227",
             687072100.0,
             227.027750594,
             {{"Th-227", 0.9862, 0, {{24.5, 0.0283918, 0.00115595}}}, {"Fr-223", 0.0138, 0, {}}}},
            {"Th-227",
             1613952.0,
             227.027702546,
             {{"Ra-223",
               1.0,
               0,
               {{50.13, 11.375, 1.05}, {235.96, 17.5, 1.44}, {256.23, 9.5025, 0.78}}}}},
        },
        0.0);
}

// Converts the "convert" directory anew for each test and keeps what was printed meanwhile. A
// failed ASSERT in SetUp keeps the test body from running, so the helpers can use m_database
// without checking it.
class ConvertedConvertFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be in place before the conversion starts, and its text is taken while it still
        // exists.
        CerrCapture errors;
        m_database = ConvertLegacy(DatabaseId(0, Fixture("convert")));
        m_errors = errors.text();
        ASSERT_NE(m_database, nullptr);
    }
    // Gives null for a nuclide without a record, which the tests use to show that a chain was
    // skipped.
    const CIsotopeData* record(const char* name) const {
        return m_database->getIsotopeData(Nuclide(name));
    }
    // The reference points into m_database and so is valid as long as the fixture object lives.
    const CDecayMode& onlyMode(const char* name) const {
        const CIsotopeData* data = record(name);
        EXPECT_NE(data, nullptr);
        EXPECT_EQ(data->getNDecayModes(), 1);
        return *data->decaysBegin();
    }

    std::unique_ptr<CIsotopeDatabase> m_database;
    std::string m_errors;
};

TEST_F(ConvertedConvertFixture, UnusableLinesAreLeftOutAndUncertaintiesCombine) {
    const CDecayMode& mode = onlyMode("Sr-90");
    // The count comes first because the checks below read the second photon by position.
    ASSERT_EQ(mode.endPhotons() - mode.beginPhotons(), 2);
    // Intensity 0, uncertainty equal to and above the intensity: dropped. 5 % +- 0.5 % with a
    // common 0 % gives 0.1; the gamma file's own 7 % plays no part.
    const CPhoton& first = *mode.beginPhotons();
    EXPECT_DOUBLE_EQ(first.getEnergy(), 400.0);
    EXPECT_DOUBLE_EQ(first.getFraction(), 0.05);
    EXPECT_DOUBLE_EQ(CDatabaseBuilder::relError(first), 0.1);
    EXPECT_DOUBLE_EQ(CDatabaseBuilder::relError(*(mode.beginPhotons() + 1)), 0.05);
}

// Both ends of the link get a record and Y-90 its half-life, but no mode is made. That differs
// from I-131 to Xe-131m, whose gamma file is named but cannot be read: there the mode exists and
// is empty.
TEST_F(ConvertedConvertFixture, ALinkWithoutGammaFileGivesNoModeButTheDaughterRecord) {
    const CIsotopeData* y90 = record("Y-90");
    ASSERT_NE(y90, nullptr);
    EXPECT_EQ(y90->getNDecayModes(), 0);
    EXPECT_DOUBLE_EQ(y90->getHalflife(), 230400.0);
    EXPECT_NE(record("Zr-90"), nullptr);
}

// A later link for the same pair must neither add a mode nor change the branch fraction or photons
// of the first. Half-lives behave the other way round, as shown further down.
TEST_F(ConvertedConvertFixture, TheFirstLinkOfAParentAndDaughterWins) {
    const CIsotopeData* i131 = record("I-131");
    ASSERT_NE(i131, nullptr);
    ASSERT_EQ(i131->getNDecayModes(), 3);
    auto mode = i131->decaysBegin();
    EXPECT_EQ(mode->getDaughter(), Nuclide("Xe-131"));
    EXPECT_DOUBLE_EQ(mode->getBranchFraction(), 0.9);
    ASSERT_EQ(mode->endPhotons() - mode->beginPhotons(), 1);
    EXPECT_DOUBLE_EQ(mode->beginPhotons()->getEnergy(), 364.49);
    // The chain file's common 3 % joins the line's own 0.8 / 81.5.
    const double own = 0.8 / 81.5;
    // 0.0009 is the common 0.03 squared. With own = 0.00982 the expected value is about 0.0316, so
    // the common part dominates.
    EXPECT_NEAR(CDatabaseBuilder::relError(*mode->beginPhotons()), std::sqrt(own * own + 0.0009),
                1e-15);
    // Half-lives follow the last write: the second chain's 600000 s is overwritten again.
    EXPECT_DOUBLE_EQ(i131->getHalflife(), 693377.0);
    // Branch fractions are kept as the files give them, though they add up to 1.05.
    double sum = 0.0;
    for (auto m = i131->decaysBegin(); m != i131->decaysEnd(); ++m) {
        sum += m->getBranchFraction();
    }
    EXPECT_DOUBLE_EQ(sum, 1.05);
}

// Modes are taken by position: Xe-131, Xe-131m, Xe-132. A data file that cannot be read must leave
// the mode in place with an empty part, not remove it or stop the conversion.
TEST_F(ConvertedConvertFixture, UnreadableFilesGiveEmptyPhotonsAndSpectra) {
    const CIsotopeData* i131 = record("I-131");
    ASSERT_NE(i131, nullptr);
    auto toXe131m = i131->decaysBegin() + 1;
    EXPECT_EQ(toXe131m->getDaughter(), Nuclide("Xe-131m"));
    EXPECT_EQ(toXe131m->beginPhotons(), toXe131m->endPhotons());  // MISSING.GAM
    EXPECT_EQ(toXe131m->getNBremBins(), 2);                       // first spectrum of MULTI
    auto toXe132 = i131->decaysBegin() + 2;
    EXPECT_EQ(toXe132->getDaughter(), Nuclide("Xe-132"));
    const CDecayMode::CBrem* absent = CDatabaseBuilder::brem(*toXe132);  // NOBRM.BRM missing
    // The spectrum object exists although its file could not be read. The bin count alone would
    // not show this, as it is 0 here in any case.
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->m_nBins, 0);
    EXPECT_EQ(toXe132->getNBremBins(), 0);
    // The warning comes with the database, and nothing is printed.
    EXPECT_EQ(m_errors, "");
    EXPECT_EQ(ShownText(m_database->getDiagnostics()),
              "Warning: Multiple spectra in brem file not supported\n"
              "Only first spectrum read\n");
}

// Sr-90 and I-131 have equal spectra in separate objects, so changing or destroying one mode's
// spectrum leaves the other intact.
TEST_F(ConvertedConvertFixture, EveryModeHasItsOwnCopyOfASharedSpectrum) {
    const CDecayMode& sr90 = onlyMode("Sr-90");
    const CDecayMode& i131 = *record("I-131")->decaysBegin();
    const CDecayMode::CBrem* first = CDatabaseBuilder::brem(sr90);
    const CDecayMode::CBrem* second = CDatabaseBuilder::brem(i131);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->m_nBins, 3);
    // Three bins need four edges, so m_binEdges is one longer than m_nBins.
    EXPECT_EQ(first->m_binEdges, (std::vector<double>{10.0, 20.0, 40.0, 80.0}));
    EXPECT_EQ(first->m_binValues, second->m_binValues);
}

// Several ways for a chain to give no modes, told apart by what remains: an excluded link leaves
// both records, a bad daughter name leaves the head with its half-life, and a skipped file leaves
// nothing.
TEST_F(ConvertedConvertFixture, ExcludedBadAndEmptyChainsAddNothing) {
    const CIsotopeData* ra226 = record("Ra-226");
    ASSERT_NE(ra226, nullptr);
    EXPECT_EQ(ra226->getNDecayModes(), 0);
    EXPECT_NE(record("Rn-222"), nullptr);
    // "Xx-12" is not a nuclide: its file is skipped.
    EXPECT_EQ(record("Ga-68"), nullptr);
    // The chain ends at "Qq-1" after the head's half-life is set.
    const CIsotopeData* cs134 = record("Cs-134");
    ASSERT_NE(cs134, nullptr);
    EXPECT_EQ(cs134->getNDecayModes(), 0);
    EXPECT_DOUBLE_EQ(cs134->getHalflife(), 65170000.0);
    EXPECT_EQ(record("Ba-134"), nullptr);
    // A first chain without members skips the whole file.
    EXPECT_EQ(record("Sb-125"), nullptr);
    EXPECT_EQ(record("Te-125m"), nullptr);
}

// The parameter is the name of a fixture directory that has no usable data.
class NoData : public ::testing::TestWithParam<const char*> {};

// Such a directory is reported by a null result, without an exception or printed text. The caller
// has to supply the message itself.
TEST_P(NoData, GivesNullAndPrintsNothing) {
    CerrCapture errors;
    const auto database = ConvertLegacy(DatabaseId(0, Fixture(GetParam())));
    EXPECT_EQ(database, nullptr);
    EXPECT_EQ(errors.text(), "");
    // The reason the database manager hands back for such a directory.
    EXPECT_EQ(std::string(kNoDataFilesMessage) + "\n", kNoDataMessage);
}

INSTANTIATE_TEST_SUITE_P(Directories, NoData, ::testing::Values("empty_index", "missing_files"));

// Unlike the NoData cases, these failures reach the caller as exceptions. The second call uses a
// directory that converts well with a first argument of 0, so the 2 is what makes it throw.
TEST(ConvertLegacy, ReadingExceptionsPassThrough) {
    CerrCapture errors;
    EXPECT_THROW(ConvertLegacy(DatabaseId(0, Fixture("no_index"))), COstrelException);
    EXPECT_THROW(ConvertLegacy(DatabaseId(2, Fixture("mini"))), COstrelException);
    EXPECT_EQ(errors.text(), "");
}

// The outcome is the same as for data files that cannot be read: both links still become modes,
// with no photons and no spectrum bins.
TEST(ConvertLegacy, NamesReachingOutsideTheDirectoryGiveEmptyModes) {
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("escape/lib")));
    ASSERT_NE(database, nullptr);
    const CIsotopeData* head = database->getIsotopeData(Nuclide("Co-60"));
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->getNDecayModes(), 2);
    for (auto mode = head->decaysBegin(); mode != head->decaysEnd(); ++mode) {
        EXPECT_EQ(mode->beginPhotons(), mode->endPhotons());
        EXPECT_EQ(mode->getNBremBins(), 0);
    }
}

// FixupAtomicMasses on databases and collections made in code.
struct MassCase {
    const char* nuclide;
    std::vector<std::pair<const char*, double>> files;  // collection entries: ID, mass
    // 0.0 where no entry may match, which is also the mass of a record that was never given one.
    double expected;
};

// The case as its test's name shows it.
void PrintTo(const MassCase& c, std::ostream* os) {
    *os << c.nuclide << " from";
    for (const auto& [id, mass] : c.files) {
        *os << " " << id;
    }
}

class AtomicMassLookup : public ::testing::TestWithParam<MassCase> {};

// Creates a record without a mass and a collection holding just the given entries, then checks
// which entry supplied the mass. Distinct masses within a case identify the winner.
TEST_P(AtomicMassLookup, TriesTheSixIdsInOrder) {
    CIsotopeDatabase database;
    database.accessIsotopeData(Nuclide(GetParam().nuclide));
    CLegacyCollection collection;
    for (const auto& file : GetParam().files) {
        collection.m_data[file.first].m_atomicMass = file.second;
    }
    FixupAtomicMasses(database, collection);
    EXPECT_DOUBLE_EQ(database.getIsotopeData(Nuclide(GetParam().nuclide))->getAtomicMass(),
                     GetParam().expected);
}

// The Th-234 cases list the preferred entry last, so insertion order cannot explain the result.
// Together they show M before MA and MB, A before B, and the bare ID before MB; Co-60 adds the
// bare ID before A. TH234MC, Th234 and TH2340 must not match: unknown suffix, wrong case, extra
// digit.
INSTANTIATE_TEST_SUITE_P(
    Ids, AtomicMassLookup,
    ::testing::Values(
        MassCase{"Th-234", {{"TH234MB", 6.0}, {"TH234MA", 5.0}, {"TH234M", 4.0}}, 4.0},
        MassCase{"Th-234", {{"TH234MB", 6.0}, {"TH234B", 3.0}, {"TH234A", 2.0}}, 2.0},
        MassCase{"Th-234", {{"TH234MB", 6.0}, {"TH234", 1.0}}, 1.0},
        MassCase{"Th-234", {{"TH234MB", 6.0}}, 6.0},
        MassCase{"Th-234", {{"TH234MC", 7.0}, {"Th234", 8.0}, {"TH2340", 9.0}}, 0.0},
        // The isomeric state plays no part.
        MassCase{"Pa-234m", {{"PA234", 234.04}}, 234.04},
        // One-letter symbols keep the digit after them: U235, not U2 + 35.
        MassCase{"U-235", {{"U235", 235.04}}, 235.04}, MassCase{"H-3", {{"H3B", 3.016}}, 3.016},
        // The first entry found gives its mass, even 0.
        MassCase{"Co-60", {{"CO60", 0.0}, {"CO60A", 59.9}}, 0.0}));

// The collection does hold a matching CO60 entry with mass 1.0, so 59.93 can survive only if the
// lookup passes over records that already have a mass.
TEST(FixupAtomicMasses, KeepsMassesAlreadySet) {
    CIsotopeDatabase database;
    CDatabaseBuilder::setAtomicMass(*database.accessIsotopeData(Nuclide("Co-60")), 59.93);
    CLegacyCollection collection;
    collection.m_data["CO60"].m_atomicMass = 1.0;
    FixupAtomicMasses(database, collection);
    EXPECT_DOUBLE_EQ(database.getIsotopeData(Nuclide("Co-60"))->getAtomicMass(), 59.93);
}

// Element numbers 0 and 112 have no symbol to build an ID from and must be passed over without
// harm, while 111 is still found.
TEST(FixupAtomicMasses, NuclidesOutsideTheElementTableAreLeftAlone) {
    CIsotopeDatabase database;
    database.accessIsotopeData(CIsotope(112, 285));
    database.accessIsotopeData(CIsotope(0, 5));
    // Raising the second character is what turns Th into TH for ordinary symbols; this
    // three-letter symbol shows that the third character stays as it is.
    database.accessIsotopeData(CIsotope(111, 272));
    CLegacyCollection collection;
    // Only the second character is raised: Uuu becomes "UUu".
    collection.m_data["UUu272"].m_atomicMass = 272.15;
    FixupAtomicMasses(database, collection);
    EXPECT_EQ(database.getIsotopeData(CIsotope(112, 285))->getAtomicMass(), 0.0);
    EXPECT_EQ(database.getIsotopeData(CIsotope(0, 5))->getAtomicMass(), 0.0);
    EXPECT_DOUBLE_EQ(database.getIsotopeData(CIsotope(111, 272))->getAtomicMass(), 272.15);
}

// The fractions must still be those of the files after the call. Callers cannot count on a sum of
// 1 either: I-131 in the "convert" directory adds up to 1.05.
TEST(FixupBranchRatios, ChangesNothing) {
    const auto database = ConvertLegacy(DatabaseId(0, Fixture("mini")));
    ASSERT_NE(database, nullptr);
    FixupBranchRatios(*database);
    const CIsotopeData* k40 = database->getIsotopeData(Nuclide("K-40"));
    ASSERT_NE(k40, nullptr);
    EXPECT_DOUBLE_EQ(k40->decaysBegin()->getBranchFraction(), 0.8914);
    EXPECT_DOUBLE_EQ((k40->decaysBegin() + 1)->getBranchFraction(), 0.1086);
}

}  // namespace
}  // namespace ostrel

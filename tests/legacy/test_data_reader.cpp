// Tests of the decay data file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/legacy_data_reader.h"
#include "legacy_test_support.h"

namespace ostrel {
namespace {

using test::Fixture;
using test::ScratchDir;
using Ids = std::vector<std::string>;

// Reads small decay data files and checks the record that ReadLegacyData fills: header, gamma
// lines, chains, and the optional mean energies and continuous spectrum. The last argument is the
// list of indexed IDs, and it decides whether the chain section is read at all. Input comes from
// fixture directories or from a good fixture text that the helpers here alter and a scratch
// directory holds. Other tests fix what a failed read leaves in the record, that huge counts get
// no storage, and that an ID with a path separator opens nothing.
TEST(ReadLegacyData, ReadsTheHeaderGammaLinesAndChainsOfAnIndexedFile) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("uranium"), "U238", {"U238"}));
    EXPECT_STREQ(data.m_name, "U-238");
    EXPECT_DOUBLE_EQ(data.m_atomicMass, 238.050786936);
    EXPECT_DOUBLE_EQ(data.m_commonRelError, 0.02);
    ASSERT_EQ(data.m_gammas.size(), 2u);
    EXPECT_DOUBLE_EQ(data.m_gammas[0].m_energy, 49.55);
    // Intensities and their errors are held as fractions, so 0.064 percent becomes 0.00064.
    EXPECT_DOUBLE_EQ(data.m_gammas[0].m_intensity, 0.064 / 100);
    EXPECT_DOUBLE_EQ(data.m_gammas[0].m_intensityError, 0.008 / 100);
    EXPECT_STREQ(data.m_gammas[0].m_tag, "");
    EXPECT_DOUBLE_EQ(data.m_gammas[1].m_energy, 113.5);

    ASSERT_EQ(data.m_chains.size(), 1u);
    const auto& chain = data.m_chains[0];
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_STREQ(chain[0].m_name, "U-238");
    EXPECT_STREQ(chain[0].m_gammaFile, "U238.GAM");
    // The placeholder NO_FILE is kept as text, so users of the record must compare with it before
    // they open a file.
    EXPECT_STREQ(chain[0].m_bremFile, "NO_FILE");
    EXPECT_DOUBLE_EQ(chain[0].m_halflife, 1.40999e17);
    EXPECT_DOUBLE_EQ(chain[0].m_auxValue1, 4.2697);
    EXPECT_EQ(chain[0].m_type, 1);
    EXPECT_DOUBLE_EQ(chain[0].m_branchFraction, 1.0);
    EXPECT_DOUBLE_EQ(chain[0].m_auxValue2, 0.0);
    EXPECT_TRUE(chain[0].m_include);
    EXPECT_STREQ(chain[1].m_name, "Th-234");
    EXPECT_STREQ(chain[1].m_gammaFile, "TH234.GAM");
    // Half-lives are in seconds: the 24.1 days of Th-234 are 24.1 x 86400 = 2082240.
    EXPECT_DOUBLE_EQ(chain[1].m_halflife, 2082240.0);
    EXPECT_EQ(chain[1].m_type, 2);
    EXPECT_TRUE(chain[1].m_include);
    EXPECT_STREQ(chain[2].m_name, "Pa-234m");
    EXPECT_STREQ(chain[2].m_gammaFile, "NO_FILE");
    EXPECT_EQ(chain[2].m_type, 0);
    EXPECT_FALSE(chain[2].m_include);
}

TEST(ReadLegacyData, ReadsTheNumbersOfARealFileExactly) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("mini"), "CS137", {"CS137"}));
    ASSERT_EQ(data.m_chains.size(), 2u);
    EXPECT_DOUBLE_EQ(data.m_chains[0][0].m_branchFraction, 0.9469945);
    EXPECT_DOUBLE_EQ(data.m_chains[0][0].m_halflife, 949252600.0);
    EXPECT_STREQ(data.m_chains[0][0].m_bremFile, "CS137B.BRM");
    EXPECT_STREQ(data.m_chains[0][1].m_name, "Ba-137m");
    EXPECT_STREQ(data.m_chains[0][1].m_gammaFile, "BA137MI.GAM");
    EXPECT_DOUBLE_EQ(data.m_chains[0][1].m_halflife, 153.12);
    EXPECT_EQ(data.m_chains[0][1].m_type, 3);
    // The branch fractions of the two chains share out all decays of the nuclide: 0.9469945 +
    // 0.0530055 = 1.
    EXPECT_DOUBLE_EQ(data.m_chains[1][0].m_branchFraction, 0.0530055);
}

TEST(ReadLegacyData, AFileNotInTheIndexStopsAfterTheCommonUncertainty) {
    CLegacyData data;
    // Nothing follows the common-uncertainty line of these files.
    EXPECT_TRUE(ReadLegacyData(data, Fixture("uranium"), "TH234", {"U238"}));
    // TH234 is not in the list {"U238"}, so no chain section is looked for and the end of the file
    // is no failure.
    EXPECT_TRUE(data.m_chains.empty());
    EXPECT_DOUBLE_EQ(data.m_commonRelError, 0.05);
    ASSERT_EQ(data.m_gammas.size(), 3u);
    EXPECT_STREQ(data.m_gammas[0].m_tag, "G");

    CLegacyData notIndexed;
    // The list holds NOTINDEX2, of which the ID is a prefix. A prefix or substring match would go
    // on to look for the chains and fail.
    EXPECT_TRUE(ReadLegacyData(notIndexed, Fixture("edges"), "NOTINDEX", {"OTHER", "NOTINDEX2"}));
    // The ID must match whole: once it is in the list, the missing chain section fails.
    CLegacyData indexed;
    EXPECT_FALSE(ReadLegacyData(indexed, Fixture("edges"), "NOTINDEX", {"X", "NOTINDEX"}));
    // A chain file read without its chains contributes its gamma lines only.
    CLegacyData u238;
    EXPECT_TRUE(ReadLegacyData(u238, Fixture("uranium"), "U238", {}));
    EXPECT_TRUE(u238.m_chains.empty());
    EXPECT_EQ(u238.m_gammas.size(), 2u);
}

TEST(ReadLegacyData, RelativeIntensityFlagsSkipTheirLines) {
    CLegacyData upper;
    EXPECT_TRUE(ReadLegacyData(upper, Fixture("edges"), "RFLAG", {"RFLAG"}));
    EXPECT_TRUE(upper.m_gammas.empty());
    // The flagged gamma lines are dropped but still passed over, so that the chain section after
    // them is found.
    EXPECT_EQ(upper.m_chains.size(), 1u);
    CLegacyData lower;
    // The lower-case form of the flag must act like the upper-case one.
    EXPECT_TRUE(ReadLegacyData(lower, Fixture("edges"), "RLOWER", {"RLOWER"}));
    EXPECT_TRUE(lower.m_gammas.empty());
}

// Columns count from 0. A line of 41 characters ends at column 40, one short of the tag field, and
// so its tag is empty; the numbers before the tag are read either way.
TEST(ReadLegacyData, TagsNeedALineLongerThan41Characters) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("edges"), "TAGS", {}));
    ASSERT_EQ(data.m_gammas.size(), 4u);
    EXPECT_STREQ(data.m_gammas[0].m_tag, "");  // 35 characters
    EXPECT_STREQ(data.m_gammas[1].m_tag, "");  // 41 characters
    EXPECT_STREQ(data.m_gammas[2].m_tag, "T");
    EXPECT_STREQ(data.m_gammas[3].m_tag, "AB");  // 50 characters, columns 41..45 trimmed
    EXPECT_DOUBLE_EQ(data.m_gammas[3].m_energy, 400.0);
    EXPECT_DOUBLE_EQ(data.m_gammas[3].m_intensity, 0.4);
    EXPECT_DOUBLE_EQ(data.m_gammas[3].m_intensityError, 0.04);
}

// A line of exactly 86 characters ends at column 85 and has no flag. Such a member is still
// accepted and counts as not included.
TEST(ReadLegacyData, IncludeFlagIsTheCharacterAtColumn86) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("edges"), "INCLUDE", {"INCLUDE"}));
    ASSERT_EQ(data.m_chains.size(), 1u);
    const auto& chain = data.m_chains[0];
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_FALSE(chain[0].m_include);  // the line is exactly 86 characters
    EXPECT_TRUE(chain[1].m_include);   // 'y'
    EXPECT_TRUE(chain[2].m_include);   // 'Y'
    EXPECT_FALSE(chain[3].m_include);  // 'n'
    EXPECT_EQ(chain[0].m_type, 2);
    EXPECT_EQ(chain[1].m_type, 1);
    EXPECT_EQ(chain[2].m_type, 3);
    EXPECT_EQ(chain[3].m_type, 0);
    EXPECT_DOUBLE_EQ(chain[3].m_halflife, 4.0);
}

// A negative gamma count is taken as no lines and not as an error, and the read goes on to the
// chains.
TEST(ReadLegacyData, NegativeGammaCountReadsNoLines) {
    CLegacyData data;
    EXPECT_TRUE(ReadLegacyData(data, Fixture("edges"), "NEGGAM", {"NEGGAM"}));
    EXPECT_TRUE(data.m_gammas.empty());
    EXPECT_EQ(data.m_chains.size(), 1u);
}

// Lines are cut at '\n', which leaves a '\r' at the end of each line here. It must not get into
// names, numbers or the include flag, so the record is compared with that of GOOD.GAM.
TEST(ReadLegacyData, CarriageReturnLineEndsAreRead) {
    CLegacyData good;
    CLegacyData crlf;
    ASSERT_TRUE(ReadLegacyData(good, Fixture("rejects"), "GOOD", {"GOOD"}));
    ASSERT_TRUE(ReadLegacyData(crlf, Fixture("edges"), "CRLF", {"CRLF"}));
    EXPECT_STREQ(crlf.m_name, good.m_name);
    ASSERT_EQ(crlf.m_gammas.size(), good.m_gammas.size());
    EXPECT_DOUBLE_EQ(crlf.m_gammas[1].m_intensity, good.m_gammas[1].m_intensity);
    ASSERT_EQ(crlf.m_chains.size(), 1u);
    EXPECT_TRUE(crlf.m_chains[0][0].m_include);
    EXPECT_STREQ(crlf.m_chains[0][1].m_name, "Ni-60");
}

TEST(ReadLegacyData, RereadingIntoTheSameRecordReplacesItsContents) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("rejects"), "GOOD", {"GOOD"}));
    // A reader that appended to the record would now give 4 gamma lines and 2 chains.
    ASSERT_TRUE(ReadLegacyData(data, Fixture("rejects"), "GOOD", {"GOOD"}));
    EXPECT_EQ(data.m_gammas.size(), 2u);
    ASSERT_EQ(data.m_chains.size(), 1u);
    EXPECT_EQ(data.m_chains[0].size(), 2u);
}

// CS137.GAM of the mini fixture with its fourth line (blank there) replaced.
std::string WithFourthLine(const std::string& fourth) {
    std::string text = test::ReadText(Fixture("mini") + "/CS137.GAM");
    std::size_t start = 0;
    for (int line = 0; line < 3; ++line) {
        // Each round moves start past one line end, so after three rounds it is at the first
        // character of the fourth line. The fixture needs those three line ends: find would
        // otherwise give npos, and npos + 1 wraps to 0.
        start = text.find('\n', start) + 1;
    }
    const std::size_t end = text.find('\n', start);
    // The replaced range stops before the '\n', so the lines after it keep their places.
    return text.replace(start, end - start, fourth);
}

TEST(ReadLegacyData, TheMeanEnergyLineIsReadWhereThereIsOneAndItsNumbersChecked) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("mini"), "CS137", {"CS137"}));
    EXPECT_FALSE(data.m_hasMeanEnergies);  // an older file: a blank fourth line
    ScratchDir dir;
    // The label fills columns 0 to 21, and the numbers start at columns 22, 40 and 58. The bad
    // rows below keep this spacing, so that their values and not their places cause the failure.
    const std::string label = "Mean energies (eV):   ";
    dir.write("CS137.GAM", WithFourthLine(label + "1.87e5            5.65e5            0"));
    // The record from the first read is used again, so m_hasMeanEnergies has to change from false
    // to true.
    ASSERT_TRUE(ReadLegacyData(data, dir.str(), "CS137", {"CS137"}));
    EXPECT_TRUE(data.m_hasMeanEnergies);
    EXPECT_EQ(data.m_meanEnergies[0], 1.87e5);
    EXPECT_EQ(data.m_meanEnergies[1], 5.65e5);
    // Zero is a valid mean energy, while a negative one is refused below.
    EXPECT_EQ(data.m_meanEnergies[2], 0.0);
    EXPECT_EQ(data.m_chains.size(), 2u);
    // The rows hold a negative number, a NaN, an infinity, and a line that ends after the first of
    // three numbers. One such value refuses the whole file, although the line itself is optional.
    for (const char* bad :
         {"-1                5.65e5            0", "1.87e5            nan               0",
          "1.87e5            5.65e5            inf", "1.87e5"}) {
        dir.write("CS137.GAM", WithFourthLine(label + bad));
        EXPECT_FALSE(ReadLegacyData(data, dir.str(), "CS137", {"CS137"})) << bad;
    }
}

// CS137.GAM of the mini fixture with a continuous gamma spectrum after its chains: two bins,
// 100-200-400 keV, the rows given.
std::string WithContinuum(const std::string& count, const std::string& edges,
                          const std::string& photons) {
    // The fixture's own text stays as it is in front, so the file differs from an older one just
    // by what follows its chains. The total of 0.3 suits the good row, 0.1 + 0.2, and is the same
    // for the bad ones.
    return test::ReadText(Fixture("mini") + "/CS137.GAM") + "\n" +
           "Continuous gamma spectrum, bins:  " + count + "\nPhotons per decay: 0.3\n" +
           "Bin boundaries (keV)\n" + edges + "\nPhotons per decay of the nuclide in each bin\n" +
           photons + "\n";
}

TEST(ReadLegacyData, AContinuousGammaSpectrumAfterTheChainsIsReadAndChecked) {
    CLegacyData data;
    ASSERT_TRUE(ReadLegacyData(data, Fixture("mini"), "CS137", {"CS137"}));
    EXPECT_TRUE(data.m_continuumPhotons.empty());  // an older file ends with its chains
    ScratchDir dir;
    // The boundaries start 13 columns apart, as do the photon numbers. A count of 2 bins needs 3
    // boundaries in rising order and 2 photon numbers.
    const std::string edges = "100          200          400";
    dir.write("CS137.GAM", WithContinuum("     2", edges, "0.1          0.2"));
    ASSERT_TRUE(ReadLegacyData(data, dir.str(), "CS137", {"CS137"}));
    EXPECT_EQ(data.m_continuumEdges, (std::vector<double>{100.0, 200.0, 400.0}));
    EXPECT_EQ(data.m_continuumPhotons, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(data.m_chains.size(), 2u);
    // In order: no bins, falling boundaries, a negative and a NaN photon number, a count of 3 that
    // would need 4 boundaries, and a count far beyond what the file can hold.
    const struct {
        const char* count;
        const char* edges;
        const char* photons;
    } bad[] = {{"     0", "100", ""},
               {"     2", "100          400          200", "0.1          0.2"},
               {"     2", "100          200          400", "0.1          -0.2"},
               {"     2", "100          200          400", "0.1          nan"},
               {"     3", "100          200          400", "0.1          0.2"},
               {"999999", "100          200          400", "0.1          0.2"}};
    for (const auto& row : bad) {
        dir.write("CS137.GAM", WithContinuum(row.count, row.edges, row.photons));
        EXPECT_FALSE(ReadLegacyData(data, dir.str(), "CS137", {"CS137"}))
            << row.count << " | " << row.edges << " | " << row.photons;
    }
}

// The parameter is the ID of one file in the rejects fixture that has to be refused.
class RejectedDataFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(RejectedDataFiles, ReturnFalse) {
    CLegacyData data;
    // The ID is also its own index list, so the chain section is read and a defect inside it is
    // reached.
    EXPECT_FALSE(ReadLegacyData(data, Fixture("rejects"), GetParam(), {GetParam()}));
}

INSTANTIATE_TEST_SUITE_P(Defects, RejectedDataFiles,
                         ::testing::Values("BADFLAG", "FLAGSHRT", "BADTYPE", "LOWERTYP", "SHORTMEM",
                                           "NOEOL", "NEGCHAIN", "NEGMEMB", "HUGECHN", "HUGEMEMB",
                                           "SHORTNAM", "SHORTGAM", "NOCOMMON", "HUGEGAM",
                                           "SHORTCNT", "MISSING"));

// A result of false does not mean an untouched record. What came before the failing line is kept,
// so a caller has to look at the result before it uses the contents.
TEST(ReadLegacyData, WhatWasReadBeforeAFailureStays) {
    CLegacyData shortGamma;
    EXPECT_FALSE(ReadLegacyData(shortGamma, Fixture("rejects"), "SHORTGAM", {}));
    EXPECT_STREQ(shortGamma.m_name, "Co-60");
    EXPECT_EQ(shortGamma.m_gammas.size(), 1u);
    CLegacyData noEol;
    EXPECT_FALSE(ReadLegacyData(noEol, Fixture("rejects"), "NOEOL", {"NOEOL"}));
    EXPECT_EQ(noEol.m_gammas.size(), 2u);
    EXPECT_DOUBLE_EQ(noEol.m_commonRelError, 0.0);
    ASSERT_EQ(noEol.m_chains.size(), 1u);
    EXPECT_EQ(noEol.m_chains[0].size(), 1u);  // the member before the unterminated one
}

TEST(ReadLegacyData, AbsurdCountsFailWithoutAllocatingForThem) {
    // A chain count of 1e9 or a member count of 1e9 in a file of a few kilobytes: rejected
    // before any storage is made for them.
    CLegacyData chains;
    EXPECT_FALSE(ReadLegacyData(chains, Fixture("rejects"), "HUGECHN", {"HUGECHN"}));
    EXPECT_TRUE(chains.m_chains.empty());
    // The capacity is checked as well as the size, because a reserve() for the claimed count would
    // leave the size at 0 and show up just here.
    EXPECT_EQ(chains.m_chains.capacity(), 0u);
    CLegacyData members;
    EXPECT_FALSE(ReadLegacyData(members, Fixture("rejects"), "HUGEMEMB", {"HUGEMEMB"}));
    // The chain itself is already in the list when its member count is read and refused, hence one
    // chain with no storage for members.
    ASSERT_EQ(members.m_chains.size(), 1u);
    EXPECT_EQ(members.m_chains[0].capacity(), 0u);
    // A gamma count of 2e9 reads the lines that are there and stops.
    CLegacyData gammas;
    EXPECT_FALSE(ReadLegacyData(gammas, Fixture("rejects"), "HUGEGAM", {}));
    EXPECT_EQ(gammas.m_gammas.size(), 2u);
    // A growing vector may have room for more than its 2 elements, so the bound is loose but still
    // far below the claimed count.
    EXPECT_LT(gammas.m_gammas.capacity(), 100u);
}

// GOOD.GAM up to its chain count line, then the given count and chain section.
std::string WithChainSection(const std::string& count, const std::string& section) {
    const std::string text = test::ReadText(Fixture("rejects") + "/GOOD.GAM");
    const std::size_t line = text.find("Number of decay chains:");
    // The old text is cut before its count label, so the new count line and section replace all
    // that followed.
    return text.substr(0, line) + "Number of decay chains:   " + count + "\n" + section;
}

TEST(ReadLegacyData, CountsAreComparedWithTheSmallestSizeTheyNeed) {
    // Three chains of no members take exactly 4 + 3 x 18 bytes: four ignored lines, then per
    // chain an empty title line and a member count line of 16 characters (its one digit in
    // column 16).
    std::string threeChains = "\n\n\n\n";
    for (int i = 0; i < 3; ++i) {
        // One byte for the empty title line, 16 for the count line and one for its line end make
        // the 18 bytes of a chain.
        threeChains += "\nMembers:       0\n";
    }
    ScratchDir dir;
    dir.write("FIT.GAM", WithChainSection("  3", threeChains));
    // Four chains need at least 4 + 4 x 18 = 76 bytes, but 4 + 3 x 18 = 58 follow the count line.
    // The count is refused before any chain is stored.
    dir.write("OVER.GAM", WithChainSection("  4", threeChains));
    CLegacyData fit;
    EXPECT_TRUE(ReadLegacyData(fit, dir.str(), "FIT", {"FIT"}));
    // The need may equal what is left: 58 bytes are needed and 58 are there.
    EXPECT_EQ(fit.m_chains.size(), 3u);
    CLegacyData over;
    EXPECT_FALSE(ReadLegacyData(over, dir.str(), "OVER", {"OVER"}));
    EXPECT_TRUE(over.m_chains.empty());
}

// The parameter is an ID with a path separator in it, which must be refused before a file is
// opened.
class EscapingIds : public ::testing::TestWithParam<const char*> {};

TEST_P(EscapingIds, AreNeverOpened) {
    // escape/lib/../OUT.GAM and escape/lib/sub/INNER.GAM exist and are well formed.
    CLegacyData data;
    EXPECT_FALSE(ReadLegacyData(data, Fixture("escape/lib"), GetParam(), {}));
    // The empty name shows that nothing was read, and not that a read began and failed later.
    EXPECT_STREQ(data.m_name, "");
}

// "./HEAD" would lead to a well-formed file of the directory itself and is refused all the same:
// the separator decides, not where the path ends. A backslash counts as one too.
INSTANTIATE_TEST_SUITE_P(PathSeparators, EscapingIds,
                         ::testing::Values("../OUT", "..\\OUT", "sub/INNER", "./HEAD", "/tmp/OUT"));

// Without this check the refusals above could also come from targets that are missing or
// malformed.
TEST(ReadLegacyData, TheEscapeTargetsThemselvesAreWellFormed) {
    CLegacyData outside;
    EXPECT_TRUE(ReadLegacyData(outside, Fixture("escape"), "OUT", {"OUT"}));
    CLegacyData inner;
    EXPECT_TRUE(ReadLegacyData(inner, Fixture("escape/lib/sub"), "INNER", {"INNER"}));
    CLegacyData head;
    EXPECT_TRUE(ReadLegacyData(head, Fixture("escape/lib"), "HEAD", {"HEAD"}));
}

// One form looks the ID up in a list, the other is told by a flag whether it is indexed. For the
// same answer both must return the same result and fill the record alike.
TEST(ReadLegacyDataFile, AgreesWithTheIndexListForm) {
    for (const char* id : {"CS137", "U238A", "PA234M"}) {
        for (const bool indexed : {false, true}) {
            CLegacyData fromList;
            CLegacyData fromFlag;
            const Ids index = indexed ? Ids{"X", id} : Ids{"X"};
            // The two results are compared with each other and not with true, so the forms have to
            // agree on a failure too.
            EXPECT_EQ(ReadLegacyData(fromList, Fixture("mini"), id, index),
                      ReadLegacyDataFile(fromFlag, Fixture("mini"), id, indexed));
            EXPECT_STREQ(fromList.m_name, fromFlag.m_name);
            EXPECT_EQ(fromList.m_gammas.size(), fromFlag.m_gammas.size());
            EXPECT_EQ(fromList.m_chains.size(), fromFlag.m_chains.size());
        }
    }
}

}  // namespace
}  // namespace ostrel

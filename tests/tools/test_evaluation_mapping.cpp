// Tests of decay mode decoding, daughters and the names of the data directory.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "data_directory_writer.h"
#include "evaluation_mapping.h"

namespace ostrel::convert {
namespace {

// Runs the mapping from ENDF-6 decay data to the data directory on tables of cases. A decay mode
// number RTYP is followed digit by digit from parent to daughter and described in words, then
// isotopes are turned into IDs and field names, and IDs for the gammas of single modes are derived
// from nuclide IDs. The functions under test are called with plain values, so the cases share no
// state and their order does not matter.
struct SDaughterCase {
    CIsotope parent;
    double rtyp;
    int state;
    CIsotope daughter;
    const char* description;
};

// The case as its test's name shows it.
void PrintTo(const SDaughterCase& c, std::ostream* os) {
    *os << c.parent.toString() << " RTYP " << c.rtyp << " " << c.description << " to "
        << c.daughter.toString();
}

class DecayDaughterTest : public ::testing::TestWithParam<SDaughterCase> {};

TEST_P(DecayDaughterTest, FollowsTheStepsDigitByDigit) {
    const SDaughterCase& c = GetParam();
    EXPECT_EQ(DecayDaughter(c.parent, c.rtyp, c.state), c.daughter) << c.rtyp;
    EXPECT_EQ(DescribeDecayMode(c.rtyp), c.description);
}

// Each digit of RTYP is one step. For 1.55, (37, 98) goes by beta- to (38, 98), then by two
// neutrons to (38, 97) and (38, 96). An empty isotope stands where there is no single daughter:
// fission, or a mode that is not known.
INSTANTIATE_TEST_SUITE_P(
    Modes, DecayDaughterTest,
    ::testing::Values(SDaughterCase{{55, 137}, 1.0, 1, {56, 137, 1}, "beta-"},
                      SDaughterCase{{11, 22}, 2.0, 0, {10, 22}, "EC/beta+"},
                      SDaughterCase{{56, 137, 1}, 3.0, 0, {56, 137}, "IT"},
                      SDaughterCase{{95, 241}, 4.0, 0, {93, 237}, "alpha"},
                      SDaughterCase{{7, 17}, 1.5, 0, {8, 16}, "beta-,n"},
                      SDaughterCase{{37, 98}, 1.55, 0, {38, 96}, "beta-,n,n"},
                      SDaughterCase{{20, 46}, 1.1, 0, {22, 46}, "beta-,beta-"},
                      SDaughterCase{{54, 110}, 2.7, 0, {52, 109}, "EC/beta+,p"},
                      SDaughterCase{{3, 8}, 1.4, 0, {2, 4}, "beta-,alpha"},
                      SDaughterCase{{53, 109}, 7.0, 0, {52, 108}, "p"},
                      SDaughterCase{{98, 252}, 6.0, 0, {}, "SF"},
                      SDaughterCase{{98, 252}, 2.6, 0, {}, "EC/beta+,SF"},
                      SDaughterCase{{2, 5}, 4.0, 0, {}, "alpha"},  // leaves a neutron
                      SDaughterCase{{26, 60}, 10.0, 0, {}, "unknown"},
                      SDaughterCase{{26, 60}, 0.0, 0, {}, "unknown"}));

TEST(DecayModeSteps, ReadsTheSequence) {
    // The digits after the point are steps too, and the binary fraction of 1.5555 must not add or
    // lose one.
    EXPECT_EQ(DecayModeSteps(1.5555), (std::vector<int>{1, 5, 5, 5, 5}));
    // 8 is not a known step, and it voids the whole sequence instead of leaving the leading 1.
    EXPECT_TRUE(DecayModeSteps(1.8).empty());
}

struct SNameCase {
    CIsotope isotope;
    const char* id;
    const char* name;
};

// The case as its test's name shows it.
void PrintTo(const SNameCase& c, std::ostream* os) {
    *os << c.isotope.toString();
}

class NameTest : public ::testing::TestWithParam<SNameCase> {};

TEST_P(NameTest, FitsTheColumnsAndReadsBack) {
    const SNameCase& c = GetParam();
    EXPECT_EQ(NuclideId(c.isotope), c.id);
    EXPECT_EQ(NuclideFieldName(c.isotope), c.name);
    CIsotope parsed;
    // Names with and without the hyphen must parse back to the same isotope, including its
    // isomeric state.
    parsed.fromString(NuclideFieldName(c.isotope));
    EXPECT_EQ(parsed, c.isotope);
}

// Field names hold at most seven characters here. "Uuu-272" just fits, while "Ta-180m2" would take
// eight and so loses its hyphen. In IDs the first isomer ends in a bare M and the second in M2.
INSTANTIATE_TEST_SUITE_P(Nuclides, NameTest,
                         ::testing::Values(SNameCase{{55, 137}, "CS137", "Cs-137"},
                                           SNameCase{{56, 137, 1}, "BA137M", "Ba-137m"},
                                           SNameCase{{73, 180, 2}, "TA180M2", "Ta180m2"},
                                           SNameCase{{110, 279, 1}, "UUN279M", "Uun279m"},
                                           SNameCase{{111, 272}, "UUU272", "Uuu-272"},
                                           SNameCase{{1, 3}, "H3", "H-3"}));

TEST(ModeGammaId, NeverMeetsANuclideId) {
    // Mode letters skip M, which ends isomer IDs: K40 + M would be the ID of K-40m.
    std::set<std::string> ids;
    // 26 letters without M leave 25 modes, numbered 0 to 24.
    for (std::size_t m = 0; m < 25; ++m) {
        const std::string id = ModeGammaId("K40", m);
        EXPECT_NE(id, NuclideId(CIsotope(19, 40, 1)));
        EXPECT_EQ(id.back() == 'M', false);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 25u);
    EXPECT_EQ(ModeGammaId("K40", 1), "K40B");
    EXPECT_THROW(ModeGammaId("K40", 25), std::length_error);
    // The ID already has eight characters, and the mode letter would be the ninth.
    EXPECT_THROW(ModeGammaId("UUN279M2", 1), std::length_error);
}

}  // namespace
}  // namespace ostrel::convert

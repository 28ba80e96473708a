// Ages beyond the range of double: far back in time, and too many years to count in seconds;
// mixtures and line intensities beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "facade/ostrel.h"
#include "nuclide/emission_constants.h"
#include "nuclide/ostrel_exception.h"

namespace ostrel {
namespace {

class ExtremeAge : public ::testing::Test {
  protected:
    // Every COstrel takes the default database; here the small fixture library.
    void SetUp() override { setenv("OSTREL_LEGACYDATA", OSTREL_FIXTURES_DIR "/mini", 1); }
};

TEST_F(ExtremeAge, AnAgeWhoseAgedAmountsOverflowIsRefused) {
    // 45 years back, Pa-234m (T 69.5 s) below U-238 would need e^(1.4e7) times its amount.
    COstrel source;
    std::istringstream in("U238 95.0 U234 5.0  Age -45");
    EXPECT_FALSE(source.loadConfig(in));
}

// 0.00232 years back the amounts are finite, but Pa-234m's (T 69.5 s) decays per second
// times its photons are not: the line table is refused rather than built with infinities.
TEST_F(ExtremeAge, AnAgeWhoseLineIntensitiesOverflowIsRefused) {
    COstrel source;
    std::istringstream in("U-238 1.0 Age -232e-5");
    ASSERT_TRUE(source.loadConfig(in));
    EXPECT_THROW(source.getPhotonComputer().computeGammas(0), COstrelException);
    EXPECT_EQ(source.getPhotonComputer().getNGammas(), 0);
}

// Two shares near the top of the range of double: each is a number, their total in percent
// is not.
TEST_F(ExtremeAge, AMixtureWhoseTotalOverflowsIsRefused) {
    COstrel source;
    std::istringstream in("Co60 1e308 Cs137 1e308 age 0");
    EXPECT_FALSE(source.loadConfig(in));
    EXPECT_EQ(source.getConfigError(),
              "the shares total beyond the range of double, more than 100 %");
    EXPECT_TRUE(source.getDecayComputer().getInputMixture().empty());
}

TEST_F(ExtremeAge, ANearerNegativeAgeIsStillDecayCorrected) {
    COstrel source;
    std::istringstream in("Co60 100 age -3");
    ASSERT_TRUE(source.loadConfig(in));
    const CIsotopeMixture& aged = source.getDecayComputer().getAgedMixture();
    const auto cobalt = aged.find(CIsotope(27, 60));
    ASSERT_NE(cobalt, aged.end());
    // Three years of Co-60 (T 5.27 y) back: 2^(3 / 5.27) of the present amount.
    EXPECT_NEAR(cobalt->second, std::exp2(3 * kSecondsPerYear / 166344200.0), 1e-9);
}

TEST_F(ExtremeAge, AnAgeTooLongToCountInSecondsIsRefused) {
    // 9.9e300 years is a number; in seconds it is not.
    for (const char* text : {"Age 99E299", "Co60 100 age 9.9e300", "Co60 100 age -9.9e300"}) {
        COstrel source;
        std::istringstream in(text);
        EXPECT_FALSE(source.loadConfig(in)) << text;
    }
}

TEST_F(ExtremeAge, TheLongestAgeThatFitsIsKept) {
    COstrel source;
    std::istringstream in("Co60 100 age 5e300");
    ASSERT_TRUE(source.loadConfig(in));
    EXPECT_DOUBLE_EQ(source.getDecayComputer().getAge(), 5e300 * kSecondsPerYear);
}

}  // namespace
}  // namespace ostrel

// Tests of UniformDeviate: deviates on [0, 1) from generators of every range, and the mapping of
// a 64-bit generator that the photon files and the Python module have always drawn with.
#include "photon/uniform_deviate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace ostrel {
namespace {

// A generator of the caller's own: SplitMix64 (S. Vigna, prng.di.unimi.it), 64 bits a draw.
class CSplitMix64 {
  public:
    using result_type = std::uint64_t;
    explicit CSplitMix64(std::uint64_t seed) : m_state(seed) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t m_state;
};

// The same stream in 16-bit pieces, the low piece of each word first: four draws a deviate.
class CSplitMix16 {
  public:
    using result_type = std::uint16_t;
    explicit CSplitMix16(std::uint64_t seed) : m_words(seed) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffff; }
    result_type operator()() {
        if (m_left == 0) {
            m_word = m_words();
            m_left = 4;
        }
        const auto piece = static_cast<result_type>(m_word);
        m_word >>= 16;
        --m_left;
        return piece;
    }

  private:
    CSplitMix64 m_words;
    std::uint64_t m_word = 0;
    int m_left = 0;
};

// A die of 1000 faces, a range that is no power of two (draws above 512 are drawn again).
class CThousandFaces {
  public:
    using result_type = unsigned;
    explicit CThousandFaces(std::uint64_t seed) : m_words(seed) {}
    static constexpr result_type min() { return 1; }
    static constexpr result_type max() { return 1000; }
    result_type operator()() { return static_cast<result_type>(m_words() % 1000 + 1); }

  private:
    CSplitMix64 m_words;
};

// Always its largest value: the largest deviate each range can give.
template <class Word>
class CAlwaysMax {
  public:
    using result_type = Word;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return static_cast<Word>(~Word{0}); }
    result_type operator()() { return max(); }
};

static_assert(IsUniformRandomBitGenerator<std::mt19937_64>::value);
static_assert(IsUniformRandomBitGenerator<std::minstd_rand>::value);
static_assert(IsUniformRandomBitGenerator<CThousandFaces>::value);
static_assert(!IsUniformRandomBitGenerator<double (*)()>::value);
static_assert(!IsUniformRandomBitGenerator<double()>::value);
static_assert(!IsUniformRandomBitGenerator<int>::value);

static_assert(WholeBitsPerDraw(~std::uint64_t{0}) == 64);
static_assert(WholeBitsPerDraw(0xffffffffu) == 32);
static_assert(WholeBitsPerDraw(999) == 9);          // [1, 1000]: 512 values of 1000
static_assert(WholeBitsPerDraw(2147483645) == 30);  // std::minstd_rand, [1, 2^31 - 2]

TEST(UniformDeviate, OfA64BitGeneratorIsTheTop53BitsOfOneDraw) {
    std::mt19937_64 generator(20261222);
    std::mt19937_64 copy(20261222);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(UniformDeviate(generator), static_cast<double>(copy() >> 11) * 0x1.0p-53) << i;
    }
    EXPECT_EQ(generator, copy);
}

TEST(UniformDeviate, OfNarrowDrawsIsTheirLeadingBitsInTurn) {
    // The 16-bit pieces of one SplitMix64 word, in the order drawn, give its value read from
    // the low piece up; 53 bits take three whole pieces and the top 5 bits of a fourth.
    CSplitMix16 pieces(7);
    CSplitMix64 words(7);
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t w = words();
        const std::uint64_t inOrder = ((w & 0xffff) << 48) | (((w >> 16) & 0xffff) << 32) |
                                      (((w >> 32) & 0xffff) << 16) | (w >> 48);
        ASSERT_EQ(UniformDeviate(pieces), static_cast<double>(inOrder >> 11) * 0x1.0p-53) << i;
    }
}

TEST(UniformDeviate, LargestDrawsStayBelowOne) {
    CAlwaysMax<std::uint64_t> wide;
    CAlwaysMax<std::uint32_t> narrow;
    CAlwaysMax<std::uint8_t> byte;
    EXPECT_EQ(UniformDeviate(wide), 1.0 - 0x1.0p-53);
    EXPECT_EQ(UniformDeviate(narrow), 1.0 - 0x1.0p-53);
    EXPECT_EQ(UniformDeviate(byte), 1.0 - 0x1.0p-53);
}

// Deviates on [0, 1) whose mean and share below 1/4 are those of the uniform distribution
// within five standard deviations.
template <class Generator>
void ExpectUniform(Generator generator) {
    constexpr int kDraws = 40000;
    double sum = 0.0;
    int belowQuarter = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double u = UniformDeviate(generator);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
        belowQuarter += u < 0.25;
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 5.0 * 0.2887 / 200.0);
    EXPECT_NEAR(static_cast<double>(belowQuarter) / kDraws, 0.25, 5.0 * 0.433 / 200.0);
}

template <class Generator>
class UniformDeviateOf : public ::testing::Test {};

struct GeneratorNames {
    template <class Generator>
    static std::string GetName(int) {
        if (std::is_same_v<Generator, std::mt19937_64>)
            return "Mt19937_64";
        if (std::is_same_v<Generator, std::mt19937>)
            return "Mt19937";
        if (std::is_same_v<Generator, std::minstd_rand>)
            return "MinstdRand";
        if (std::is_same_v<Generator, std::ranlux24>)
            return "Ranlux24";
        if (std::is_same_v<Generator, CSplitMix16>)
            return "SplitMixIn16BitPieces";
        return "ThousandFacedDie";
    }
};

using Generators = ::testing::Types<std::mt19937_64, std::mt19937, std::minstd_rand, std::ranlux24,
                                    CSplitMix16, CThousandFaces>;
TYPED_TEST_SUITE(UniformDeviateOf, Generators, GeneratorNames);

TYPED_TEST(UniformDeviateOf, GeneratorIsUniformOnTheUnitInterval) {
    ExpectUniform(TypeParam(12345));
}

}  // namespace
}  // namespace ostrel

// UniformDeviate: a double uniform on [0, 1) from any uniform random bit generator.
//
//     std::mt19937_64 generator(20261222);
//     const double u = ostrel::UniformDeviate(generator);  // the top 53 bits of one draw x 2^-53
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace ostrel {

// Whether G meets the standard library's requirements of a uniform random bit generator (C++17
// [rand.req.urng], the C++20 concept std::uniform_random_bit_generator): an unsigned result_type,
// static min() and max() with min() < max(), and g() giving a result_type.
template <class G, class = void>
struct IsUniformRandomBitGenerator : std::false_type {};

template <class G>
struct IsUniformRandomBitGenerator<G,
                                   std::void_t<typename G::result_type, decltype(G::min()),
                                               decltype(G::max()), decltype(std::declval<G&>()())>>
    : std::bool_constant<std::is_unsigned_v<typename G::result_type> &&
                         std::is_same_v<decltype(std::declval<G&>()()), typename G::result_type> &&
                         (G::min() < G::max())> {};

// How many whole random bits one draw of a generator whose draws less its min() span
// [0, span] holds: the largest b with 2^b - 1 <= span.
constexpr int WholeBitsPerDraw(std::uint64_t span) {
    if (span == std::numeric_limits<std::uint64_t>::max()) {
        return 64;
    }
    int bits = 0;
    for (std::uint64_t values = span + 1; values > 1; values >>= 1) {
        ++bits;
    }
    return bits;
}

// Uniform on [0, 1): 53 random bits (a double's significand) times 2^-53, which can never round
// up to 1 (std::generate_canonical may; C++ library issue LWG 2524). The bits are the leading
// ones of successive draws; for a 64-bit generator such as std::mt19937_64, the top 53 bits of a
// single draw. A draw beyond the largest power of two the generator's range holds is drawn
// again, so generators of any range (std::minstd_rand's [1, 2^31 - 2]) give uniform bits.
template <class URBG>
double UniformDeviate(URBG& generator) {
    static_assert(IsUniformRandomBitGenerator<URBG>::value,
                  "UniformDeviate needs a uniform random bit generator");
    static_assert(std::numeric_limits<typename URBG::result_type>::digits <= 64,
                  "UniformDeviate takes draws of at most 64 bits");
    constexpr int kSignificandBits = std::numeric_limits<double>::digits;
    constexpr std::uint64_t kLowest = static_cast<std::uint64_t>(URBG::min());
    constexpr int kBits = WholeBitsPerDraw(static_cast<std::uint64_t>(URBG::max()) - kLowest);
    std::uint64_t significand = 0;
    for (int have = 0; have < kSignificandBits;) {
        std::uint64_t draw = static_cast<std::uint64_t>(generator()) - kLowest;
        if constexpr (kBits < 64) {
            while ((draw >> kBits) != 0) {
                draw = static_cast<std::uint64_t>(generator()) - kLowest;
            }
        }
        const int take = kBits < kSignificandBits - have ? kBits : kSignificandBits - have;
        significand = (significand << take) | (draw >> (kBits - take));
        have += take;
    }
    return static_cast<double>(significand) * 0x1.0p-53;
}

}  // namespace ostrel

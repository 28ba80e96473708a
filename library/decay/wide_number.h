// CWide: a double with a separate 64-bit binary exponent, for products and divided differences.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decay/bateman_solution.h"

namespace ostrel {

// A number m x 2^e with a double m and a 64-bit exponent e: double precision without under- or
// overflow. m is kept within 2^-500 ... 2^500 in magnitude (or is 0, or not finite), so that
// most operations are plain double arithmetic and only a few need rescaling.
class CWide {
  public:
    CWide() = default;
    explicit CWide(double value) { *this = make(value, 0); }

    // e^x; for |x| beyond kFarExponent, an infinity or 0 as double would give. Outside the
    // range of double e^x = 2^k e^(x - k ln 2) with ln 2 split in two parts (Cody and Waite,
    // Software Manual for the Elementary Functions, 1980, as in fdlibm's exp): k ln2_hi is
    // exact for |k| < 2^20, so the reduced argument keeps its accuracy.
    static CWide exp(double x) {
        constexpr double kDirect = 340.0;  // e^340 < 2^500
        constexpr double kFarExponent = 1e15;
        constexpr double kLn2High = 6.93147180369123816490e-01;
        constexpr double kLn2Low = 1.90821492927058770002e-10;
        // (A NaN takes the direct way too and stays NaN.)
        if (!(std::fabs(x) > kDirect) || std::fabs(x) > kFarExponent) {
            return CWide(Exp(x));
        }
        const double k = std::nearbyint(x / (kLn2High + kLn2Low));
        const double reduced = (x - k * kLn2High) - k * kLn2Low;
        return make(Exp(reduced), static_cast<std::int64_t>(k));
    }

    CWide operator*(double factor) const {
        return inRange(factor) ? make(m_mantissa * factor, m_exponent) : *this * CWide(factor);
    }
    CWide operator/(double divisor) const {
        if (inRange(divisor)) {
            return make(m_mantissa / divisor, m_exponent);
        }
        const CWide wide(divisor);
        return make(m_mantissa / wide.m_mantissa, m_exponent - wide.m_exponent);
    }
    CWide operator/(const CWide& other) const {
        return make(m_mantissa / other.m_mantissa, m_exponent - other.m_exponent);
    }
    CWide operator*(const CWide& other) const {
        return make(m_mantissa * other.m_mantissa, m_exponent + other.m_exponent);
    }
    // Difference of two numbers, this one the larger in magnitude.
    CWide minus(const CWide& smaller) const {
        return make(m_mantissa - smaller.aligned(m_exponent), m_exponent);
    }
    // The mantissa this number has on the scale of another (0 or an infinity when far off).
    double onScaleOf(const CWide& other) const { return aligned(other.m_exponent); }
    // this / other as a double, for comparisons of size; other must not be 0.
    double ratio(const CWide& other) const { return aligned(other.m_exponent) / other.m_mantissa; }
    // m and e of m x 2^e; numbers of one scale share e.
    double mantissa() const { return m_mantissa; }
    std::int64_t exponent() const { return m_exponent; }
    static CWide fromParts(double mantissa, std::int64_t exponent) {
        return make(mantissa, exponent);
    }
    bool isZero() const { return m_mantissa == 0.0; }
    bool isNaN() const { return std::isnan(m_mantissa); }
    static CWide notANumber() { return make(std::numeric_limits<double>::quiet_NaN(), 0); }
    double toDouble() const { return aligned(0); }

  private:
    static bool inRange(double value) {
        const double magnitude = std::fabs(value);
        return magnitude <= 0x1p500 && magnitude >= 0x1p-500;
    }

    static CWide make(double mantissa, std::int64_t exponent) {
        CWide result;
        if (inRange(mantissa)) {
            result.m_mantissa = mantissa;
            result.m_exponent = exponent;
        } else if (mantissa == 0.0 || !std::isfinite(mantissa)) {
            result.m_mantissa = mantissa;
        } else {
            int shift = 0;
            result.m_mantissa = std::frexp(mantissa, &shift);
            result.m_exponent = exponent + shift;
        }
        return result;
    }

    // The number on the scale 2^exponent, as a double (0 or an infinity when far off).
    double aligned(std::int64_t exponent) const {
        if (m_exponent == exponent) {
            return m_mantissa;
        }
        // Two factors 2^(shift/2), each a normal double, scale exactly down to the subnormal
        // range, where one rounding happens as in any product.
        constexpr std::int64_t kFar = 2044;  // both halves within -1022 ... 1022
        const std::int64_t shift = std::clamp(m_exponent - exponent, -kFar, kFar);
        const std::int64_t half = shift / 2;
        return m_mantissa * PowerOfTwo(half) * PowerOfTwo(shift - half);
    }

    // 2^k for -1022 <= k <= 1023, from its bits.
    static double PowerOfTwo(std::int64_t k) {
        const std::uint64_t bits = static_cast<std::uint64_t>(k + 1023) << 52;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    double m_mantissa = 0.0;
    std::int64_t m_exponent = 0;
};

}  // namespace ostrel

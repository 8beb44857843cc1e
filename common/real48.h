// The 6-byte real: a sign bit, an 8-bit exponent biased by 129 and a 39-bit fraction, so a
// 40-bit significand. Every operation is rounded once to the nearest value of the type, halfway
// cases away from zero. Results below 2^-128 in magnitude become zero; results above the largest
// value end the run with failure 205, division by zero with 200.
#pragma once

#include <concepts>
#include <cstdint>

#include "extended.h"

class Real48 {
  public:
    constexpr Real48() = default;
    Real48(int value); // exact for every 32-bit integer
    // A fraction would be cut off silently by the int constructor: use FromExtended.
    template <std::floating_point F> Real48(F) = delete;

    // The nearest 6-byte real (halfway away from zero); failure 205 when too large or infinite,
    // 207 for not-a-number.
    static Real48 FromExtended(Extended value);
    // The 48 bits as stored: exponent in bits 0-7, fraction in 8-46, sign in bit 47.
    static constexpr Real48 FromBits(std::uint64_t bits) {
        return Real48(StoredBits{bits & 0xFFFFFFFFFFFF});
    }

    constexpr std::uint64_t Bits() const { return bits_; }
    // Exact: every 6-byte real is an extended real.
    Extended ToExtended() const;
    // Toward zero; failure 207 when the magnitude is 2^31 or more.
    std::int32_t Trunc() const;

    friend Real48 operator+(Real48 a, Real48 b);
    friend Real48 operator-(Real48 a, Real48 b);
    friend Real48 operator*(Real48 a, Real48 b);
    friend Real48 operator/(Real48 a, Real48 b);
    friend Real48 operator-(Real48 a);
    // Every value with exponent 0 is the one zero, whatever its other bits.
    friend bool operator==(Real48 a, Real48 b);
    friend bool operator<(Real48 a, Real48 b);
    friend bool operator>(Real48 a, Real48 b) { return b < a; }
    friend bool operator<=(Real48 a, Real48 b) { return !(b < a); }
    friend bool operator>=(Real48 a, Real48 b) { return !(a < b); }

  private:
    struct StoredBits {
        std::uint64_t bits;
    };
    explicit constexpr Real48(StoredBits stored) : bits_(stored.bits) {}
    std::uint64_t bits_ = 0;
};

// The type's pi, and its sine and cosine: Sin(Pi()) is exactly 0 because the argument is
// reduced by that same pi, and Cos(x) is Sin(Pi()/2 - x) computed in the type.
Real48 Pi();
Real48 Sin(Real48 x);
Real48 Cos(Real48 x);

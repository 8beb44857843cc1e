// The extended real: the 80-bit format of the x87 floating-point unit, computed in software so
// that every processor gets the same bits. A sign bit, a 15-bit exponent biased by 16383 and a
// 64-bit significand whose leading bit is stored. Every operation is rounded once to the nearest
// value, ties to even, with gradual underflow to denormals, overflow to infinity and not-a-number
// results as the x87 gives them with its exceptions masked and its precision set to 64 bits.
// No operation ends the run: no program reaches an invalid operation, a division by zero or an
// overflow in this type, and the one conversion that can fail, to the 6-byte real, reports it.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

#include "uint128.h"

class Extended {
  public:
    // The exponent of 1.
    static constexpr int kBias = 16383;

    constexpr Extended() = default; // +0
    // Exact.
    constexpr Extended(std::int32_t value) {
        if (value == 0) return;
        const std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        const int shift = std::countl_zero(magnitude);
        significand_ = magnitude << shift;
        sign_exponent_ =
            static_cast<std::uint16_t>((value < 0 ? 0x8000 : 0) | (kBias + 63 - shift));
    }
    // A fraction would be cut off silently by the integer constructor: use FromDouble.
    template <std::floating_point F> Extended(F) = delete;

    static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
        return Extended(sign_exponent, significand);
    }
    // Exact.
    static Extended FromDouble(double value);
    // The nearest double, ties to even, with the double's own denormals and infinities.
    double ToDouble() const;

    // The sign in bit 15, the biased exponent below it.
    constexpr std::uint16_t SignExponent() const { return sign_exponent_; }
    // With the explicit leading bit.
    constexpr std::uint64_t Significand() const { return significand_; }
    // For a finite value, the power of two of the significand's last bit: the magnitude is
    // Significand() * 2^LastPlace(). Denormals count with the smallest normal exponent.
    constexpr int LastPlace() const {
        const int biased = sign_exponent_ & 0x7FFF;
        return (biased == 0 ? 1 : biased) - kBias - 63;
    }

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    // Flips the sign bit, also of zeros and not-a-numbers.
    friend constexpr Extended operator-(Extended a) {
        return Extended(static_cast<std::uint16_t>(a.sign_exponent_ ^ 0x8000), a.significand_);
    }

    // Ordered comparisons: +0 equals -0, and every comparison with a not-a-number is false
    // (so != is true).
    friend bool operator==(Extended a, Extended b);
    friend bool operator<(Extended a, Extended b);
    friend bool operator>(Extended a, Extended b) { return b < a; }
    friend bool operator<=(Extended a, Extended b);
    friend bool operator>=(Extended a, Extended b) { return b <= a; }

  private:
    constexpr Extended(std::uint16_t sign_exponent, std::uint64_t significand)
        : significand_(significand), sign_exponent_(sign_exponent) {}
    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;
};

// The nearest extended real to (-1)^negative * magnitude * 2^exponent. The magnitude is exact,
// or else its last bit stands for everything below it and at least two of its bits are rounded
// off.
Extended NearestExtended(bool negative, UInt128 magnitude, int exponent);

// Pi rounded to the nearest extended real.
inline constexpr Extended kPi = Extended::FromBits(0x4000, 0xC90FDAA22168C235);

Extended Sqrt(Extended x);
Extended Abs(Extended x);
// Not-a-numbers, and the encodings the x87 refuses as operands (a clear leading bit with an
// exponent other than 0), which every operation treats as invalid.
bool IsNaN(Extended x);
bool IsInfinite(Extended x);
// Whether the sign bit is set, also for -0 and negative not-a-numbers.
constexpr bool SignBit(Extended x) {
    return (x.SignExponent() & 0x8000) != 0;
}

// The exact remainder x - n * y with n the integer nearest to x / y (ties to even), and the low
// bits of n: |remainder| <= |y| / 2, and the remainder is always representable.
struct Remainder {
    Extended remainder;
    int quotient_low_bits; // n modulo 8 with n's sign, as the C library's remquo gives them
};
Remainder RemainderNearest(Extended x, Extended y);

// An unsigned integer of up to kBits bits, for the exact conversions between decimal text and
// the binary number types. Only what those conversions need.
#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "uint128.h"

class BigNatural {
  public:
    // The largest value the conversions form: a text of at most 255 digits times 10^4932
    // (848 + 16384 bits), the smallest extended real's 64-bit significand times 5^4972 (11,609),
    // the whole part of the largest extended real (16,384), or 10^5208 shifted left by 67 bits
    // (17,368) to divide 255 digits by it. Exceeding it is a fault of the caller.
    static constexpr int kBits = 17408;

    explicit BigNatural(std::uint64_t value = 0);

    bool IsZero() const { return size_ == 0; }
    int BitWidth() const;
    // The value shifted right by shift bits, which must leave at most 128.
    UInt128 ShiftedRight(int shift) const;
    // Whether the lowest count bits are all zero.
    bool LowBitsZero(int count) const;

    // this = this * factor + addend.
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
    void MultiplyByPower(std::uint32_t base, int exponent);
    void ShiftLeft(int bits);
    void ShiftRight(int bits);
    // this -= other; other must not be larger.
    void Subtract(const BigNatural& other);
    // this /= divisor; the remainder is returned.
    std::uint32_t Divide(std::uint32_t divisor);

    friend std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b);

  private:
    void Trim();
    // Least significant first; limbs_[0, size_) hold the value, with no leading zero limb.
    std::array<std::uint32_t, kBits / 32> limbs_;
    int size_ = 0;
};

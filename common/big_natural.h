// An unsigned integer of any size, for the exact conversions between decimal text and the binary
// number types. Only what those conversions need.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "uint128.h"

class BigNatural {
  public:
    explicit BigNatural(std::uint64_t value = 0);

    bool IsZero() const { return limbs_.empty(); }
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
    std::vector<std::uint32_t> limbs_; // least significant first, no leading zero limb
};

// Rounding an exact binary value to a floating-point format: the one place where the number types
// round their results.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "uint128.h"

enum class Ties { kToEven, kAwayFromZero };

// A binary floating-point format. A value with biased exponent b from 1 to max_biased is
// significand * 2^(b - bias - (significand_bits - 1)) with the significand's leading bit set.
struct BinaryFormat {
    int significand_bits; // the leading bit included, at most 64
    int bias;
    int max_biased;
    Ties ties;
    // Denormals below the smallest normal value (exponent 1, leading bit clear), else zero.
    bool gradual_underflow;
};

struct Rounded {
    std::uint64_t significand; // 0 for zero; below 2^(significand_bits - 1) for a denormal
    int biased;                // 0 for zero and denormals; above max_biased when too large
};

// The number of bits up to the highest one set; 0 for 0.
inline int BitWidth(UInt128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 64 + std::bit_width(high)
                     : std::bit_width(static_cast<std::uint64_t>(value));
}

// The nearest value of the format to magnitude * 2^exponent. The magnitude is exact, or else its
// last bit stands for everything below it ("sticky") and at least two of its bits are rounded
// off, which keeps it clear of the halfway points. A template, so that each format's widths are
// constants in its own copy.
template <BinaryFormat format> Rounded RoundToFormat(UInt128 magnitude, int exponent) {
    if (magnitude == 0) return {0, 0};
    constexpr int bits = format.significand_bits;
    constexpr int smallest_last_place = 1 - format.bias - (bits - 1);
    // The exponent of the result's last place: the significand's width, or the last place of
    // the denormals when the value lies below the normal range.
    int last_place = exponent + BitWidth(magnitude) - bits;
    if (format.gradual_underflow) last_place = std::max(last_place, smallest_last_place);

    UInt128 significand;
    const int dropped = last_place - exponent;
    if (dropped <= 0) {
        significand = magnitude << -dropped;
    } else if (dropped > 128) {
        significand = 0; // below half of the last place
    } else {
        significand = dropped == 128 ? 0 : magnitude >> dropped;
        // The dropped bits moved to the top, where half the last place is the top bit alone.
        const UInt128 rest = dropped == 128 ? magnitude : magnitude << (128 - dropped);
        const UInt128 half = UInt128{1} << 127;
        const bool up = format.ties == Ties::kAwayFromZero
                            ? rest >= half
                            : rest > half || (rest == half && (significand & 1) != 0);
        if (up) ++significand;
        if (significand >> bits != 0) { // rounded up into the next power of two
            significand >>= 1;
            ++last_place;
        }
    }
    const auto result = static_cast<std::uint64_t>(significand);
    if (result >> (bits - 1) == 0) return {result, 0}; // denormal, or zero
    const int biased = last_place - smallest_last_place + 1;
    if (biased < 1) return {0, 0}; // below the type without gradual underflow
    return {result, std::min(biased, format.max_biased + 1)};
}

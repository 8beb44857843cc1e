// Rounding an exact binary value to a floating-point format: the one place where the number types
// round their results.
#pragma once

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

// The nearest value of the format to magnitude * 2^exponent. The magnitude is exact, or else its
// last bit stands for everything below it ("sticky") and at least two of its bits are rounded
// off, which keeps it clear of the halfway points.
Rounded RoundToFormat(const BinaryFormat& format, UInt128 magnitude, int exponent);

// The number of bits up to the highest one set; 0 for 0.
int BitWidth(UInt128 value);

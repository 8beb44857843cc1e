#include "rounding.h"

#include <algorithm>
#include <bit>

int BitWidth(UInt128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 64 + std::bit_width(high)
                     : std::bit_width(static_cast<std::uint64_t>(value));
}

Rounded RoundToFormat(const BinaryFormat& format, UInt128 magnitude, int exponent) {
    if (magnitude == 0) return {0, 0};
    const int bits = format.significand_bits;
    // The exponent of the result's last place: the significand's width, or the last place of
    // the denormals when the value lies below the normal range.
    int last_place = exponent + BitWidth(magnitude) - bits;
    const int smallest_last_place = 1 - format.bias - (bits - 1);
    if (format.gradual_underflow) last_place = std::max(last_place, smallest_last_place);

    UInt128 significand;
    const int dropped = last_place - exponent;
    if (dropped <= 0) {
        significand = magnitude << -dropped;
    } else if (dropped > 128) {
        significand = 0; // below half of the last place
    } else {
        significand = dropped == 128 ? 0 : magnitude >> dropped;
        const UInt128 rest = dropped == 128 ? magnitude : magnitude - (significand << dropped);
        const UInt128 half = UInt128{1} << (dropped - 1);
        const bool up = format.ties == Ties::kAwayFromZero
                            ? rest >= half
                            : rest > half || (rest == half && (significand & 1) != 0);
        if (up) ++significand;
        if (significand >> bits != 0) { // rounded up into the next power of two
            significand >>= 1;
            ++last_place;
        }
    }
    const UInt128 leading = UInt128{1} << (bits - 1);
    if (significand < leading) return {static_cast<std::uint64_t>(significand), 0}; // denormal
    const int biased = last_place - smallest_last_place + 1;
    if (biased < 1) return {0, 0}; // below the type without gradual underflow
    return {static_cast<std::uint64_t>(significand), std::min(biased, format.max_biased + 1)};
}

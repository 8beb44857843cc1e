// The constants the sine, cosine and arc tangent of the extended real are computed from, as
// 32-bit words, most significant first, each cut off (rounded down) after its last word.
#pragma once

#include <cstdint>

// The fraction of 2/pi (its integer part is 0): enough words to reduce every finite argument.
extern const std::uint32_t kTwoOverPi[600];
// pi/2: the integer part, then 16 words of fraction.
extern const std::uint32_t kHalfPi[17];
// arctan(j/16) for j = 1..16 (row j - 1), laid out like kHalfPi.
extern const std::uint32_t kArcTanOfSixteenths[16][17];

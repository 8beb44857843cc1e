#include "real48.h"

#include <cmath>

namespace {
constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
} // namespace

long double Real48::ToExtended() const {
    const int exponent = static_cast<int>(bits_ & 0xFF);
    if (exponent == 0) return 0.0L;
    const std::uint64_t significand = ((bits_ >> 8) & kFractionMask) | (kFractionMask + 1);
    const long double magnitude =
        std::ldexp(static_cast<long double>(significand), exponent - kBias - kFractionBits);
    return (bits_ >> 47) & 1 ? -magnitude : magnitude;
}

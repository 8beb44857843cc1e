#include "real48.h"

#include <algorithm>

#include "rounding.h"
#include "run.h"
#include "trigonometry.h"

namespace {
constexpr BinaryFormat kFormat{40, 129, 255, Ties::kAwayFromZero, false};
constexpr int kFractionBits = kFormat.significand_bits - 1;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 47;
// A stored exponent e with significand m (2^39 <= m < 2^40) is the value m * 2^(e - kUnbias).
constexpr int kUnbias = 129 + kFractionBits;

// Where each operation of the type reports its failures: fixed, so that a failure report reads
// the same from one build to the next.
constexpr Location kAddAt{0x0048, 0x0010};
constexpr Location kSubtractAt{0x0048, 0x0020};
constexpr Location kMultiplyAt{0x0048, 0x0030};
constexpr Location kDivideAt{0x0048, 0x0040};
constexpr Location kConvertAt{0x0048, 0x0050};
constexpr Location kTruncateAt{0x0048, 0x0060};

// A value as sign, integer significand and power of two; significand 0 for zero.
struct Parts {
    bool negative;
    std::uint64_t significand;
    int exponent;
};

Parts Unpack(Real48 value) {
    const std::uint64_t bits = value.Bits();
    const int exponent = static_cast<int>(bits & 0xFF);
    if (exponent == 0) return {false, 0, 0};
    return {(bits & kSignBit) != 0, ((bits >> 8) & kFractionMask) | (kFractionMask + 1),
            exponent - kUnbias};
}

// The stored bits of the 6-byte real nearest to magnitude * 2^exponent, halfway away from zero.
// Only the bits of magnitude count: whatever lies below its last bit cannot move a halfway
// comparison whose threshold is a whole number of those bits, so callers may drop it.
std::uint64_t Round(bool negative, UInt128 magnitude, int exponent, Location where) {
    const Rounded rounded = RoundToFormat<kFormat>(magnitude, exponent);
    if (rounded.biased == 0) return 0;
    if (rounded.biased > kFormat.max_biased) RunFailure(failure::kOverflow, where);
    return (negative ? kSignBit : 0) | (rounded.significand & kFractionMask) << 8 |
           static_cast<std::uint64_t>(rounded.biased);
}

// The order of values as one signed integer: exponent above fraction, zero as 0.
std::int64_t OrderKey(Real48 value) {
    const Parts parts = Unpack(value);
    if (parts.significand == 0) return 0;
    const auto key = static_cast<std::int64_t>(value.Bits() & 0xFF) << kFractionBits |
                     static_cast<std::int64_t>(parts.significand & kFractionMask);
    return parts.negative ? -key : key;
}

Real48 Sum(Parts x, Parts y, Location where) {
    if (y.significand == 0) std::swap(x, y);
    if (x.significand == 0)
        return Real48::FromBits(Round(y.negative, y.significand, y.exponent, where));
    if (x.exponent < y.exponent) std::swap(x, y);
    // An operand more than 64 places below the other is under a quarter of the larger one's
    // last place and cannot change the rounded result; moving it up to 64 places below keeps
    // the sum within 128 bits and changes nothing.
    const int shift = std::min(x.exponent - y.exponent, 64);
    const UInt128 larger = UInt128{x.significand} << shift;
    const int exponent = x.exponent - shift;
    if (x.negative == y.negative)
        return Real48::FromBits(Round(x.negative, larger + y.significand, exponent, where));
    if (larger >= y.significand)
        return Real48::FromBits(Round(x.negative, larger - y.significand, exponent, where));
    return Real48::FromBits(Round(y.negative, y.significand - larger, exponent, where));
}
} // namespace

Real48::Real48(int value)
    : bits_(
          Round(value < 0, value < 0 ? -static_cast<std::int64_t>(value) : value, 0, kConvertAt)) {}

Real48 Real48::FromExtended(Extended value) {
    const Location where = kConvertAt;
    if (IsNaN(value)) RunFailure(failure::kInvalidOperation, where);
    if (IsInfinite(value)) RunFailure(failure::kOverflow, where);
    // Extended denormals lie far below the smallest 6-byte real.
    if ((value.SignExponent() & 0x7FFF) == 0) return Real48();
    return FromBits(Round(SignBit(value), value.Significand(), value.LastPlace(), where));
}

Extended Real48::ToExtended() const {
    const Parts parts = Unpack(*this);
    if (parts.significand == 0) return Extended();
    const int biased = parts.exponent + kFractionBits + Extended::kBias;
    return Extended::FromBits(static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | biased),
                              parts.significand << (63 - kFractionBits));
}

std::int32_t Real48::Trunc() const {
    const Parts parts = Unpack(*this);
    if (parts.significand == 0) return 0;
    // The magnitude is at least 2^(exponent + 39).
    if (parts.exponent + kFractionBits >= 31) RunFailure(failure::kInvalidOperation, kTruncateAt);
    const std::uint64_t magnitude =
        parts.exponent <= -64 ? 0 : parts.significand >> -parts.exponent;
    return static_cast<std::int32_t>(parts.negative ? -static_cast<std::int64_t>(magnitude)
                                                    : magnitude);
}

Real48 operator+(Real48 a, Real48 b) {
    return Sum(Unpack(a), Unpack(b), kAddAt);
}

Real48 operator-(Real48 a, Real48 b) {
    Parts y = Unpack(b);
    y.negative = !y.negative;
    return Sum(Unpack(a), y, kSubtractAt);
}

Real48 operator*(Real48 a, Real48 b) {
    const Parts x = Unpack(a), y = Unpack(b);
    return Real48::FromBits(Round(x.negative != y.negative, UInt128{x.significand} * y.significand,
                                  x.exponent + y.exponent, kMultiplyAt));
}

Real48 operator/(Real48 a, Real48 b) {
    const Location where = kDivideAt;
    const Parts x = Unpack(a), y = Unpack(b);
    if (y.significand == 0) RunFailure(failure::kDivisionByZero, where);
    // A quotient of 64 bits or more; its remainder lies below its last bit and is dropped.
    return Real48::FromBits(Round(x.negative != y.negative,
                                  (UInt128{x.significand} << 64) / y.significand,
                                  x.exponent - y.exponent - 64, where));
}

Real48 operator-(Real48 a) {
    if (Unpack(a).significand == 0) return Real48();
    return Real48::FromBits(a.Bits() ^ kSignBit);
}

bool operator==(Real48 a, Real48 b) {
    return OrderKey(a) == OrderKey(b);
}

bool operator<(Real48 a, Real48 b) {
    return OrderKey(a) < OrderKey(b);
}

Real48 Pi() {
    // The extended pi rounded to the type. Its bits beyond the 40th start with 0 followed by
    // both ones and zeros, so rounding it again lands where rounding the true pi would.
    return Real48::FromBits(0x490FDAA22182);
}

Real48 Sin(Real48 x) {
    // The remainder of two extended reals is exact, so r = x - n * Pi() with n the nearest
    // integer to x / Pi(); the low bits of n give its parity.
    const Remainder reduced = RemainderNearest(x.ToExtended(), Pi().ToExtended());
    const Extended sine = Sin(reduced.remainder);
    return Real48::FromExtended(reduced.quotient_low_bits & 1 ? -sine : sine);
}

Real48 Cos(Real48 x) {
    return Sin(Pi() / 2 - x);
}

#include "extended.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "rounding.h"

namespace {
constexpr BinaryFormat kExtendedFormat{64, Extended::kBias, 0x7FFE, Ties::kToEven, true};
constexpr BinaryFormat kDoubleFormat{53, 1023, 0x7FE, Ties::kToEven, true};

constexpr std::uint16_t kSign = 0x8000;
constexpr int kTopExponent = 0x7FFF; // infinities and not-a-numbers
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

// The x87's answer to an invalid operation: the "real indefinite" not-a-number.
constexpr Extended kIndefinite = Extended::FromBits(0xFFFF, kLeadingBit | kQuietBit);

// What the hardware makes of an encoding. Unsupported ones (a clear leading bit with an exponent
// other than 0: unnormals, pseudo-infinities, pseudo-not-a-numbers) are invalid operands.
enum class Kind { kZero, kFinite, kInfinite, kNaN, kUnsupported };

struct Parts {
    Kind kind;
    bool negative;
    std::uint64_t significand;
    int exponent; // a finite value is significand * 2^exponent
};

Parts Unpack(Extended x) {
    const bool negative = SignBit(x);
    const int biased = x.SignExponent() & kTopExponent;
    const std::uint64_t significand = x.Significand();
    const bool leading = (significand & kLeadingBit) != 0;
    if (biased == kTopExponent) {
        if (!leading) return {Kind::kUnsupported, negative, significand, 0};
        return {significand == kLeadingBit ? Kind::kInfinite : Kind::kNaN, negative, significand,
                0};
    }
    // Denormals, and pseudo-denormals with their leading bit set, share the smallest exponent.
    if (biased == 0) {
        if (significand == 0) return {Kind::kZero, negative, 0, 0};
        return {Kind::kFinite, negative, significand, x.LastPlace()};
    }
    if (!leading) return {Kind::kUnsupported, negative, significand, 0};
    return {Kind::kFinite, negative, significand, x.LastPlace()};
}

// Shifts a finite value's significand up to its leading bit.
Parts Normalised(Parts x) {
    const int shift = std::countl_zero(x.significand);
    x.significand <<= shift;
    x.exponent -= shift;
    return x;
}

constexpr std::uint16_t SignOf(bool negative) {
    return negative ? kSign : 0;
}

Extended Zero(bool negative) {
    return Extended::FromBits(SignOf(negative), 0);
}

Extended Infinity(bool negative) {
    return Extended::FromBits(SignOf(negative) | kTopExponent, kLeadingBit);
}

bool IsNaNKind(Kind kind) {
    return kind == Kind::kNaN || kind == Kind::kUnsupported;
}

Extended Quiet(Parts nan) {
    return Extended::FromBits(SignOf(nan.negative) | kTopExponent, nan.significand | kQuietBit);
}

// The result of an operation with a not-a-number operand: an unsupported encoding is invalid,
// else the not-a-number operand, quieted. Of two, a quiet one before a signalling one, then the
// larger significand, then the positive one.
Extended PropagateNaN(Parts a, Parts b) {
    if (a.kind == Kind::kUnsupported || b.kind == Kind::kUnsupported) return kIndefinite;
    if (a.kind != Kind::kNaN) return Quiet(b);
    if (b.kind != Kind::kNaN) return Quiet(a);
    const bool a_quiet = (a.significand & kQuietBit) != 0,
               b_quiet = (b.significand & kQuietBit) != 0;
    if (a_quiet != b_quiet) return Quiet(a_quiet ? a : b);
    if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
    return Quiet(a.negative ? b : a);
}

Extended Sum(Parts a, Parts b) {
    if (IsNaNKind(a.kind) || IsNaNKind(b.kind)) return PropagateNaN(a, b);
    if (a.kind == Kind::kInfinite || b.kind == Kind::kInfinite) {
        if (a.kind == Kind::kInfinite && b.kind == Kind::kInfinite && a.negative != b.negative)
            return kIndefinite;
        return Infinity(a.kind == Kind::kInfinite ? a.negative : b.negative);
    }
    if (a.kind == Kind::kZero && b.kind == Kind::kZero) return Zero(a.negative && b.negative);
    if (b.kind == Kind::kZero) return NearestExtended(a.negative, a.significand, a.exponent);
    if (a.kind == Kind::kZero) return NearestExtended(b.negative, b.significand, b.exponent);

    if (a.exponent < b.exponent) std::swap(a, b);
    // Both moved 63 places up, so that an operand shifted far below the other keeps two bits
    // and a sticky bit below the rounding place of any result.
    const UInt128 high = UInt128{a.significand} << 63;
    UInt128 low = UInt128{b.significand} << 63;
    const int shift = a.exponent - b.exponent;
    if (shift >= 127) {
        low = 1;
    } else if (shift > 0) {
        const bool lost = (low & ((UInt128{1} << shift) - 1)) != 0;
        low = (low >> shift) | UInt128{lost};
    }
    const int exponent = a.exponent - 63;
    if (a.negative == b.negative) return NearestExtended(a.negative, high + low, exponent);
    if (high == low) return Zero(false);
    if (high > low) return NearestExtended(a.negative, high - low, exponent);
    return NearestExtended(b.negative, low - high, exponent);
}

// The integer square root of n, from 2^126 to 2^128, and its remainder n - root^2. A root of the
// top 64 bits, a bit at a time, is good to 31 bits, one Newton step brings it within a few units
// of the root, and the remainder settles the last of them.
std::pair<std::uint64_t, UInt128> IntegerSquareRoot(UInt128 n) {
    std::uint64_t rest = static_cast<std::uint64_t>(n >> 64), top_root = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (rest >= top_root + bit) {
            rest -= top_root + bit;
            top_root = (top_root >> 1) + bit;
        } else {
            top_root >>= 1;
        }
    }
    const UInt128 estimate = UInt128{top_root} << 32;
    UInt128 root = (estimate + n / estimate) >> 1; // above the true root, which is below 2^64
    if (root >> 64 != 0) root = ~std::uint64_t{0};
    while (root * root > n) --root;
    while (root < ~std::uint64_t{0} && (root + 1) * (root + 1) <= n) ++root;
    return {static_cast<std::uint64_t>(root), n - root * root};
}

// The order of two ordered values: negative, zero or positive as a is below, equal to or above b.
int Compare(Parts a, Parts b) {
    // Magnitudes by rank (zero, finite, infinite), then exponent and significand.
    const auto rank = [](Kind kind) {
        return kind == Kind::kZero ? 0 : kind == Kind::kFinite ? 1 : 2;
    };
    const bool a_negative = a.negative && a.kind != Kind::kZero;
    const bool b_negative = b.negative && b.kind != Kind::kZero;
    if (a_negative != b_negative) return a_negative ? -1 : 1;
    int order = rank(a.kind) - rank(b.kind);
    if (order == 0 && a.kind == Kind::kFinite) {
        const Parts p = Normalised(a), q = Normalised(b);
        order = p.exponent != q.exponent         ? (p.exponent < q.exponent ? -1 : 1)
                : p.significand != q.significand ? (p.significand < q.significand ? -1 : 1)
                                                 : 0;
    }
    return a_negative ? -order : order;
}

} // namespace

Extended NearestExtended(bool negative, UInt128 magnitude, int exponent) {
    const Rounded rounded = RoundToFormat<kExtendedFormat>(magnitude, exponent);
    if (rounded.biased > kExtendedFormat.max_biased) return Infinity(negative);
    return Extended::FromBits(SignOf(negative) | static_cast<std::uint16_t>(rounded.biased),
                              rounded.significand);
}

Extended Extended::FromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) return Infinity(negative);
        // A signalling not-a-number is quieted on the way in.
        return Extended::FromBits(SignOf(negative) | kTopExponent,
                                  kLeadingBit | kQuietBit | fraction << 11);
    }
    if (biased == 0) {
        if (fraction == 0) return Zero(negative);
        // A denormal double is a normal extended real.
        const int shift = std::countl_zero(fraction);
        return Extended::FromBits(
            SignOf(negative) | static_cast<std::uint16_t>(Extended::kBias - 1022 + 11 - shift),
            fraction << shift);
    }
    return Extended::FromBits(SignOf(negative) |
                                  static_cast<std::uint16_t>(biased - 1023 + Extended::kBias),
                              (fraction | std::uint64_t{1} << 52) << 11);
}

double Extended::ToDouble() const {
    const Parts x = Unpack(*this);
    const std::uint64_t sign = std::uint64_t{x.negative} << 63;
    const std::uint64_t top = std::uint64_t{0x7FF} << 52;
    switch (x.kind) {
    case Kind::kUnsupported:
        return std::bit_cast<double>(std::uint64_t{0xFFF8} << 48);
    case Kind::kNaN:
        // The leading 52 bits of the fraction, quieted.
        return std::bit_cast<double>(sign | top | std::uint64_t{1} << 51 |
                                     ((x.significand >> 11) & ((std::uint64_t{1} << 52) - 1)));
    case Kind::kInfinite:
        return std::bit_cast<double>(sign | top);
    case Kind::kZero:
        return std::bit_cast<double>(sign);
    case Kind::kFinite:
        break;
    }
    const Rounded rounded = RoundToFormat<kDoubleFormat>(x.significand, x.exponent);
    if (rounded.biased > kDoubleFormat.max_biased) return std::bit_cast<double>(sign | top);
    return std::bit_cast<double>(sign | std::uint64_t(rounded.biased) << 52 |
                                 (rounded.significand & ((std::uint64_t{1} << 52) - 1)));
}

Extended operator+(Extended a, Extended b) {
    return Sum(Unpack(a), Unpack(b));
}

Extended operator-(Extended a, Extended b) {
    Parts y = Unpack(b);
    // A not-a-number keeps its sign.
    if (!IsNaNKind(y.kind)) y.negative = !y.negative;
    return Sum(Unpack(a), y);
}

Extended operator*(Extended a, Extended b) {
    const Parts x = Unpack(a), y = Unpack(b);
    if (IsNaNKind(x.kind) || IsNaNKind(y.kind)) return PropagateNaN(x, y);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::kInfinite || y.kind == Kind::kInfinite) {
        if (x.kind == Kind::kZero || y.kind == Kind::kZero) return kIndefinite;
        return Infinity(negative);
    }
    if (x.kind == Kind::kZero || y.kind == Kind::kZero) return Zero(negative);
    return NearestExtended(negative, UInt128{x.significand} * y.significand,
                           x.exponent + y.exponent);
}

Extended operator/(Extended a, Extended b) {
    const Parts x = Unpack(a), y = Unpack(b);
    if (IsNaNKind(x.kind) || IsNaNKind(y.kind)) return PropagateNaN(x, y);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::kInfinite)
        return y.kind == Kind::kInfinite ? kIndefinite : Infinity(negative);
    if (y.kind == Kind::kInfinite) return Zero(negative);
    if (y.kind == Kind::kZero) return x.kind == Kind::kZero ? kIndefinite : Infinity(negative);
    if (x.kind == Kind::kZero) return Zero(negative);
    const Parts n = Normalised(x), d = Normalised(y);
    // A quotient of 64 or 65 bits, two more and a sticky bit for the rest.
    const UInt128 dividend = UInt128{n.significand} << 64;
    const UInt128 quotient = dividend / d.significand;
    const UInt128 rest = (dividend % d.significand) << 2;
    const UInt128 more = rest / d.significand;
    const bool sticky = rest % d.significand != 0;
    return NearestExtended(negative, quotient << 2 | more | UInt128{sticky},
                           n.exponent - d.exponent - 66);
}

bool operator==(Extended a, Extended b) {
    const Parts x = Unpack(a), y = Unpack(b);
    return !IsNaNKind(x.kind) && !IsNaNKind(y.kind) && Compare(x, y) == 0;
}

bool operator<(Extended a, Extended b) {
    const Parts x = Unpack(a), y = Unpack(b);
    return !IsNaNKind(x.kind) && !IsNaNKind(y.kind) && Compare(x, y) < 0;
}

bool operator<=(Extended a, Extended b) {
    const Parts x = Unpack(a), y = Unpack(b);
    return !IsNaNKind(x.kind) && !IsNaNKind(y.kind) && Compare(x, y) <= 0;
}

Extended Sqrt(Extended x) {
    const Parts p = Unpack(x);
    if (IsNaNKind(p.kind)) return PropagateNaN(p, p);
    if (p.kind == Kind::kZero) return x;
    if (p.negative) return kIndefinite;
    if (p.kind == Kind::kInfinite) return x;
    const Parts n = Normalised(p);
    // An even power of two and a radicand of 127 or 128 bits give a root of 64 bits; whether the
    // rest reaches past the root's half is the rounding bit, and any rest is the sticky bit.
    const int shift = (n.exponent & 1) != 0 ? 63 : 64;
    const auto [root, rest] = IntegerSquareRoot(UInt128{n.significand} << shift);
    const UInt128 rounding = rest > root ? 2 : 0;
    return NearestExtended(false, UInt128{root} << 2 | rounding | UInt128{rest != 0},
                           (n.exponent - shift) / 2 - 2);
}

Extended Abs(Extended x) {
    return SignBit(x) ? -x : x;
}

bool IsNaN(Extended x) {
    return IsNaNKind(Unpack(x).kind);
}

bool IsInfinite(Extended x) {
    return Unpack(x).kind == Kind::kInfinite;
}

Remainder RemainderNearest(Extended x, Extended y) {
    const Parts a = Unpack(x), b = Unpack(y);
    if (IsNaNKind(a.kind) || IsNaNKind(b.kind)) return {PropagateNaN(a, b), 0};
    if (a.kind == Kind::kInfinite || b.kind == Kind::kZero) return {kIndefinite, 0};
    if (a.kind == Kind::kZero) return {x, 0};
    const Parts n = Normalised(a), d = Normalised(b);
    // |x| below |y| / 2: x itself, with quotient 0, in the normal form (a pseudo-denormal too).
    if (b.kind == Kind::kInfinite || n.exponent < d.exponent - 1)
        return {NearestExtended(a.negative, n.significand, n.exponent), 0};

    // rest * 2^exponent is what is left of |x| after taking off quotient * |y|, divisor *
    // 2^exponent is |y|; only the low bits of the quotient are kept.
    UInt128 divisor = d.significand;
    UInt128 rest = n.significand;
    int exponent = d.exponent;
    unsigned quotient = 0;
    if (n.exponent < d.exponent) {
        divisor <<= 1;
        exponent = n.exponent;
    } else {
        // Long division, 64 bits at a time: the rest stays below the divisor, below 2^64.
        quotient = static_cast<unsigned>(rest / divisor);
        rest %= divisor;
        for (int left = n.exponent - d.exponent; left > 0;) {
            const int step = std::min(left, 64);
            rest <<= step;
            quotient = (step >= 3 ? 0 : quotient << step) + static_cast<unsigned>(rest / divisor);
            rest %= divisor;
            left -= step;
        }
    }
    // To the nearest multiple, ties to an even quotient.
    bool negative = a.negative;
    if (2 * rest > divisor || (2 * rest == divisor && (quotient & 1) != 0)) {
        rest = divisor - rest;
        negative = !negative;
        ++quotient;
    }
    const int low_bits = static_cast<int>(quotient & 7);
    const int signed_bits = a.negative != b.negative ? -low_bits : low_bits;
    if (rest == 0) return {Zero(a.negative), signed_bits};
    return {NearestExtended(negative, rest, exponent), signed_bits};
}

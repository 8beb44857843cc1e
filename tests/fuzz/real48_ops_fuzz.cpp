// The 6-byte real's operations against exact arithmetic: every result must be the exact result
// rounded to the nearest 6-byte real, halfway cases away from zero, and every comparison,
// conversion and truncation must agree with the values the operands stand for. Inputs whose
// exact result ends the run (overflow, division by zero, truncation out of range) are left out:
// a fuzz target cannot survive the end of the run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <utility>

#include "check.h"
#include "real48.h"
#include "x87_differential.h"

namespace {
using Wide = __int128;
using UWide = unsigned __int128;

constexpr std::uint64_t kBits = 0xFFFFFFFFFFFF;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
constexpr int kBias = 129;

// A value as significand * 2^exponent; the significand is 0 for zero, else 40 bits.
struct Parts {
    bool negative;
    std::uint64_t significand;
    int exponent;
};

Parts Decode(std::uint64_t bits) {
    const int stored = static_cast<int>(bits & 0xFF);
    const bool negative = (bits >> 47) & 1;
    if (stored == 0) return {negative, 0, 0};
    return {negative, ((bits >> 8) & kFractionMask) | (kFractionMask + 1), stored - kBias - 39};
}

long double Value(std::uint64_t bits) {
    const Parts p = Decode(bits);
    const long double magnitude = std::ldexp(static_cast<long double>(p.significand), p.exponent);
    return p.negative ? -magnitude : magnitude;
}

// The exact value (-1)^negative * magnitude * 2^exponent rounded to the 6-byte real: its bits,
// or nothing when it is too large for the type. below_smallest tells that the exact magnitude
// is under 2^-128, so that a result of zero is also right if it rounded up to the smallest value.
struct Rounded {
    std::optional<std::uint64_t> bits;
    bool below_smallest;
};

Rounded Round(bool negative, UWide magnitude, int exponent) {
    if (magnitude == 0) return {0, false};
    int length = 0;
    for (UWide m = magnitude; m != 0; m >>= 1) ++length;
    std::uint64_t significand;
    int shift = length - 40;
    if (shift > 0) {
        // Halfway or more rounds up, so the first dropped bit alone decides.
        significand = static_cast<std::uint64_t>(magnitude >> shift) +
                      static_cast<std::uint64_t>((magnitude >> (shift - 1)) & 1);
        if (significand >> 40) {
            significand >>= 1;
            ++shift;
        }
    } else {
        significand = static_cast<std::uint64_t>(magnitude << -shift);
    }
    const int stored = exponent + length - 1 + kBias; // exponent of the exact leading bit
    const int rounded_stored = exponent + shift + 39 + kBias;
    if (rounded_stored > 255) return {std::nullopt, false};
    if (rounded_stored < 1) return {0, true};
    return {(std::uint64_t{negative} << 47) | ((significand & kFractionMask) << 8) |
                static_cast<std::uint64_t>(rounded_stored),
            stored < 1};
}

void ExpectRounded(const char* what, std::uint64_t a, std::uint64_t b, Real48 got,
                   const Rounded& want) {
    const std::uint64_t bits = got.Bits();
    const bool got_zero = (bits & 0xFF) == 0;
    if (*want.bits == 0 || (want.below_smallest && got_zero)) {
        FUZZ_CHECK(got_zero, "%s %012llx %012llx gave %012llx, want zero", what,
                   (unsigned long long)a, (unsigned long long)b, (unsigned long long)bits);
        return;
    }
    FUZZ_CHECK(bits == *want.bits, "%s %012llx %012llx gave %012llx, want %012llx", what,
               (unsigned long long)a, (unsigned long long)b, (unsigned long long)bits,
               (unsigned long long)*want.bits);
}

Rounded ExactSum(std::uint64_t a, std::uint64_t b) {
    Parts x = Decode(a), y = Decode(b);
    if (x.significand == 0) return Round(y.negative, y.significand, y.exponent);
    if (y.significand == 0) return Round(x.negative, x.significand, x.exponent);
    if (x.exponent < y.exponent) std::swap(x, y);
    // Beyond 80 places apart the smaller is far below a quarter of the larger's last place: the
    // sum rounds to the larger, also when the smaller is taken from a power of two.
    if (x.exponent - y.exponent > 80) return Round(x.negative, x.significand, x.exponent);
    const Wide larger = static_cast<Wide>(x.significand) << (x.exponent - y.exponent);
    const Wide sum = (x.negative ? -larger : larger) +
                     (y.negative ? -static_cast<Wide>(y.significand) : y.significand);
    return Round(sum < 0, static_cast<UWide>(sum < 0 ? -sum : sum), y.exponent);
}

Rounded ExactProduct(std::uint64_t a, std::uint64_t b) {
    const Parts x = Decode(a), y = Decode(b);
    if (x.significand == 0 || y.significand == 0) return {0, false};
    return Round(x.negative != y.negative, static_cast<UWide>(x.significand) * y.significand,
                 x.exponent + y.exponent);
}

// The divisor is not zero. A quotient of 47 bits or more holds the first dropped bit, which
// alone decides the rounding, so the remainder is not needed.
Rounded ExactQuotient(std::uint64_t a, std::uint64_t b) {
    const Parts x = Decode(a), y = Decode(b);
    if (x.significand == 0) return {0, false};
    return Round(x.negative != y.negative,
                 (static_cast<UWide>(x.significand) << 87) / y.significand,
                 x.exponent - y.exponent - 87);
}

// Operands near each other in size reach the interesting roundings far more often than two
// random exponents do.
std::uint64_t Operand(FuzzedDataProvider& data, std::uint64_t near) {
    std::uint64_t bits = data.ConsumeIntegral<std::uint64_t>() & kBits;
    if (data.ConsumeBool()) {
        const int stored = static_cast<int>(near & 0xFF) + data.ConsumeIntegralInRange(-45, 45);
        bits =
            (bits & ~std::uint64_t{0xFF}) | static_cast<std::uint64_t>(std::clamp(stored, 1, 255));
    }
    return bits;
}

void CheckArithmetic(FuzzedDataProvider& data) {
    const std::uint64_t a = Operand(data, 0x81);
    const std::uint64_t b = Operand(data, a);
    const Real48 x = Real48::FromBits(a), y = Real48::FromBits(b);
    const long double vx = Value(a), vy = Value(b);

    FUZZ_CHECK((x == y) == (vx == vy), "%012llx == %012llx", (unsigned long long)a,
               (unsigned long long)b);
    FUZZ_CHECK((x < y) == (vx < vy), "%012llx < %012llx", (unsigned long long)a,
               (unsigned long long)b);
    FUZZ_CHECK((x > y) == (vx > vy), "%012llx > %012llx", (unsigned long long)a,
               (unsigned long long)b);
    FUZZ_CHECK(x87::ToHardware((-x).ToExtended()) == -vx, "-%012llx", (unsigned long long)a);

    const std::uint64_t minus_b = b ^ (std::uint64_t{1} << 47);
    if (const Rounded sum = ExactSum(a, b); sum.bits) ExpectRounded("+", a, b, x + y, sum);
    if (const Rounded difference = ExactSum(a, minus_b); difference.bits)
        ExpectRounded("-", a, b, x - y, difference);
    if (const Rounded product = ExactProduct(a, b); product.bits)
        ExpectRounded("*", a, b, x * y, product);
    if (Decode(b).significand != 0)
        if (const Rounded quotient = ExactQuotient(a, b); quotient.bits)
            ExpectRounded("/", a, b, x / y, quotient);
}

void CheckConversions(FuzzedDataProvider& data) {
    // Any finite extended value, subnormals included.
    const std::uint64_t significand = data.ConsumeIntegral<std::uint64_t>();
    const int exponent = data.ConsumeIntegralInRange(-16500, 16400);
    long double value = std::ldexp(static_cast<long double>(significand), exponent - 63);
    if (data.ConsumeBool()) value = -value;
    if (std::isfinite(value) && value != 0) {
        int power;
        const long double fraction = std::frexp(std::fabs(value), &power);
        const auto whole = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        if (const Rounded want = Round(value < 0, whole, power - 64); want.bits)
            ExpectRounded("FromExtended", whole, static_cast<std::uint64_t>(power),
                          Real48::FromExtended(x87::FromHardware(value)), want);
    }

    const auto integer = data.ConsumeIntegral<std::int32_t>();
    FUZZ_CHECK(Real48(integer).ToExtended() == Extended(integer), "Real48(%d)", integer);

    const std::uint64_t bits = data.ConsumeIntegral<std::uint64_t>() & kBits;
    // Magnitudes from 2^31 on cannot be truncated, -2^31 itself included.
    if (std::fabs(Value(bits)) < 0x1p31L)
        FUZZ_CHECK(Real48::FromBits(bits).Trunc() == std::trunc(Value(bits)), "Trunc %012llx",
                   (unsigned long long)bits);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    CheckArithmetic(data);
    CheckConversions(data);
    return 0;
}

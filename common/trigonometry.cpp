// Each function is evaluated in fixed point at a working precision of 96 bits with an error
// bound, and the result rounded only if every value within that bound rounds the same way;
// otherwise the evaluation is repeated at 256 and then 512 bits (Ziv's strategy). The exact
// result of these functions is never a rounding midpoint (it is transcendental for every
// nonzero argument), so a fine enough precision always decides.
#include "trigonometry.h"

#include <array>
#include <bit>
#include <cstdint>

#include "big_fixed.h"
#include "trig_constants.h"
#include "uint128.h"

namespace {

constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFF;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
// The weight of the last bit of the smallest denormal, 2^-16445.
constexpr int kDenormalLsbExponent = 1 - kBias - 63;
// floor(pi/4 * 2^64): an argument from 1/2 up to pi/4 is significand * 2^-64 with a significand
// up to this.
constexpr std::uint64_t kQuarterPiSignificand = 0xC90FDAA22168C234;

// Every evaluation below is within 2^kErrorBits units of its last bit of the exact value. The
// largest sum of the truncations of any path is a few hundred units (at 512 bits, some 50 series
// terms of at most 3 units each, and a few units for the reduction and the products); the bound
// leaves a wide margin above that.
constexpr int kErrorBits = 12;

// The invalid-operation result: the negative quiet not-a-number the x87 returns.
constexpr Extended kIndefinite = Extended::FromBits(0xFFFF, 0xC000000000000000);

enum class Function { kSin, kCos, kArcTan };

// A finite nonzero argument's magnitude, significand * 2^(exponent - 63), the significand's
// top bit set (denormals normalised).
struct Magnitude {
    std::uint64_t significand;
    int exponent;
};

// The bits [low, low + 32) of a little-endian array of 32-bit limbs, zeros outside the array.
std::uint32_t Bits32(const std::uint32_t* limbs, int count, int low) {
    const int word = low >= 0 ? low / 32 : -((31 - low) / 32);
    const int offset = low - 32 * word;
    auto at = [&](int i) -> std::uint64_t { return i >= 0 && i < count ? limbs[i] : 0; };
    return static_cast<std::uint32_t>((at(word) | at(word + 1) << 32) >> offset);
}

std::uint64_t Bits64(const std::uint32_t* limbs, int count, int low) {
    return Bits32(limbs, count, low) | std::uint64_t{Bits32(limbs, count, low + 32)} << 32;
}

// Whether every bit in [low, high) is `value`.
bool AllBits(const std::uint32_t* limbs, int count, int low, int high, bool value) {
    for (int at = low; at < high; at += 32) {
        const int width = high - at < 32 ? high - at : 32;
        const std::uint32_t mask =
            width == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << width) - 1;
        const std::uint32_t bits = Bits32(limbs, count, at) & mask;
        if (bits != (value ? mask : 0)) return false;
    }
    return true;
}

// The extended value nearest to limbs * 2^lsb_exponent (positive, below 2^16384), negated if
// asked, provided every value within 2^error_bits units of the last limb bit rounds to it too;
// nothing otherwise. With `decide`, the approximation is rounded as it stands.
std::optional<Extended> RoundIfUnique(const std::uint32_t* limbs, int count, int lsb_exponent,
                                      int error_bits, bool negative, bool decide) {
    int length = 0;
    for (int i = count - 1; i >= 0 && length == 0; --i)
        if (limbs[i] != 0) length = 32 * i + std::bit_width(limbs[i]);
    if (length == 0) return std::nullopt;
    const int biased = length - 1 + lsb_exponent + kBias;
    // The first bit dropped: below the 64 kept, or below the denormals' last bit.
    const int cut = biased >= 1 ? length - 64 : kDenormalLsbExponent - lsb_exponent;
    const bool round_up = (Bits32(limbs, count, cut - 1) & 1) != 0;
    if (!decide) {
        // The bound must stay well inside a unit of the result, and the bits between its reach
        // and the rounding bit must show that the midpoint is not within it: all of them equal
        // to the opposite of the rounding bit puts the exact value possibly on the other side.
        if (error_bits > cut - 3) return std::nullopt;
        if (AllBits(limbs, count, error_bits + 1, cut - 1, !round_up)) return std::nullopt;
    }
    // The leading 126 bits and a sticky bit for the rest, rounded as every extended result is.
    const int low = length > 126 ? length - 126 : 0;
    const UInt128 leading =
        UInt128{Bits64(limbs, count, low + 64)} << 64 | Bits64(limbs, count, low);
    const bool sticky = !AllBits(limbs, count, 0, low, false);
    return NearestExtended(negative, leading | UInt128{sticky}, lsb_exponent + low);
}

// The first pass sums its series in 128-bit fractions (a unit weighs 2^-128), which take a
// quarter of the multiplications of 32-bit limbs where the processor multiplies 64 by 64 bits.

// a * b / 2^128 rounded down, or a unit below that: of the 64-bit halves' products, the low
// halves' one is left out, which carries at most one unit into the result.
UInt128 MultipliedHigh(UInt128 a, UInt128 b) {
    const auto high = [](UInt128 x) { return static_cast<std::uint64_t>(x >> 64); };
    const auto low = [](UInt128 x) { return static_cast<std::uint64_t>(x); };
    const UInt128 low_high = UInt128{low(a)} * high(b);
    const UInt128 high_low = UInt128{high(a)} * low(b);
    const UInt128 middle = UInt128{low(low_high)} + low(high_low);
    return UInt128{high(a)} * high(b) + (low_high >> 64) + (high_low >> 64) + (middle >> 64);
}

// floor(a / divisor): the high half, then the low one 32 bits at a time, so that no division is
// wider than 64 by 32 bits.
UInt128 DividedBy(UInt128 a, std::uint32_t divisor) {
    const auto high = static_cast<std::uint64_t>(a >> 64);
    const auto low = static_cast<std::uint64_t>(a);
    const std::uint64_t middle = (high % divisor) << 32 | low >> 32;
    const std::uint64_t last = (middle % divisor) << 32 | static_cast<std::uint32_t>(low);
    return UInt128{high / divisor} << 64 | UInt128{middle / divisor << 32 | last / divisor};
}

// The three series below: each is 1 - a(1) + a(2) - ... in z = r^2 or t^2 < 1.
enum class Series {
    kSinOverArgument,    // a(k) = z^k / (2k + 1)!
    kCosOfRoot,          // a(k) = z^k / (2k)!
    kArcTanOverArgument, // a(k) = z^k / (2k + 1)
};

// A series at the first pass's 96 bits. The terms fall and alternate in sign, so the sum of
// those left off is below the first of them, and that is below 2^-100 (the term before it was).
// Each term is below its exact value by less than three units of 2^-128 (the shortfall carried
// from the one before, scaled down, two units for the product and one for the quotient), so
// with the terms' count under 30, the result is within a unit and an eighth of 2^-96 of the
// exact sum.
template <Series kSeries> BigFixed<3> SeriesAtFirstPass(const BigFixed<3>& z) {
    const UInt128 square = UInt128{z.Limb(2)} << 96 | UInt128{z.Limb(1)} << 64 |
                           UInt128{z.Limb(0)} << 32; // z < 1: no integer limb
    const UInt128 negligible = UInt128{1} << 28;     // 2^-100
    // a(k - 1) z, or for the arc tangent z^k; a(0) = 1.
    UInt128 product = square;
    UInt128 tail = 0; // 1 - sum
    for (std::uint32_t k = 1;; ++k) {
        const bool arctan = kSeries == Series::kArcTanOverArgument;
        const std::uint32_t odd = kSeries == Series::kSinOverArgument ? 1 : 0;
        const UInt128 term =
            DividedBy(product, arctan ? 2 * k + 1 : (2 * k - 1 + odd) * (2 * k + odd));
        if (term < negligible) break;
        tail = k % 2 == 1 ? tail + term : tail - term;
        product = MultipliedHigh(arctan ? product : term, square);
    }
    if (tail == 0) return BigFixed<3>(1);
    const UInt128 sum = 0 - tail; // 2^128 - tail, the fraction of 1 - tail
    BigFixed<3> result;
    for (int i = 0; i < 3; ++i) result.Limb(i) = static_cast<std::uint32_t>(sum >> (32 * i + 32));
    return result;
}

// 1 - z/d(1) + z^2/(d(1)d(2)) - ... for z < 1 and divisors d(k) >= 2: every term is the one
// before times z/d(k), so every partial sum lies in (0, 1]; the sum stops at the first term too
// small to show.
template <int N, typename Divisor>
BigFixed<N> FactorialSeries(const BigFixed<N>& z, Divisor divisor) {
    BigFixed<N> sum(1), term(1);
    for (std::uint32_t k = 1;; ++k) {
        term = (term * z).DividedBy(divisor(k));
        if (term.IsZero()) return sum;
        sum = k % 2 == 1 ? sum - term : sum + term;
    }
}

// sin(r)/r = 1 - z/3! + z^2/5! - ... for z = r^2 < 1.
template <int N> BigFixed<N> SinOverArgument(const BigFixed<N>& z) {
    if constexpr (N == 3) return SeriesAtFirstPass<Series::kSinOverArgument>(z);
    return FactorialSeries(z, [](std::uint32_t k) { return 2 * k * (2 * k + 1); });
}

// cos(r) = 1 - z/2! + z^2/4! - ... for z = r^2 < 1.
template <int N> BigFixed<N> CosOfRoot(const BigFixed<N>& z) {
    if constexpr (N == 3) return SeriesAtFirstPass<Series::kCosOfRoot>(z);
    return FactorialSeries(z, [](std::uint32_t k) { return (2 * k - 1) * 2 * k; });
}

// arctan(t)/t = 1 - z/3 + z^2/5 - ... for z = t^2 <= 2^-10.
template <int N> BigFixed<N> ArcTanOverArgument(const BigFixed<N>& z) {
    if constexpr (N == 3) return SeriesAtFirstPass<Series::kArcTanOverArgument>(z);
    BigFixed<N> sum(1), power(1);
    for (std::uint32_t k = 1;; ++k) {
        power = power * z;
        const BigFixed<N> term = power.DividedBy(2 * k + 1);
        if (term.IsZero()) return sum;
        sum = k % 2 == 1 ? sum - term : sum + term;
    }
}

// A number of the form scaled * 2^-shift.
template <int N> struct Scaled {
    BigFixed<N> scaled;
    int shift;
};

// |x| reduced by the nearest multiple of pi/2: |x| = quadrant * pi/2 + r (mod 2 pi) with
// |r| <= pi/4, r = (negative ? -1 : 1) * reduced.scaled * 2^-reduced.shift, the scaled part in
// [pi/4, pi/2) to N limbs (a relative error of a few units), however close |x| is to a multiple.
template <int N> struct Reduction {
    int quadrant;
    bool negative;
    Scaled<N> reduced;
};

// x * 2/pi modulo 4 from the bits of 2/pi that matter (Payne and Hanek): for x = m * 2^e the
// bits of 2/pi of weight 2^-j with e - j >= 2 only add multiples of 4, and those far below the
// binary point add less than the fraction bits kept. The fraction is taken with 64 extra bits
// to spare for the leading zeros that cancellation leaves; more when an argument needs them.
template <int N> std::optional<Reduction<N>> ReduceByHalfPi(Magnitude x) {
    constexpr int kTableWords = sizeof kTwoOverPi / sizeof kTwoOverPi[0];
    constexpr int kMaxFractionWords = 2 * N + 16;
    const int e = x.exponent - 63;
    const int first = e >= 2 ? (e - 2) / 32 : 0; // the first word of 2/pi that matters
    const std::uint32_t significand[2] = {static_cast<std::uint32_t>(x.significand),
                                          static_cast<std::uint32_t>(x.significand >> 32)};
    for (int fraction_words = N + 2; fraction_words <= kMaxFractionWords; fraction_words += 2) {
        const int fraction_bits = 32 * fraction_words;
        // Enough words of 2/pi that what lies below them adds less than 2^-fraction_bits.
        const int words = (64 + fraction_bits + e + 31) / 32 - first + 1;
        if (first + words > kTableWords) return std::nullopt;
        // The product m * (those words) as a little-endian integer whose last bit weighs
        // 2^(e - 32 * (first + words)).
        std::array<std::uint32_t, kMaxFractionWords + 8> product{};
        const int product_words = words + 2;
        for (int i = 0; i < 2; ++i) {
            std::uint64_t carry = 0;
            for (int k = 0; k < words; ++k) {
                carry += std::uint64_t{significand[i]} * kTwoOverPi[first + words - 1 - k] +
                         product[i + k];
                product[i + k] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            product[i + words] += static_cast<std::uint32_t>(carry);
        }
        const int point = 32 * (first + words) - e; // the index of the bit weighing 2^0
        int quadrant = static_cast<int>(Bits32(product.data(), product_words, point) & 3);
        std::array<std::uint32_t, kMaxFractionWords> fraction{};
        for (int k = 0; k < fraction_words; ++k)
            fraction[k] = Bits32(product.data(), product_words, point - fraction_bits + 32 * k);
        // From a fraction of a half or more, the next multiple is nearer: take 1 - fraction.
        const bool negative = fraction[fraction_words - 1] >> 31 != 0;
        if (negative) {
            quadrant = (quadrant + 1) & 3;
            std::uint64_t borrow = 0;
            for (int k = 0; k < fraction_words; ++k) {
                const std::uint64_t difference = 0 - std::uint64_t{fraction[k]} - borrow;
                fraction[k] = static_cast<std::uint32_t>(difference);
                borrow = difference >> 63;
            }
        }
        int zeros = 0;
        for (int k = fraction_words - 1; k >= 0 && fraction[k] == 0; --k) zeros += 32;
        if (zeros < fraction_bits)
            zeros += std::countl_zero(fraction[fraction_words - 1 - zeros / 32]);
        if (fraction_bits - zeros < 32 * N + 32) continue;
        // The fraction is in [2^-(zeros+1), 2^-zeros): its leading N limbs, scaled to [1/2, 1).
        BigFixed<N> leading;
        for (int i = 0; i < N; ++i)
            leading.Limb(i) =
                Bits32(fraction.data(), fraction_words, fraction_bits - zeros - 32 * (N - i));
        return Reduction<N>{quadrant, negative, {leading * BigFixed<N>::FromWords(kHalfPi), zeros}};
    }
    return std::nullopt;
}

// r^2 = scaled^2 * 2^(-2 shift) for the series, rounded down. The first pass squares half the
// scaled part (an exact 128-bit fraction, the scaled part being below 2) in 128 bits, and shifts
// the square, a quarter of scaled^2, by 2 shift - 2; it is below r^2 by little more than a unit
// of 2^-96, as the product of limbs is.
template <int N> BigFixed<N> Square(const Scaled<N>& r) {
    if constexpr (N == 3) {
        if (r.shift >= 1) {
            const BigFixed<3>& s = r.scaled;
            const UInt128 half = UInt128{s.Limb(3)} << 127 | UInt128{s.Limb(2)} << 95 |
                                 UInt128{s.Limb(1)} << 63 | UInt128{s.Limb(0)} << 31;
            const int shift = 2 * r.shift - 2;
            const UInt128 z = shift >= 128 ? UInt128{0} : MultipliedHigh(half, half) >> shift;
            BigFixed<3> square;
            for (int i = 0; i < 3; ++i)
                square.Limb(i) = static_cast<std::uint32_t>(z >> (32 * i + 32));
            return square;
        }
    }
    return (r.scaled * r.scaled).ShiftedRight(2 * r.shift);
}

template <int N>
std::optional<Extended> SinOrCos(Function function, bool negative, Magnitude x, bool decide) {
    // r = scaled * 2^-shift with the scaled part in [1/2, 2).
    Reduction<N> reduction{0, false, {BigFixed<N>::FromScaled(x.significand, -63), -x.exponent}};
    // Up to pi/4, |x| is its own reduction, r = x exactly; beyond, reduce.
    if (x.exponent > -1 || (x.exponent == -1 && x.significand > kQuarterPiSignificand)) {
        const auto reduced = ReduceByHalfPi<N>(x);
        if (!reduced) return std::nullopt;
        reduction = *reduced;
    }
    const Scaled<N>& r = reduction.reduced;
    const BigFixed<N> square = Square(r);
    // sin(q pi/2 + r) is sin r, cos r, -sin r, -cos r for q = 0..3; cos(q pi/2 + r) is
    // sin((q + 1) pi/2 + r). sin is odd, cos even.
    const int quadrant = (reduction.quadrant + (function == Function::kCos ? 1 : 0)) & 3;
    const bool sine_of_r = quadrant % 2 == 0;
    bool result_negative = (quadrant >= 2) != (function == Function::kSin && negative);
    if (sine_of_r) {
        result_negative = result_negative != reduction.negative;
        const BigFixed<N> value = r.scaled * SinOverArgument(square);
        return RoundIfUnique(value.Limbs(), N + 1, -32 * N - r.shift, kErrorBits, result_negative,
                             decide);
    }
    const BigFixed<N> value = CosOfRoot(square);
    return RoundIfUnique(value.Limbs(), N + 1, -32 * N, kErrorBits, result_negative, decide);
}

template <int N> BigFixed<N> ArcTanOfSixteenths(int j) {
    return j == 0 ? BigFixed<N>() : BigFixed<N>::FromWords(kArcTanOfSixteenths[j - 1]);
}

// arctan(t) for 0 <= t <= 1/32.
template <int N> BigFixed<N> ArcTanOfSmall(const BigFixed<N>& t) {
    return t * ArcTanOverArgument(t * t);
}

// arctan |x| = arctan(c) + arctan((|x| - c)/(1 + c |x|)) with c = j/16 nearest |x|, so the
// series runs on an argument of at most 1/32; above 1, arctan |x| = pi/2 - arctan(1/|x|) with
// c nearest 1/|x| and (1 - c |x|)/(|x| + c); small and large |x| need no table value.
template <int N> std::optional<Extended> ArcTan(bool negative, Magnitude x, bool decide) {
    const BigFixed<N> one(1);
    const BigFixed<N> half_pi = BigFixed<N>::FromWords(kHalfPi);
    if (x.exponent <= -6) { // |x| < 1/32: arctan |x| = |x| * (1 - x^2/3 + ...), scaled
        const BigFixed<N> scaled = BigFixed<N>::FromScaled(x.significand, -63);
        const int shift = -x.exponent;
        const BigFixed<N> value =
            scaled * ArcTanOverArgument((scaled * scaled).ShiftedRight(2 * shift));
        return RoundIfUnique(value.Limbs(), N + 1, -32 * N - shift, kErrorBits, negative, decide);
    }
    BigFixed<N> value;
    if (x.exponent >= 6) { // |x| >= 64: pi/2 - arctan(1/|x|), 1/|x| = u * 2^-exponent
        const BigFixed<N> u = one / BigFixed<N>::FromScaled(x.significand, -63);
        const int shift = x.exponent;
        value =
            half_pi - (u * ArcTanOverArgument((u * u).ShiftedRight(2 * shift))).ShiftedRight(shift);
    } else {
        // |x| exactly; j/16 * |x| below is exact as well (|x| has at most 69 fraction bits).
        const BigFixed<N> magnitude = BigFixed<N>::FromScaled(x.significand, x.exponent - 63);
        const bool above_one = one < magnitude;
        int j;
        if (above_one) { // round(16/|x|), from the top 32 bits of the significand
            const std::uint64_t top = x.significand >> 32;
            j = static_cast<int>(((std::uint64_t{1} << (35 - x.exponent)) + top / 2) / top);
        } else { // round(16 |x|)
            j = static_cast<int>(((x.significand >> (58 - x.exponent)) + 1) >> 1);
        }
        const BigFixed<N> c = BigFixed<N>(static_cast<std::uint32_t>(j)).ShiftedRight(4);
        const BigFixed<N> c_times_x =
            magnitude.Times(static_cast<std::uint32_t>(j)).ShiftedRight(4);
        const BigFixed<N>& numerator_left = above_one ? one : magnitude;
        const BigFixed<N>& numerator_right = above_one ? c_times_x : c;
        const bool t_negative = numerator_left < numerator_right;
        const BigFixed<N> numerator =
            t_negative ? numerator_right - numerator_left : numerator_left - numerator_right;
        const BigFixed<N> t = numerator / (above_one ? magnitude + c : one + c_times_x);
        const BigFixed<N> arctan_t = ArcTanOfSmall(t);
        // Below 1: arctan(c) + arctan(t); above: pi/2 - arctan(c) - arctan(t).
        const BigFixed<N> base =
            above_one ? half_pi - ArcTanOfSixteenths<N>(j) : ArcTanOfSixteenths<N>(j);
        value = (t_negative != above_one) ? base - arctan_t : base + arctan_t;
    }
    return RoundIfUnique(value.Limbs(), N + 1, -32 * N, kErrorBits, negative, decide);
}

template <int N> std::optional<Extended> Evaluate(Function function, Extended x, bool decide) {
    const std::uint16_t sign_exponent = x.SignExponent();
    const std::uint64_t significand = x.Significand();
    const bool negative = (sign_exponent & 0x8000) != 0;
    const int biased = sign_exponent & kMaxBiased;
    if (biased == kMaxBiased) {
        if (significand == kTopBit) { // an infinity
            if (function != Function::kArcTan) return kIndefinite;
            const BigFixed<N> half_pi = BigFixed<N>::FromWords(kHalfPi);
            return RoundIfUnique(half_pi.Limbs(), N + 1, -32 * N, 1, negative, decide);
        }
        // Not-a-number stays itself, made quiet; without the top bit it is invalid.
        if (significand & kTopBit)
            return Extended::FromBits(sign_exponent, significand | kTopBit >> 1);
        return kIndefinite;
    }
    if (significand == 0) {
        if (biased != 0) return kIndefinite; // an unnormal zero
        return function == Function::kCos ? Extended::FromBits(kBias, kTopBit) : x;
    }
    Magnitude magnitude;
    if (biased == 0) { // denormal: significand * 2^-16445
        const int zeros = std::countl_zero(significand);
        magnitude = {significand << zeros, 1 - kBias - zeros};
    } else {
        if (!(significand & kTopBit)) return kIndefinite; // unnormal
        magnitude = {significand, biased - kBias};
    }
    if (function == Function::kArcTan) return ArcTan<N>(negative, magnitude, decide);
    return SinOrCos<N>(function, negative, magnitude, decide);
}

std::optional<Extended> AtPrecision(Function function, Extended x, int bits) {
    switch (bits) {
    case 96:
        return Evaluate<3>(function, x, false);
    case 256:
        return Evaluate<8>(function, x, false);
    case 512:
        return Evaluate<16>(function, x, false);
    default:
        return std::nullopt;
    }
}

// The finest precision rounds what it has. A result within 2^-k units of the last place of a
// midpoint turns up about once in 2^k arguments, so among the 2^79 finite ones none is expected
// much closer than 2^-90 units, while 512 bits resolve some 2^-430.
Extended CorrectlyRounded(Function function, Extended x) {
    if (auto result = Evaluate<3>(function, x, false)) return *result;
    if (auto result = Evaluate<8>(function, x, false)) return *result;
    return Evaluate<16>(function, x, true).value_or(kIndefinite);
}

} // namespace

Extended Sin(Extended x) {
    return CorrectlyRounded(Function::kSin, x);
}
Extended Cos(Extended x) {
    return CorrectlyRounded(Function::kCos, x);
}
Extended ArcTan(Extended x) {
    return CorrectlyRounded(Function::kArcTan, x);
}

std::optional<Extended> SinAtPrecision(Extended x, int bits) {
    return AtPrecision(Function::kSin, x, bits);
}
std::optional<Extended> CosAtPrecision(Extended x, int bits) {
    return AtPrecision(Function::kCos, x, bits);
}
std::optional<Extended> ArcTanAtPrecision(Extended x, int bits) {
    return AtPrecision(Function::kArcTan, x, bits);
}

#include "real48.h"

#include "extended_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using testing::ExitedWithCode;

namespace {
using Wide = UInt128;

// Values in the tables are extended reals that the 6-byte real holds exactly.
Real48 R(Extended value) {
    return Real48::FromExtended(value);
}

// Exact: every 6-byte real is a double.
double D(Real48 value) {
    return value.ToExtended().ToDouble();
}

const Extended kSmallest = Ext(0x1p-128);
const Extended kLargest = Ext(0x1.fffffffffep126);

Real48 Apply(char op, Real48 a, Real48 b) {
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

struct OperationCase {
    const char* what;
    Extended a;
    char op;
    Extended b;
    Extended expected;
};

void ExpectResults(const std::vector<OperationCase>& cases) {
    for (const OperationCase& c : cases) {
        const Real48 result = Apply(c.op, R(c.a), R(c.b));
        EXPECT_EQ(result.ToExtended(), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(result.Bits(), 0u) << c.what << ": zero is stored as 0";
        }
    }
}
} // namespace

TEST(Real48, DecodesStoredBits) {
    struct Case {
        std::uint64_t bits;
        Extended value;
    };
    const Case cases[] = {
        {0x000000000000, 0},                // exponent 0 is zero
        {0x800000000000, 0},                // whatever the sign
        {0x000000000081, 1},                // 2^(129-129)
        {0x800000000081, -1},               // sign in the top bit
        {0x400000000082, 3},                // fraction's top bit is one half
        {0x000000000001, kSmallest},        // smallest magnitude
        {0x7FFFFFFFFFFF, kLargest},         // largest
        {0xFFFF00000081, -Ext(0x1.fffep0)}, // fraction's high bits
        {0x1230000000000081, 1},            // bits above the 48 are not part of the value
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real48::FromBits(c.bits).ToExtended(), c.value) << std::hex << c.bits;
}

TEST(Real48, IntegersAreExact) {
    const int values[] = {0, 1, -1, 7, -1000, 1 << 30, INT_MAX, INT_MIN, INT_MIN + 1};
    for (const int value : values) EXPECT_EQ(Real48(value).ToExtended(), value) << value;
    EXPECT_EQ(Real48(1).Bits(), 0x81u);
    EXPECT_EQ(Real48(5u).ToExtended(), 5); // an unsigned argument is not ambiguous
    EXPECT_EQ(Real48().Bits(), 0u);
}

TEST(Real48, AddAndSubtractRoundOnceHalfwayAwayFromZero) {
    ExpectResults({
        {"halfway rounds up, not to even", 1, '+', Ext(0x1p-40), 1 + Ext(0x1p-39)},
        {"halfway, negative", -1, '+', -Ext(0x1p-40), -1 - Ext(0x1p-39)},
        {"halfway as a subtraction", 1, '-', -Ext(0x1p-40), 1 + Ext(0x1p-39)},
        {"halfway, both negative", -1, '-', Ext(0x1p-40), -1 - Ext(0x1p-39)},
        {"just below halfway", 1, '+', Ext(0x1p-40) - Ext(0x1p-79), 1},
        {"just above halfway", 1, '+', Ext(0x1p-40) + Ext(0x1p-79), 1 + Ext(0x1p-39)},
        {"halfway below a power of two", 1, '-', Ext(0x1p-41), 1},
        {"just beyond halfway below a power of two", 1, '-', Ext(0x1p-41) + Ext(0x1p-80),
         1 - Ext(0x1p-40)},
        {"just short of halfway below a power of two", 1, '-', Ext(0x1p-41) - Ext(0x1p-80), 1},
        {"halfway carries into the next exponent", 2 - Ext(0x1p-39), '+', Ext(0x1p-40), 2},
        {"carry, negative", -(2 - Ext(0x1p-39)), '-', Ext(0x1p-40), -2},
        {"far smaller operand", 1, '+', Ext(0x1p-100), 1},
        {"far smaller operand taken away", 1, '-', Ext(0x1p-100), 1},
        {"far smaller operand first", Ext(0x1p-100), '-', 1, -1},
        {"far smaller operand of the other sign", -1, '+', Ext(0x1p-100), -1},
        {"exact cancellation to the last place", 1 + Ext(0x1p-39), '-', 1, Ext(0x1p-39)},
        {"equal exponents, result of the second's sign", Ext(1.5), '-', Ext(1.75), -Ext(0.25)},
        {"equal values cancel to zero", Ext(0.75), '-', Ext(0.75), 0},
        {"opposite values cancel to zero", -kLargest, '+', kLargest, 0},
        {"zero left", 0, '-', 3, -3},
        {"zero right", -3, '+', 0, -3},
        {"two zeros", 0, '+', 0, 0},
    });
}

// Products of two 40-bit significands need 80 bits: those a step away from halfway are where a
// product rounded first to a long double (64 bits) and then to the type goes wrong.
TEST(Real48, MultiplyRoundsOnceHalfwayAwayFromZero) {
    ExpectResults({
        {"halfway rounds up, not to even", 1 + Ext(0x1p-20), '*', 1 + Ext(0x1p-20),
         1 + Ext(0x1p-19) + Ext(0x1p-39)},
        {"halfway, negative", -(1 + Ext(0x1p-20)), '*', 1 + Ext(0x1p-20),
         -(1 + Ext(0x1p-19) + Ext(0x1p-39))},
        {"one below halfway in the 80th bit", Ext(0xdbbde5c099p-39), '*', Ext(0x9912e36c57p-39),
         Ext(0x8364b4e0a4p-38)},
        {"one below halfway, negative", -Ext(0xdbbde5c099p-39), '*', -Ext(0x9912e36c57p-39),
         Ext(0x8364b4e0a4p-38)},
        {"one above halfway in the 80th bit", Ext(0xdf1cfb10f7p-39), '*', Ext(0xdf2d34b0c7p-39),
         Ext(0xc281a4b7dep-38)},
        // 13367 * 164511353 = 2^41 - 1
        {"halfway carries into the next exponent", Ext(0x3437p-14), '*', Ext(0x9ce3e79p-27), 1},
        {"carry", 1 - Ext(0x1p-21), '*', 1 + Ext(0x1p-21), 1},
        {"exact", -Ext(1.5), '*', Ext(0x1p-100), -Ext(0x1.8p-100)},
        {"zero", 0, '*', -kLargest, 0},
    });
}

// A quotient is never exactly halfway; those nearly so need the full quotient.
TEST(Real48, DivideRoundsToNearest) {
    ExpectResults({
        {"one third", 1, '/', 3, Ext(0xaaaaaaaaabp-41)},
        {"minus two thirds", -2, '/', 3, -Ext(0xaaaaaaaaabp-40)},
        {"a hair below halfway", Ext(0xbc29121dbfp-39), '/', Ext(0xbf92edcf45p-39),
         Ext(0xfb7043b5c6p-40)},
        {"a hair below halfway, negative", -Ext(0xbc29121dbfp-39), '/', Ext(0xbf92edcf45p-39),
         -Ext(0xfb7043b5c6p-40)},
        {"a hair above halfway", Ext(0xdd67b1e4bbp-39), '/', Ext(0xe13f1f65a9p-39),
         Ext(0xfba24d78b4p-40)},
        {"just below one", 1, '/', 1 + Ext(0x1p-39), 1 - Ext(0x1p-39)},
        {"exact", Ext(1.5), '/', -Ext(0.75), -2},
        {"zero dividend", 0, '/', -7, 0},
    });
}

TEST(Real48, ResultsBelowTheSmallestBecomeZero) {
    ExpectResults({
        {"half the smallest", kSmallest, '/', 2, 0},
        {"just under the smallest after rounding", kSmallest, '*', 1 - Ext(0x1p-40), 0},
        {"negative", -kSmallest, '*', Ext(0.5), 0},
        {"far below", Ext(0x1p-100), '*', -Ext(0x1p-100), 0},
        {"difference below the smallest", Ext(0x1p-127) + Ext(0x1p-166), '-', Ext(0x1p-127), 0},
        {"rounds up to the smallest", Ext(0x1p-64) - Ext(0x1p-85), '*', Ext(0x1p-64) + Ext(0x1p-85),
         kSmallest},
        {"the smallest itself", kSmallest, '*', 1, kSmallest},
    });
}

TEST(Real48, ResultsAboveTheLargestFailWith205) {
    const std::function<Real48()> overflows[] = {
        [] { return R(kLargest) + R(kLargest); },
        [] { return R(-kLargest) - R(kLargest); },
        [] { return R(kLargest) + R(Ext(0x1p86)); }, // halfway above the largest rounds away
        [] { return R(kLargest) * R(2); },
        [] { return R(Ext(0x1p64)) * R(-Ext(0x1p64)); },
        [] { return R(kLargest) / R(Ext(0.5)); },
        [] { return R(1) / R(kSmallest); },
    };
    for (const auto& overflow : overflows) EXPECT_EXIT(overflow(), ExitedWithCode(205), "");
    EXPECT_EQ((R(kLargest) + R(Ext(0x1p86) - Ext(0x1p46))).ToExtended(), kLargest); // below halfway
    EXPECT_EQ((R(Ext(0x1p126)) * R(2 - Ext(0x1p-39))).ToExtended(), kLargest);
}

TEST(Real48, DivisionByZeroFailsWith200) {
    const std::uint64_t zeros[] = {0, 0x800000000000, 0x123456789A00}; // exponent 0 is zero
    for (const std::uint64_t zero : zeros) {
        EXPECT_EXIT(R(1) / Real48::FromBits(zero), ExitedWithCode(200), "") << std::hex << zero;
        EXPECT_EXIT(R(0) / Real48::FromBits(zero), ExitedWithCode(200), "") << std::hex << zero;
    }
}

TEST(Real48, FromExtendedRoundsToNearest) {
    struct Case {
        Extended value;
        Extended expected;
    };
    const Case cases[] = {
        {1 + Ext(0x1p-40), 1 + Ext(0x1p-39)}, // halfway away from zero
        {-(1 + Ext(0x1p-40)), -(1 + Ext(0x1p-39))},
        {1 + Ext(0x1p-40) - Ext(0x1p-63), 1}, // last bit of the extended real
        {-(1 + Ext(0x1p-40) + Ext(0x1p-63)), -(1 + Ext(0x1p-39))},
        {2 - Ext(0x1p-40), 2}, // carry into the next exponent
        {kPi, Ext(0xc90fdaa221p-38)},
        {Extended(1) / Extended(10), Ext(0xcccccccccdp-43)},
        {kLargest, kLargest},
        {kLargest + Ext(0x1p85), kLargest},     // short of halfway above
        {Ext(0x1p-129), 0},                     // below the smallest
        {kSmallest - Ext(0x1p-170), kSmallest}, // rounds up to the smallest
        {Extended::FromBits(0, 1), 0},          // the smallest denormal
        {-Ext(0.0), 0},
    };
    for (const Case& c : cases) {
        const Real48 result = Real48::FromExtended(c.value);
        EXPECT_EQ(result.ToExtended(), c.expected) << testing::PrintToString(c.value);
        if (c.expected == 0) {
            EXPECT_EQ(result.Bits(), 0u) << testing::PrintToString(c.value);
        }
    }

    const Extended too_large[] = {kLargest + Ext(0x1p86),
                                  Ext(0x1p127),
                                  -Ext(0x1p127),
                                  Extended::FromBits(0x7FFE, ~std::uint64_t{0}),
                                  Extended::FromBits(0x7FFF, std::uint64_t{1} << 63),
                                  Extended::FromBits(0xFFFF, std::uint64_t{1} << 63)};
    for (const Extended value : too_large)
        EXPECT_EXIT(Real48::FromExtended(value), ExitedWithCode(205), "")
            << testing::PrintToString(value);
    EXPECT_EXIT(Real48::FromExtended(Extended::FromBits(0x7FFF, std::uint64_t{3} << 62)),
                ExitedWithCode(207), "");
}

TEST(Real48, TruncTowardZeroWithin32Bits) {
    struct Case {
        Extended value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {Ext(0.75), 0},
        {-Ext(0.75), 0},
        // Every bit shifted out, by 63, 64 and 65 places: a shift of the full word is no answer.
        {Ext(1.666 * 0x1p-24), 0},
        {Ext(1.666 * 0x1p-25), 0},
        {-Ext(1.666 * 0x1p-26), 0},
        {kSmallest, 0},
        {Ext(2.5), 2},
        {-Ext(2.5), -2},
        {Ext(0x1p31) - Ext(0x1p-8), INT_MAX},
        {-(Ext(0x1p31) - Ext(0x1p-8)), -INT_MAX},
        {Ext(0x1p31) - 1, INT_MAX},
        {Ext(0x1p30) + Ext(0.5), 1 << 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R(c.value).Trunc(), c.expected) << testing::PrintToString(c.value);

    // Magnitude 2^31 or more cannot be truncated, the most negative 32-bit value included.
    const Extended too_large[] = {Ext(0x1p31), -Ext(0x1p31), Ext(0x1p31) + Ext(0.5), -Ext(0x1p40),
                                  kLargest};
    for (const Extended value : too_large)
        EXPECT_EXIT(R(value).Trunc(), ExitedWithCode(207), "") << testing::PrintToString(value);
}

TEST(Real48, ComparesByValue) {
    // In increasing order; each zero form equals the others.
    const Real48 ordered[] = {
        R(-kLargest),
        R(-2),
        R(-(1 + Ext(0x1p-39))),
        R(-1),
        R(-(1 - Ext(0x1p-40))),
        R(-kSmallest),
        Real48(),
        R(kSmallest),
        R(Ext(0.5)),
        R(1 - Ext(0x1p-40)),
        R(1),
        R(1 + Ext(0x1p-39)),
        R(Ext(1.5)),
        R(2),
        R(kLargest),
    };
    const std::size_t count = std::size(ordered);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            const Real48 a = ordered[i], b = ordered[j];
            EXPECT_EQ(a == b, i == j) << i << ' ' << j;
            EXPECT_EQ(a != b, i != j) << i << ' ' << j;
            EXPECT_EQ(a < b, i < j) << i << ' ' << j;
            EXPECT_EQ(a > b, i > j) << i << ' ' << j;
            EXPECT_EQ(a <= b, i <= j) << i << ' ' << j;
            EXPECT_EQ(a >= b, i >= j) << i << ' ' << j;
        }
    }
    const Real48 zero = Real48::FromBits(0x800000000000),
                 odd_zero = Real48::FromBits(0x123456789A00);
    EXPECT_TRUE(zero == Real48() && odd_zero == Real48() && !(zero < Real48()) && odd_zero <= zero);
    EXPECT_TRUE(zero < R(kSmallest) && R(-kSmallest) < odd_zero);
}

TEST(Real48, NegationFlipsTheSignOfNonZeroValues) {
    EXPECT_EQ((-R(Ext(1.5))).ToExtended(), -Ext(1.5));
    EXPECT_EQ((-R(-kLargest)).ToExtended(), kLargest);
    EXPECT_EQ((-Real48()).Bits(), 0u);
    EXPECT_EQ((-Real48::FromBits(0x800000000000)).Bits(), 0u);
}

TEST(Real48, PiIsTheNearestValueToPi) {
    const Extended last_place = Ext(0x1p-38); // of values from 2 to 4
    const Extended error = Abs(Pi().ToExtended() - kPi);
    EXPECT_LT(error, last_place / 2);
    EXPECT_EQ(Pi().Bits() & 0xFF, 0x82u);
    EXPECT_TRUE(Pi() == Real48::FromExtended(kPi));
}

TEST(Real48, SineAndCosineAreExactlyZeroAtTheTypesPi) {
    const Real48 half_pi = Pi() / 2;
    const Real48 zeros[] = {
        Sin(Real48()),
        Sin(Pi()),
        Sin(-Pi()),
        Sin(Pi() * R(Ext(0x1p60))),
        Sin(Pi() * R(-Ext(0x1p100))),
        Cos(half_pi),
        Cos(-half_pi),
    };
    for (const Real48 zero : zeros) EXPECT_EQ(zero.Bits(), 0u);
    EXPECT_EQ(Sin(half_pi).ToExtended(), 1);
    EXPECT_EQ(Cos(Real48()).ToExtended(), 1);
}

// Whole multiples of the type's pi come off exactly, however large the argument.
TEST(Real48, SineReducesByTheTypesPi) {
    const Real48 one = R(1);
    EXPECT_EQ(Sin(Pi() - one), Sin(one)); // sin(pi - x) = sin x
    EXPECT_EQ(Sin(one - Pi()), -Sin(one));
    EXPECT_EQ(Sin(Pi() * R(Ext(0x1p20)) + one), Sin(one)); // exact sum, even multiple
    EXPECT_EQ(Sin(Pi() * R(Ext(0x1p20)) - one), -Sin(one));
    EXPECT_EQ(Sin(Pi() * R(-Ext(0x1p30)) + R(Ext(0.25))), Sin(R(Ext(0.25))));
}

// Against the C library's double sine and cosine, far more precise than the type.
TEST(Real48, SineAndCosineWithinTheLastPlace) {
    const double arguments[] = {0x1p-100, 0.001, 0.25, -0.5, 1, 1.25, -1.5, 1.5703125};
    const double pi_error = Abs(Pi().ToExtended() - kPi).ToDouble();
    for (const double argument : arguments) {
        const Real48 x = R(Ext(argument));
        const double sine = std::sin(D(x));
        const double sine_place = std::ldexp(1.0, std::ilogb(sine) - 39);
        EXPECT_LE(std::fabs(D(Sin(x)) - sine), sine_place) << argument;
        // The cosine is the sine at Pi()/2 - x, so it also carries the gap between Pi() and pi;
        // for x >= 0 that difference stays below 2, where its own rounding is negligible.
        if (argument < 0) continue;
        const double cosine = std::cos(D(x));
        const double cosine_place = std::ldexp(1.0, std::ilogb(cosine) - 39);
        EXPECT_LE(std::fabs(D(Cos(x)) - cosine), cosine_place + pi_error / 2) << argument;
    }
}

namespace {
// An exact value: magnitude numerator / denominator * 2^exponent.
struct Exact {
    bool negative;
    Wide numerator;
    Wide denominator;
    int exponent;
};

int BitWidth(Wide value) {
    int width = 0;
    for (; value != 0; value >>= 1) ++width;
    return width;
}

// The sign of n * 2^shift - m, all quantities below 2^127.
int CompareScaled(Wide n, int shift, Wide m) {
    if (shift < 0) return -CompareScaled(m, -shift, n);
    if (BitWidth(n) + shift > 127) return 1;
    const Wide scaled = n << shift;
    return scaled < m ? -1 : scaled > m;
}

// Whether result is the 6-byte real nearest to exact, halfway cases away from zero: checked by
// placing exact between the midpoints to result's neighbours, without any rounding.
testing::AssertionResult IsNearest(Real48 result, const Exact& exact) {
    const double value = D(result);
    if (exact.numerator == 0) {
        if (result.Bits() == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "exact zero, got " << static_cast<double>(value);
    }
    if (value == 0 || std::signbit(value) != exact.negative)
        return testing::AssertionFailure() << "wrong sign or zero: " << static_cast<double>(value);
    int exponent;
    const auto significand =
        static_cast<Wide>(std::ldexp(std::frexp(std::fabs(value), &exponent), 40));
    exponent -= 40 + 2; // in quarters of the last place
    // The neighbour toward zero is half a place away when result is a power of two.
    const Wide low = significand == Wide{1} << 39 ? 4 * significand - 1 : 4 * significand - 2;
    const Wide high = 4 * significand + 2;
    const int shift = exact.exponent - exponent;
    if (CompareScaled(exact.numerator, shift, low * exact.denominator) >= 0 &&
        CompareScaled(exact.numerator, shift, high * exact.denominator) < 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not the nearest: " << static_cast<double>(value);
}

struct Operand {
    bool negative;
    std::uint64_t significand; // 40 bits, top bit set
    int exponent;
    Real48 value;
};

// Significands that reach the interesting cases often: trailing zeros make exact and halfway
// results, runs of ones make carries.
Operand RandomOperand(std::mt19937_64& random, int exponent_span) {
    std::uint64_t significand = random() >> 24;
    switch (random() % 4) {
    case 0:
        significand &= ~std::uint64_t{0} << (random() % 40);
        break;
    case 1:
        significand |= (std::uint64_t{1} << (random() % 40)) - 1;
        break;
    default:
        break;
    }
    significand |= std::uint64_t{1} << 39;
    const bool negative = random() & 1;
    const int exponent = static_cast<int>(random() % (2 * exponent_span + 1)) - exponent_span - 39;
    const double magnitude = std::ldexp(static_cast<double>(significand), exponent);
    return {negative, significand, exponent, R(Ext(negative ? -magnitude : magnitude))};
}
} // namespace

// Every result is checked against the exact value formed with integers.
TEST(Real48, RandomOperationsAreCorrectlyRounded) {
    std::mt19937_64 random(48);
    for (int round = 0; round < 20000; ++round) {
        // Exponents up to 40 apart each way keep every result inside the type, and sums whose
        // operands lie more than 64 places apart are among them.
        const Operand a = RandomOperand(random, 40), b = RandomOperand(random, 40);
        const std::string operands = std::to_string(D(a.value)) + ", " + std::to_string(D(b.value));

        for (const bool subtract : {false, true}) {
            const bool b_negative = b.negative != subtract;
            const Operand& high = a.exponent >= b.exponent ? a : b;
            const Operand& low = a.exponent >= b.exponent ? b : a;
            const bool high_negative = &high == &a ? a.negative : b_negative;
            const bool low_negative = &low == &a ? a.negative : b_negative;
            const Wide scaled = Wide{high.significand} << (high.exponent - low.exponent);
            Exact sum{high_negative, scaled + low.significand, 1, low.exponent};
            if (high_negative != low_negative) {
                sum.numerator =
                    scaled >= low.significand ? scaled - low.significand : low.significand - scaled;
                sum.negative = scaled >= low.significand ? high_negative : low_negative;
            }
            EXPECT_TRUE(IsNearest(subtract ? a.value - b.value : a.value + b.value, sum))
                << (subtract ? "difference of " : "sum of ") << operands;
        }
        const bool negative = a.negative != b.negative;
        EXPECT_TRUE(IsNearest(a.value * b.value, {negative, Wide{a.significand} * b.significand, 1,
                                                  a.exponent + b.exponent}))
            << "product of " << operands;
        EXPECT_TRUE(IsNearest(a.value / b.value,
                              {negative, a.significand, b.significand, a.exponent - b.exponent}))
            << "quotient of " << operands;
    }
}

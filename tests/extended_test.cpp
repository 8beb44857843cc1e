#include "extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "x87_differential.h"

namespace {
constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;

Extended Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    return Extended::FromBits(sign_exponent, significand);
}

// Results whose bits follow from the format alone, so that they hold on every processor.
TEST(Extended, RoundsAndOverflowsAsTheFormatDefines) {
    const Extended one = Bits(0x3FFF, kLeading), two = Bits(0x4000, kLeading);
    const Extended largest = Bits(0x7FFE, ~std::uint64_t{0});
    const Extended smallest_normal = Bits(0x0001, kLeading);
    const Extended smallest_denormal = Bits(0x0000, 1);
    const Extended infinity = Bits(0x7FFF, kLeading);
    const Extended indefinite = Bits(0xFFFF, 0xC000000000000000);
    struct Case {
        const char* what;
        Extended got;
        Extended expected;
    } cases[] = {
        {"1 / 3", one / Extended(3), Bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
        {"2 / 3", two / Extended(3), Bits(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
        {"sqrt 2", Sqrt(two), Bits(0x3FFF, 0xB504F333F9DE6484)},
        // 1 + 2^-64 is halfway between 1 and the next value: to even, down.
        {"1 + half a place", one + Bits(0x3FBF, kLeading), one},
        // (1 + 2^-63) + 2^-64 is halfway too: to even, up.
        {"odd + half a place", Bits(0x3FFF, kLeading | 1) + Bits(0x3FBF, kLeading),
         Bits(0x3FFF, kLeading | 2)},
        // Just above and below halfway: the bit shifted out of an operand far below decides.
        {"1 + a hair over half", one + Bits(0x3FBF, kLeading | 1), Bits(0x3FFF, kLeading | 1)},
        {"1 - half a place", one - Bits(0x3FBE, kLeading), one},
        {"1 - a hair over half", one - Bits(0x3FBE, kLeading | 1), Bits(0x3FFE, ~std::uint64_t{0})},
        {"largest * 2", largest * two, infinity},
        {"-largest * 2", -largest * two, -infinity},
        {"smallest normal / 2", smallest_normal / two, Bits(0x0000, kLeading >> 1)},
        {"smallest denormal / 2", smallest_denormal / two, Bits(0x0000, 0)},
        {"3 smallest denormals / 2", Bits(0x0000, 3) / two, Bits(0x0000, 2)},
        {"denormals add up to normal", Bits(0x0000, kLeading - 1) + smallest_denormal,
         smallest_normal},
        {"1 / 0", one / Extended(), infinity},
        {"0 / 0", Extended() / Extended(), indefinite},
        {"inf - inf", infinity - infinity, indefinite},
        {"sqrt -1", Sqrt(-one), indefinite},
        {"x - x", two - two, Extended()},
        {"-0 + -0", -Extended() + -Extended(), -Extended()},
        {"int32 minimum", Extended(INT32_MIN), Bits(0xC01E, kLeading)},
        // A pseudo-denormal comes back in the normal form of its value.
        {"pseudo-denormal rem inf",
         RemainderNearest(Bits(0x8000, 0xFDEFFFFFFFF9FF5F), infinity).remainder,
         Bits(0x8001, 0xFDEFFFFFFFF9FF5F)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.SignExponent(), c.expected.SignExponent()) << c.what;
        EXPECT_EQ(c.got.Significand(), c.expected.Significand()) << c.what;
    }
}

TEST(Extended, ConvertsDoublesExactlyAndBackToTheNearest) {
    EXPECT_EQ(Extended::FromDouble(0.1).Significand(), 0xCCCCCCCCCCCCD000u);
    EXPECT_EQ(Extended::FromDouble(0.1).ToDouble(), 0.1);
    // 1 + 2^-53 is halfway between two doubles: to even, down; a hair more goes up.
    const Extended one = Extended(1);
    const Extended half_place = Extended::FromDouble(0x1p-53);
    EXPECT_EQ((one + half_place).ToDouble(), 1.0);
    EXPECT_EQ((one + half_place + Extended::FromDouble(0x1p-60)).ToDouble(), 1.0 + 0x1p-52);
    EXPECT_EQ(Extended::FromDouble(0x1p-1074).ToDouble(), 0x1p-1074);
    EXPECT_EQ((Extended::FromDouble(0x1p-1074) / Extended(2)).ToDouble(), 0.0);
    EXPECT_EQ((Extended::FromDouble(0x1p-1074) * Extended(3) / Extended(2)).ToDouble(), 0x1p-1073);
    EXPECT_EQ((Extended::FromDouble(0x1p1023) * Extended(2)).ToDouble(), HUGE_VAL);
}

TEST(Extended, RemainderIsExactWithTheNearestQuotient) {
    struct Case {
        int x, y;
        int remainder, quotient_low_bits;
    } cases[] = {
        {7, 2, -1, 4}, // 3.5 to even 4
        {5, 2, 1, 2},  // 2.5 to even 2
        {-7, 2, 1, -4}, {7, -3, 1, -2}, {1, 3, 1, 0}, {2, 3, -1, 1}, {17, 5, 2, 3},
    };
    for (const Case& c : cases) {
        const Remainder r = RemainderNearest(Extended(c.x), Extended(c.y));
        EXPECT_TRUE(r.remainder == Extended(c.remainder)) << c.x << " rem " << c.y;
        EXPECT_EQ(r.quotient_low_bits, c.quotient_low_bits) << c.x << " rem " << c.y;
    }
    // 2^100 = 3 * q + 1: the long division keeps the exact rest and q's low bits.
    const Extended two_to_25(1 << 25);
    const Remainder r =
        RemainderNearest(two_to_25 * two_to_25 * two_to_25 * two_to_25, Extended(3));
    EXPECT_TRUE(r.remainder == Extended(1));
    EXPECT_EQ(r.quotient_low_bits, 5);
}

#ifdef X87_LONG_DOUBLE
// Operands that reach the hard cases often: every exponent class (zeros and denormals, values
// near the largest and the smallest, infinities and not-a-numbers, encodings the hardware refuses)
// and significands with long runs of zeros or ones, which make exact, halfway and carry cases.
class OperandSource {
  public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    Extended Any() {
        std::uint64_t significand = Significand();
        int exponent;
        switch (random_() % 10) {
        case 0: // zero or denormal
            exponent = 0;
            significand = random_() % 4 == 0 ? 0 : significand >> (random_() % 64);
            break;
        case 1: // infinity or not-a-number
            exponent = 0x7FFF;
            if (random_() % 2 == 0) significand = 0;
            break;
        case 2:
            exponent = 0x7FFE - static_cast<int>(random_() % 80);
            break;
        case 3:
            exponent = 1 + static_cast<int>(random_() % 80);
            break;
        case 4:
            exponent = static_cast<int>(random_() % 0x7FFF);
            break;
        default:
            exponent = 0x3FFF - 70 + static_cast<int>(random_() % 140);
            break;
        }
        if (exponent != 0) significand |= kLeading;
        // One in 64 an unnormal, pseudo-infinity or pseudo-not-a-number.
        if (exponent != 0 && random_() % 64 == 0) significand &= ~kLeading;
        return Make(random_() % 2 != 0, exponent, significand);
    }

    // A second operand near the first: a close exponent, or a nearly equal significand, so that
    // sums cancel and results land on and around halfway points.
    Extended Near(Extended a) {
        int exponent = a.SignExponent() & 0x7FFF;
        std::uint64_t significand = a.Significand();
        if (random_() % 2 == 0) {
            exponent += static_cast<int>(random_() % 140) - 70;
            significand = Significand() | kLeading;
        } else {
            significand += (random_() % 9) - 4;
        }
        if (exponent < 0 || exponent > 0x7FFF) return Any();
        return Make(random_() % 2 != 0, exponent, significand);
    }

    std::uint64_t Raw() { return random_(); }

  private:
    std::uint64_t Significand() {
        std::uint64_t significand = random_();
        switch (random_() % 4) {
        case 0:
            significand &= ~std::uint64_t{0} << (random_() % 64);
            break;
        case 1:
            significand |= (std::uint64_t{1} << (random_() % 64)) - 1;
            break;
        default:
            break;
        }
        return significand;
    }

    static Extended Make(bool negative, int exponent, std::uint64_t significand) {
        return Bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent), significand);
    }

    std::mt19937_64 random_;
};

// Decimal digits both ways: a text read as the nearest value, across the whole range with the
// denormals, and a value's leading digits, also of values with few bits, whose expansions end
// in a 5 and so make ties.
TEST(Extended, DecimalConversionsAgreeWithTheCLibrary) {
    OperandSource source(10);
    std::mt19937_64 random(10);
    int failures = 0;
    for (int round = 0; round < 10000 && failures < 10; ++round) {
        std::string digits(1 + random() % 40, '0');
        for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
        const int scale =
            static_cast<int>(random() % 9998) - 4999 - static_cast<int>(digits.size());
        const Extended value = source.Any();
        for (const std::string& difference :
             {x87::DecimalDisagreement(digits, scale), x87::DigitsDisagreement(value),
              x87::DigitsDisagreement(Extended(static_cast<std::int32_t>(random())) /
                                      Extended(1 << (random() % 31)))}) {
            if (!difference.empty()) {
                ADD_FAILURE() << difference;
                ++failures;
            }
        }
    }
}

// Pseudo-denormals, which random operands seldom make, against every kind of other operand.
TEST(Extended, PseudoDenormalsAgreeWithTheX87) {
    const Extended pseudo_denormals[] = {Bits(0x8000, 0xFDEFFFFFFFF9FF5F), Bits(0x0000, kLeading),
                                         Bits(0x8000, ~std::uint64_t{0})};
    const Extended others[] = {
        Bits(0x7FFF, kLeading),
        Bits(0xFFFF, kLeading),
        Extended(),
        -Extended(),
        Extended(1),
        Extended(-3),
        Bits(0x0001, kLeading),
        Bits(0x0000, 12345),
        Bits(0x0002, 0xC000000000000000),
        Bits(0x7FFF, 0xC000000000000001),
        Bits(0x7FFF, 0x8000000000000001),
        Bits(0x3FFF, 0),
        Bits(0x0041, kLeading),
        Bits(0x0000, kLeading | 1),
    };
    for (const Extended a : pseudo_denormals) {
        for (const Extended b : others) {
            EXPECT_EQ(x87::Disagreement(a, b), "");
            EXPECT_EQ(x87::Disagreement(b, a), "");
        }
        for (const Extended b : pseudo_denormals) EXPECT_EQ(x87::Disagreement(a, b), "");
    }
}

TEST(Extended, AgreesWithTheX87BitForBit) {
    OperandSource source(80);
    int failures = 0;
    for (int round = 0; round < 400000 && failures < 10; ++round) {
        const Extended a = source.Any();
        const Extended b = round % 2 == 0 ? source.Any() : source.Near(a);
        for (const std::string& difference :
             {x87::Disagreement(a, b), x87::Disagreement(b, a),
              x87::ConversionDisagreement(source.Raw(), static_cast<std::int32_t>(source.Raw()))}) {
            if (!difference.empty()) {
                ADD_FAILURE() << difference;
                ++failures;
            }
        }
    }
}
#endif
} // namespace

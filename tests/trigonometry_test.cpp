#include "trigonometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "mpfr_reference.h"
#include "trig_constants.h"
#include "trigonometry_hard_cases.h"

namespace {
using mpfr_reference::Function;

constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;

Extended Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    return Extended::FromBits(sign_exponent, significand);
}

Extended Compute(Function function, Extended x) {
    switch (function) {
    case Function::kSin:
        return Sin(x);
    case Function::kCos:
        return Cos(x);
    case Function::kArcTan:
        return ArcTan(x);
    }
    return {};
}

std::optional<Extended> ComputeAt(Function function, Extended x, int bits) {
    switch (function) {
    case Function::kSin:
        return SinAtPrecision(x, bits);
    case Function::kCos:
        return CosAtPrecision(x, bits);
    case Function::kArcTan:
        return ArcTanAtPrecision(x, bits);
    }
    return {};
}

Function Named(const std::string& name) {
    return name == "sin" ? Function::kSin : name == "cos" ? Function::kCos : Function::kArcTan;
}

// Arguments near multiples of pi/2, results a hair from a rounding midpoint, and the edges of
// the format, with results worked out in exact arithmetic by the script beside the table. MPFR
// must agree with the table, so that the two references check each other.
TEST(Trigonometry, HardCasesRoundCorrectly) {
    for (const HardCase& c : kHardCases) {
        const Function function = Named(c.function);
        const Extended x = Bits(c.sign_exponent, c.significand);
        const Extended expected = Bits(c.result_sign_exponent, c.result_significand);
        const std::string what = std::string(c.function) + "(" + Show(x) + "), " + c.why;
        EXPECT_PRED2(SameBits, Compute(function, x), expected) << what;
        if ((c.sign_exponent & 0x7FFF) != 0x7FFF) { // MPFR takes finite arguments here
            EXPECT_PRED2(SameBits, mpfr_reference::Evaluate(function, x), expected) << what;
        }
    }
}

// An evaluation whose error bound reaches across a midpoint must not pick a side: at 96 bits,
// results within 2^-40 of a unit of a midpoint cannot be told apart, and the finer precision
// must find the right one.
TEST(Trigonometry, CoarsePrecisionDeclinesResultsNextToAMidpoint) {
    int next_to_midpoint = 0;
    for (const HardCase& c : kHardCases) {
        if (!c.next_to_midpoint) continue;
        ++next_to_midpoint;
        const Function function = Named(c.function);
        const Extended x = Bits(c.sign_exponent, c.significand);
        const std::string what = std::string(c.function) + "(" + Show(x) + "), " + c.why;
        EXPECT_FALSE(ComputeAt(function, x, 96).has_value()) << what;
        const auto fine = ComputeAt(function, x, 256);
        ASSERT_TRUE(fine.has_value()) << what;
        EXPECT_PRED2(SameBits, *fine, Bits(c.result_sign_exponent, c.result_significand)) << what;
    }
    EXPECT_GT(next_to_midpoint, 0);
}

// Random arguments against MPFR: over the angles the programs use, over small arguments, over
// the whole exponent range, and over denormals.
struct Range {
    const char* name;
    int lowest_biased, highest_biased; // 0: denormals
    int count;
};

class RandomArguments : public testing::TestWithParam<Range> {};

TEST_P(RandomArguments, AgreeWithMpfr) {
    const Range range = GetParam();
    std::mt19937_64 random(20261212);
    std::uniform_int_distribution<int> biased(range.lowest_biased, range.highest_biased);
    int failures = 0;
    for (int i = 0; i < range.count && failures < 10; ++i) {
        const int exponent = biased(random);
        std::uint64_t significand = random();
        if (exponent == 0)
            significand >>= random() % 64;
        else
            significand |= kLeading;
        const auto sign = static_cast<std::uint16_t>(random() % 2 << 15);
        const Extended x = Bits(static_cast<std::uint16_t>(sign | exponent), significand);
        for (Function function : {Function::kSin, Function::kCos, Function::kArcTan}) {
            const Extended got = Compute(function, x),
                           expected = mpfr_reference::Evaluate(function, x);
            if (!SameBits(got, expected)) {
                ++failures;
                ADD_FAILURE() << mpfr_reference::Name(function) << "(" << Show(x)
                              << ") = " << Show(got) << ", correctly rounded " << Show(expected);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trigonometry, RandomArguments,
    testing::Values(Range{"angles", 0x3FFF - 8, 0x3FFF + 9, 40000}, // 2^-8 <= |x| < 1024
                    Range{"small", 0x3FFF - 80, 0x3FFF - 1, 10000}, // no reduction, short series
                    Range{"whole_range", 1, 0x7FFE, 6000}, Range{"denormals", 0, 0, 2000}),
    [](const testing::TestParamInfo<Range>& info) { return info.param.name; });

// What the programs rely on besides finite arguments.
TEST(Trigonometry, ZerosInfinitiesAndNotANumber) {
    const Extended zero = Bits(0, 0), minus_zero = Bits(0x8000, 0);
    const Extended one = Bits(0x3FFF, kLeading);
    const Extended infinity = Bits(0x7FFF, kLeading), minus_infinity = Bits(0xFFFF, kLeading);
    const Extended indefinite = Bits(0xFFFF, 0xC000000000000000);
    const Extended signalling = Bits(0x7FFF, kLeading | 1),
                   quiet = Bits(0x7FFF, 0xC000000000000001);
    const Extended unnormal = Bits(0x3FFF, 1), pseudo_zero = Bits(0x3FFF, 0);
    struct Case {
        const char* what;
        Extended got, expected;
    } cases[] = {
        {"sin +0", Sin(zero), zero},
        {"sin -0", Sin(minus_zero), minus_zero},
        {"cos -0", Cos(minus_zero), one},
        {"atan -0", ArcTan(minus_zero), minus_zero},
        {"sin inf", Sin(infinity), indefinite},
        {"cos -inf", Cos(minus_infinity), indefinite},
        {"sin nan", Sin(signalling), quiet},
        {"cos nan", Cos(quiet), quiet},
        {"atan nan", ArcTan(signalling), quiet},
        {"sin unnormal", Sin(unnormal), indefinite},
        {"atan unnormal", ArcTan(unnormal), indefinite},
        // An exponent over a zero significand is no zero: the x87 refuses it.
        {"sin pseudo-zero", Sin(pseudo_zero), indefinite},
        {"cos pseudo-zero", Cos(pseudo_zero), indefinite},
        {"atan pseudo-zero", ArcTan(pseudo_zero), indefinite},
    };
    for (const Case& c : cases) EXPECT_PRED2(SameBits, c.got, c.expected) << c.what;
}

// The committed constants are what their names say, to their last word (cut off, not rounded).
TEST(Trigonometry, ConstantTablesMatchMpfr) {
    constexpr int kBits = 32 * 600;
    mpfr_t value, scaled;
    mpfr_inits2(kBits + 64, value, scaled, static_cast<mpfr_ptr>(nullptr));
    auto expect_words = [&](const std::uint32_t* words, int count, const char* what) {
        // words[0] is the integer part; then the fraction, most significant first.
        mpfr_set(scaled, value, MPFR_RNDN);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t expected =
                static_cast<std::uint32_t>(mpfr_get_ui(scaled, MPFR_RNDZ));
            ASSERT_EQ(words[i], expected) << what << " word " << i;
            mpfr_frac(scaled, scaled, MPFR_RNDN);
            mpfr_mul_2ui(scaled, scaled, 32, MPFR_RNDN);
        }
    };
    mpfr_const_pi(value, MPFR_RNDN);
    mpfr_div_2ui(value, value, 1, MPFR_RNDN);
    expect_words(kHalfPi, 17, "pi/2");
    mpfr_ui_div(value, 1, value, MPFR_RNDN); // 2/pi
    mpfr_mul_2ui(value, value, 32, MPFR_RNDN);
    expect_words(kTwoOverPi, 600, "2/pi");
    for (int j = 1; j <= 16; ++j) {
        mpfr_set_ui(value, j, MPFR_RNDN);
        mpfr_div_2ui(value, value, 4, MPFR_RNDN);
        mpfr_atan(value, value, MPFR_RNDN);
        expect_words(kArcTanOfSixteenths[j - 1], 17, "arctan(j/16)");
    }
    mpfr_clears(value, scaled, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

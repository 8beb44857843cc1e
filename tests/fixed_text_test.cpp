#include "number_text.h"

#include <gtest/gtest.h>

#include "extended_values.h"

#include <cstdint>
#include <string>

namespace {

struct ExtendedCase {
    Extended value;
    int width;
    int decimals;
    const char* text;
};

void ExpectExtended(const ExtendedCase& c) {
    EXPECT_EQ(FixedText(c.value, c.width, c.decimals), c.text)
        << testing::PrintToString(c.value) << " width " << c.width << " decimals " << c.decimals;
}

} // namespace

// Each value is the double nearest the decimal number written, as the programs store them.
TEST(FixedText, ExtendedWorkedValues) {
    const ExtendedCase cases[] = {
        {Ext(151.2144444445), 10, 4, "  151.2144"},
        {Ext(-33.8724999999977), 10, 4, "  -33.8725"},
        {Ext(0.03125), 9, 4, "   0.0313"}, // exactly halfway: up
        {Ext(0.00005), 9, 4, "   0.0001"}, // N = 0, the dropped first digit rounds up
        {Ext(0.00004), 9, 4, "   0.0000"},
        {Ext(-0.00004), 9, 4, "  -0.0000"}, // minus sign although every digit is 0
        {Ext(0.000004), 9, 4, "   0.0000"}, // N < 0
        {Ext(9.99995), 9, 4, "  10.0000"},  // carry lengthens the integer part
        {Ext(-1234.56789), 9, 4, "-1234.5679"},
        {Ext(0.5), 11, 3, "      0.500"},
        {Ext(2.5), 0, 0, "3"},
        {Ext(0.0), 6, 2, "  0.00"},
        {Ext(99.96), 0, 1, "100.0"},
        {Ext(1234.5), 0, -2, "1235"}, // negative decimals act as 0
    };
    for (const ExtendedCase& c : cases) ExpectExtended(c);
}

TEST(FixedText, ExtendedNegativeZeroKeepsItsSign) {
    EXPECT_EQ(FixedText(-Extended(), 0, 2), "-0.00");
    EXPECT_EQ(FixedText(Extended(), 0, 2), "0.00");
}

// The rounding is applied to 18 rounded significant digits, so a double just below a halfway
// point whose 18 digits end in 5000... rounds up.
TEST(FixedText, ExtendedRoundsItsEighteenDigitsNotTheValue) {
    const ExtendedCase cases[] = {
        {Ext(151.21275), 0, 4, "151.2128"}, // 151.212749999999999998...
        {Ext(0.01405), 0, 4, "0.0141"},     // 0.0140499999999999999...
        {Ext(151.21005), 0, 4, "151.2100"}, // 151.210049999999999995... stays below
        // All 18 digits show, then zeros; decimals above 18 act as 18.
        {Ext(1234567.890123), 0, 11, "1234567.89012299990"},
        {Extended(1) / 3, 0, 18, "0.333333333333333333"},
        {Extended(1) / 3, 0, 30, "0.333333333333333333"},
        {Extended(2) / 3, 0, 17, "0.66666666666666667"},
    };
    for (const ExtendedCase& c : cases) ExpectExtended(c);
}

// The 18 digits are the value's exact expansion rounded to nearest, a tie to the even digit,
// however many digits the expansion has.
TEST(FixedText, ExtendedDigitsFromTheExactExpansion) {
    const Extended billion(1000000000);
    EXPECT_EQ(FixedText(billion * billion + 5, 0, 0), "1000000000000000000");
    EXPECT_EQ(FixedText(billion * billion + 15, 0, 0), "1000000000000000020");
    EXPECT_EQ(FixedText(billion * billion + 16, 0, 0), "1000000000000000020");
    const std::string largest(FixedText(Extended::FromBits(0x7FFE, ~std::uint64_t{0}), 0, 0));
    EXPECT_EQ(largest.size(), 4933u);
    EXPECT_EQ(largest.substr(0, 19), "1189731495357231770");
    EXPECT_EQ(largest.find_first_not_of('0', 18), std::string::npos);
    // The longest text of all: a sign, those digits, a point and 18 decimals.
    EXPECT_EQ(FixedText(-Extended::FromBits(0x7FFE, ~std::uint64_t{0}), 0, 18).size(),
              FieldText::kCapacity);
    EXPECT_EQ(FixedText(-Extended::FromBits(0, 1), 0, 18), "-0.000000000000000000");
    // 2^-30 = 0.000000000931322574615478515625: its 18 digits end ...478516, shown to 9 digits.
    EXPECT_EQ(FixedText(Extended::FromBits(0x3FE1, std::uint64_t{1} << 63), 0, 18),
              "0.000000000931322575");
}

TEST(FixedText, ExtendedNonFiniteIsAWord) {
    const Extended infinity = Extended::FromBits(0x7FFF, std::uint64_t{1} << 63);
    EXPECT_EQ(FixedText(infinity, 5, 2), "  inf");
    EXPECT_EQ(FixedText(-infinity, 0, 2), "-inf");
    EXPECT_EQ(FixedText(infinity - infinity, 4, 2), " nan");
}

namespace {

struct SixByteCase {
    std::uint64_t bits; // the 6-byte real nearest the decimal in the comment
    int width;
    int decimals;
    const char* text;
};

} // namespace

TEST(FixedText, SixByteValues) {
    const SixByteCase cases[] = {
        {0x00000000007C, 9, 4, "   0.0313"},      // 0.03125, exact: as the extended engine
        {0x000000000080, 11, 3, "      0.500"},   // 0.5
        {0x200000000082, 0, 0, "3"},              // 2.5
        {0xA00000000082, 0, 0, "-3"},             // -2.5
        {0x000000000000, 6, 2, "  0.00"},         // zero
        {0x800000000000, 6, 2, "  0.00"},         // zero with the sign bit: no minus sign
        {0xA7C5AC471B72, 9, 4, "  -0.0000"},      // -0.00004
        {0x877D70A3D786, 10, 4, "  -33.8725"},    // -33.8724999999977
        {0x1736E5D4C488, 10, 4, "  151.2144"},    // 151.2144444445
        {0x9A522C27A68B, 9, 4, "-1234.5679"},     // -1234.56789
        {0x2AAAAAAAAB80, 0, 11, "0.66666666667"}, // 2/3: the 12th digit rounds the 11th
        {0x2AAAAAAAAB80, 0, 20, "0.66666666667"}, // decimals above 11 act as 11
        {0x2AAAAAAAAB7F, 0, 11, "0.33333333333"}, // 1/3
        // At most 11 significant digits show, then zeros.
        {0x16B43F1EF995, 0, 11, "1234567.89010000000"}, // 1234567.890123
        {0x7FFFFFFFFFA8, 0, 0, "1099511627800"},        // 2^40 - 1 = 1099511627775
        // 99999999999991... x 10^24: the carry runs past the first digit.
        {0x16769950B5FF, 0, 0, "100000000000000000000000000000000000000"}, // 1e38
        {0x000000000001, 0, 11, "0.00000000000"},                          // 2^-128, the smallest
    };
    for (const SixByteCase& c : cases) {
        EXPECT_EQ(FixedText(Real48::FromBits(c.bits), c.width, c.decimals), c.text)
            << std::hex << c.bits << std::dec << " width " << c.width << " decimals " << c.decimals;
    }
}

// The same decimal halfway at the 4th decimal, held as the nearest double and as the nearest
// 6-byte real: the two can lie on opposite sides, and the 6-byte digits are cut off, never
// rounded up to the halfway point.
TEST(FixedText, EnginesDifferAtHalfwayPoints) {
    struct Case {
        double value;
        std::uint64_t bits;
        const char* extended;
        const char* sixByte;
    };
    const Case cases[] = {
        {0.00005, 0x51B71758E272, "0.0001", "0.0000"},       // double above, 6-byte below
        {0.00015, 0x1D495182AA74, "0.0001", "0.0002"},       // double below, 6-byte above
        {9.99995, 0x1FFFCB923A84, "10.0000", "9.9999"},      // double above, 6-byte below
        {151.21005, 0x1735C5D63988, "151.2100", "151.2101"}, // double below, 6-byte above
        {151.21275, 0x173676C8B488, "151.2128", "151.2127"}, // both below; 18 digits reach 5
        {0.01405, 0x6631F8A0907A, "0.0141", "0.0140"},       // both below; 18 digits reach 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedText(Ext(c.value), 0, 4), c.extended) << c.value;
        EXPECT_EQ(FixedText(Real48::FromBits(c.bits), 0, 4), c.sixByte) << c.value;
    }
    // The 6-byte value of 2^40 - 1 shows only 11 digits; the extended one shows all 13.
    EXPECT_EQ(FixedText(Extended(1 << 20) * (1 << 20) - 1, 0, 0), "1099511627775");
}

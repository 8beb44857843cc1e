#include "number_text.h"

#include <gtest/gtest.h>

#include "extended_values.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

TEST(ParseInteger, ValuesAndErrorPositions) {
    struct Case {
        std::string_view text;
        std::int32_t value;
        int error;
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {" 12", 12, 0},
        {"12 ", 0, 3}, // a trailing blank is a byte after the number
        {"+7", 7, 0},
        {"-7", -7, 0},
        {"007", 7, 0},
        {"$1F", 31, 0},
        {"$1f", 31, 0},
        {"-$10", -16, 0},
        {"  $0000000001", 1, 0}, // leading zeros do not count against 32 bits
        {"$7FFFFFFF", 2147483647, 0},
        {"$80000000", kMin, 0}, // the upper half are the negative numbers
        {"$FFFFFFFF", -1, 0},
        {"-$FFFFFFFF", 1, 0},
        {"$100000000", 0, 10}, // the 9th significant digit exceeds 32 bits
        {"2147483647", 2147483647, 0},
        {"-2147483647", -2147483647, 0},
        {"2147483648", 0, 10}, // position of the digit where the range is exceeded
        {"-2147483648", 0, 11},
        {"99999999999x", 0, 10},
        {"", 0, 1}, // the text ends before the form is complete: length + 1
        {"   ", 0, 4},
        {"-", 0, 2},
        {"$", 0, 2},
        {" -$", 0, 4},
        {"1.5", 0, 2},
        {"12a", 0, 3},
        {"+-1", 0, 2},
        {"$G", 0, 2},
        {"\t1", 0, 1}, // only 0x20 is skipped
        {"0x1F", 0, 2},
        {"1 2", 0, 2},
    };
    for (const Case& c : cases) {
        const Parsed<std::int32_t> parsed = ParseInteger(c.text);
        EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(parsed.error, c.error) << '"' << c.text << '"';
    }
}

TEST(ParseReal, ExtendedValues) {
    struct Case {
        std::string_view text;
        Extended value; // the nearest extended real to the number written
    };
    const Extended one_tenth = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);
    const Case cases[] = {
        {".5", Ext(0.5)},
        {".", Extended()},
        {"5.", Extended(5)},
        {"1E2", Extended(100)},
        {"1e2", Extended(100)},
        {"1E+2", Extended(100)},
        {" 2.5", Ext(2.5)},
        {"-1.5E-3", Extended::FromBits(0xBFF5, 0xC49BA5E353F7CED9)},
        {"+.25", Ext(0.25)},
        {"0.1", one_tenth}, // the nearest extended real, not the double
        {"12345678901234567890123456789", Extended::FromBits(0x405C, 0x9F906CC91AFB26C6)},
        {"1E64", Extended::FromBits(0x40D3, 0xC2781F49FFCFA6D5)},
        {"1E$10", Ext(1e16)},                                        // hexadecimal exponent
        {"1E$FFFFFFFF", one_tenth},                                  // its upper half is negative
        {"1E-4998", Extended()},                                     // too small: zero
        {"1E-4940", Extended::FromBits(0x0000, 0x0000000663278E62)}, // denormal, kept
        {"000.000E4998", Extended()},
        // Halfway between two extended reals, and a digit either side of it far down.
        {"1.00000000000000000005421010862427522170037264004349708557128906250",
         Extended::FromBits(0x3FFF, 0x8000000000000000)},
        {"1.00000000000000000005421010862427522170037264004349708557128906251",
         Extended::FromBits(0x3FFF, 0x8000000000000001)},
        {"1.00000000000000000016263032587282566510111792013049125671386718750",
         Extended::FromBits(0x3FFF, 0x8000000000000002)},
        {"1.18973149535723176502E4932", Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF)}, // largest
        {"3.6E-4951", Extended::FromBits(0x0000, 0x0000000000000001)}, // the smallest denormal
        {"1.8E-4951", Extended()},                                     // below half of it
    };
    for (const Case& c : cases) {
        const Parsed<Extended> parsed = ParseReal<Extended>(c.text);
        EXPECT_EQ(parsed.value.SignExponent(), c.value.SignExponent()) << '"' << c.text << '"';
        EXPECT_EQ(parsed.value.Significand(), c.value.Significand()) << '"' << c.text << '"';
        EXPECT_EQ(parsed.error, 0) << '"' << c.text << '"';
    }
}

// 10^-4940 written with 248 digits in a text of 255 bytes, the most a text holds: a long digit
// string does not make a value look smaller. One byte more is refused at that byte.
TEST(ParseReal, ExtendedLongDigitStrings) {
    const std::string text = "1" + std::string(58, '0') + "." + std::string(189, '0') + "E-4998";
    ASSERT_EQ(text.size(), 255u);
    const Parsed<Extended> parsed = ParseReal<Extended>(text);
    EXPECT_EQ(parsed.error, 0);
    EXPECT_EQ(parsed.value.SignExponent(), 0x0000);
    EXPECT_EQ(parsed.value.Significand(), 0x0000000663278E62u);
    const Parsed<Extended> longer = ParseReal<Extended>(" " + text);
    EXPECT_EQ(longer.error, 256);
    EXPECT_TRUE(longer.value == Extended());
}

// Malformed texts give the position of the first byte that does not fit, or the length + 1
// when the text ends too early; well-formed values out of range give the length + 1.
TEST(ParseReal, ExtendedErrors) {
    struct Case {
        std::string_view text;
        int error;
    };
    const Case cases[] = {
        // clang-format off
        {"2.5 ", 4}, // a byte after the number
        {"1x", 2},
        {"1.2.3", 4},
        {"1E2.5", 4},
        {"E2", 1}, // no digits and no point before the exponent
        {"-E1", 2},
        {"--1", 2},
        {"1E 2", 3}, // no exponent after the E
        {"1E$G", 4},
        {"1E", 3}, // the text ends too early
        {"1E-", 4},
        {"1E$", 4},
        {"", 1},
        {"  ", 3},
        {"-", 2},
        {"1E4999", 6}, // the exponent's digit that exceeds 4998
        {"1E-50000", 7},
        {"1E$1388", 8}, // 5000 in hexadecimal: well formed, out of range
        {"1.2E4932", 9}, // larger than the type
        {"-99E4931", 9},
        {"1E4998", 7},
        // clang-format on
    };
    for (const Case& c : cases) {
        const Parsed<Extended> parsed = ParseReal<Extended>(c.text);
        EXPECT_TRUE(parsed.value == Extended()) << '"' << c.text << '"';
        EXPECT_EQ(parsed.error, c.error) << '"' << c.text << '"';
    }
}

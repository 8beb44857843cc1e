#include "number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

// The largest 6-byte real, (2 - 2^-39) x 2^126, and the halfway point above it, from which
// rounding leaves the type.
constexpr std::string_view kLargest = "170141183460314489226776631181521715200";
constexpr std::string_view kHalfwayAboveLargest = "170141183460391860479231967448702910464";

} // namespace

TEST(ParseReal, SixByteValues) {
    struct Case {
        std::string_view text;
        std::uint64_t bits; // the nearest 6-byte real
    };
    const Case cases[] = {
        {".5", 0x000000000080},
        {".", 0x000000000000},
        {"-0", 0x000000000000},
        {"5.", 0x200000000083},
        {"1E2", 0x480000000087},
        {"1e2", 0x480000000087},
        {" 2.5", 0x200000000082},
        {"-2.5", 0xA00000000082},
        {"0.1", 0x4CCCCCCCCD7D},
        {"-0.00004", 0xA7C5AC471B72},
        {"1E38", 0x16769950B5FF},
        {".1E39", 0x16769950B5FF}, // scale 38
        {"1E-38", 0x59C7DCED5402},
        {"3E-39", 0x02AB1E27FF01},
        {"1E-39", 0x000000000000},            // below the smallest value: zero
        {".00000000001E-63", 0x000000000000}, // scale -74: 10^-36, then 10^-38
        {"1E$A", 0x1502F90000A2},             // hexadecimal exponent: 10^10
        {"60.6", 0x726666666786},             // 606 times the type's 0.1: above 60.6
        {"170141183460E27", 0x7FFFFFFFFDFF},  // near the top of the range
        {"1.7E38", 0x7FC99E3C67FF},
    };
    for (const Case& c : cases) {
        const Parsed<Real48> parsed = ParseReal<Real48>(c.text);
        EXPECT_EQ(parsed.error, 0) << '"' << c.text << '"';
        EXPECT_EQ(parsed.value.Bits(), c.bits) << '"' << c.text << '"';
    }
}

// Malformed texts as in the extended engine; well-formed values out of range give the
// length + 1.
TEST(ParseReal, SixByteErrors) {
    struct Case {
        std::string_view text;
        int error;
    };
    const Case cases[] = {
        {"2.5 ", 4},
        {"1E", 3},
        {"E2", 1},
        {"", 1},
        {"1E64", 4}, // the exponent's digit that exceeds 63
        {"1E-64", 5},
        {"1E$40", 6}, // 64 in hexadecimal
        {"1E39", 5},  // scale above 38
        {"1E$3F", 6},
        {".000000000001E-63", 18}, // scale -75: 10^-36, then 10^-39
        {"100E37", 7},             // larger than the type
        {kHalfwayAboveLargest, 40},
        // The largest value's own digits, each step rounded, pass the halfway point above it.
        {kLargest, 40},
        // The digits alone are more than the type holds, whatever the scale.
        {"1701411834603918604792319674487029104640E-30", 45},
        {"0.0000000001701411834603918604792319674487029104640", 52},
    };
    for (const Case& c : cases) {
        const Parsed<Real48> parsed = ParseReal<Real48>(c.text);
        EXPECT_EQ(parsed.value.Bits(), 0u) << '"' << c.text << '"';
        EXPECT_EQ(parsed.error, c.error) << '"' << c.text << '"';
    }
}

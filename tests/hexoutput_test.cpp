#include "hexoutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "number_text.h"

namespace {
// The nearest extended real to a decimal number.
Extended Decimal(std::string_view text) {
    return ParseReal<Extended>(text).value;
}

struct Case {
    Extended angle; // taken as the nearest 6-byte real
    std::uint64_t bits;
    const char* shown; // about the result, for the failure message
};

// Each result is the sum ((degrees + minutes / 100) + seconds / 10000) + fraction / 10000 of
// truncated fields, every step rounded in the 6-byte real.
const Case kCases[] = {
    {Decimal("0.0"), 0x000000000000, "0"},
    {Decimal("147.0"), 0x130000000088, "147"},
    {Decimal("35.5"), 0x0D3333333386, "35.3"},
    {Decimal("10.125"), 0x212B020C4A84, "10.073"},
    {Decimal("-0.0625"), 0x8D4FDF3B647C,
     "-0.0345"}, // no whole degree: the sign rides on the minutes
    {Decimal("151.214519"), 0x17200EDDBF88, "151.1252268401"},
    {Decimal("-33.872415"), 0x8616995C5D86, "-33.5220694000"},
    // Seconds from the angle fraction x 3600: the remainder of the minutes would differ here.
    {Decimal("-0.714415"), 0xD9B26CCF367F, "-0.4251894"},
    // 59 minutes, 59 seconds and a fraction near 1; no carry up to 11.
    {Decimal("10.999999997"), 0x2989374B7D84, "10.5959999989"},
    {Extended(1) / 3600, 0x51B71758E273, "0.0001"}, // one second, just under it in the type
    // From 32768 on, the whole degrees keep the low 16 bits of the truncation.
    {Decimal("32768.5"), 0xFFFF6666668F, "-32767.7"},
    {Decimal("65537.25"), 0x133333333381, "1.15"},
    {Decimal("2147483647.0"), 0x800000000081, "-1"},
    {Decimal("-2147483647.5"), 0x333333333380, "0.7"},
};
} // namespace

TEST(Hexoutput, WorkedValues) {
    for (const Case& c : kCases) {
        const Real48 result = Hexoutput(Real48::FromExtended(c.angle));
        EXPECT_EQ(result.Bits(), c.bits) << c.shown;
    }
}

// No field is made positive apart: below 32768 degrees a negative angle gives exactly the
// negative result. Beyond it the wrapped degrees break the symmetry.
TEST(Hexoutput, NegativeAngleGivesNegativeResult) {
    for (const Case& c : kCases) {
        const Real48 angle = Real48::FromExtended(c.angle);
        if (!(angle < Real48(32768) && -angle < Real48(32768))) continue;
        EXPECT_EQ(Hexoutput(-angle), -Hexoutput(angle)) << c.shown;
    }
    EXPECT_EQ(Hexoutput(Real48::FromExtended(Decimal("-32768.5"))).Bits(),
              Real48::FromExtended(Decimal("-32768.3")).Bits()); // not -(-32767.7)
}

TEST(Hexoutput, AngleOfTwoToThe31OrMoreFails) {
    const char* angles[] = {"2147483648", "-2147483648", "1e10", "-1e30"};
    for (const char* angle : angles)
        EXPECT_EXIT(Hexoutput(Real48::FromExtended(Decimal(angle))), testing::ExitedWithCode(207),
                    "")
            << angle;
}

#include "real48.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Real48, DecodesStoredBits) {
    struct Case {
        std::uint64_t bits;
        long double value;
    };
    const Case cases[] = {
        {0x000000000000, 0.0L},                // exponent 0 is zero
        {0x800000000000, 0.0L},                // whatever the sign
        {0x000000000081, 1.0L},                // 2^(129-129)
        {0x800000000081, -1.0L},               // sign in the top bit
        {0x400000000082, 3.0L},                // fraction's top bit is one half
        {0x000000000001, 0x1p-128L},           // smallest magnitude
        {0x7FFFFFFFFFFF, 0x1.fffffffffep126L}, // largest
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real48::FromBits(c.bits).ToExtended(), c.value) << std::hex << c.bits;
}

#include "number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

TEST(IntegerText, DigitsSignAndField) {
    struct Case {
        std::int32_t value;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {-5, 0, "-5"},
        {0, 0, "0"},
        {42, 5, "   42"},
        {-42, 4, " -42"},
        {-42, 2, "-42"}, // too narrow: written in full
        {7, -3, "7"},
        {std::numeric_limits<std::int32_t>::min(), 0, "-2147483648"},
        {std::numeric_limits<std::int32_t>::max(), 12, "  2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerText(c.value, c.width), c.text) << c.value << " width " << c.width;
    }
    // A field is at most as wide as the longest number's text.
    const std::string widest(IntegerText(-7, 100000));
    EXPECT_EQ(widest.size(), FieldText::kCapacity);
    EXPECT_EQ(widest.substr(widest.size() - 3), " -7");
}

#include "hexinput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

#include "stream_fixture.h"

using testing::ExitedWithCode;

namespace {
const std::string kHours = "error in input of hexagesimal hours\r\n";
const std::string kMinutes = "error in input of hexagesimal minutes\r\n";
const std::string kSeconds = "error in input of hexagesimal seconds\r\n";
const std::string kFraction = "error in input of hexagesimal second fraction\r\n";

std::string Hex(std::uint64_t bits) {
    char text[20];
    std::snprintf(text, sizeof text, "0x%012llX", static_cast<unsigned long long>(bits));
    return text;
}
} // namespace

// Each case runs in a child whose standard output is a file; the child hands the result's bits
// back through a second file.
TEST(Hexinput, FieldsSignMessagesAndResult) {
    struct Case {
        std::string_view text;
        std::uint64_t bits; // the expected 6-byte real
        std::string messages;
    };
    const Case cases[] = {
        {"-33.5221", 0x877D70A3D786, ""},   // -33.8724999999977
        {"151.1252", 0x1736E5D4C488, ""},   // 151.214444444515
        {"-0.30", 0x800000000080, ""},      // -0.5: the minus sign of a zero degrees field
        {"0.30", 0x000000000080, ""},       // 0.5
        {"-12", 0xC00000000084, ""},        // no point: all degrees
        {"12.3", 0x40CCCCCCCD84, ""},       // 12.05: 3 minutes, not 30
        {"12.345", 0x4916C16C1784, ""},     // 12.5680555...
        {"12.34567", 0x495194238084, ""},   // 12.5824166..., fraction 0.7 s
        {"12.30305E1", 0x4827D27D2884, ""}, // fraction .5E1 = 5 s
        {"12.-5", 0x3EAAAAAAAB84, ""},      // 12 - 5/60
        {"$C.30", 0x480000000084, ""},      // hexadecimal degrees
        {"+12.30", 0x480000000084, ""},
        {"1 2.30", 0x480000000084, ""},  // blanks are removed first
        {"12.7500", 0x540000000084, ""}, // 75 minutes are not refused: 13.25
        {"40000", 0xC7800000008F, ""},   // the low 16 bits: -25536
        {"-0.0001", 0x91A2B3C4D675, ""}, // -1 s
        {"", 0, ""},
        {".", 0, ""},
        {"12.3a", 0x400000000084, kMinutes},      // 12
        {"12.34.56", 0x4911BFD44F84, kSeconds},   // seconds ".5", fraction 6
        {"12.3030.5", 0x482222222284, kFraction}, // fraction text "..5"
        {"12.30.", 0x480000000084, kSeconds},     // seconds "."
        {"--12.30", 0x800000000080, kHours},      // -0.5
        {"1x.3a", 0, kHours + kMinutes},          // in field order
        {"1x.2y3z..", 0, kHours + kMinutes + kSeconds + kFraction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        ScratchFile output, result;
        EXPECT_EXIT(
            {
                OutputTo(output.fd());
                const std::uint64_t bits = Hexinput(c.text).Bits();
                if (write(result.fd(), &bits, sizeof bits) != sizeof bits) _exit(1);
                EndRun(0);
            },
            ExitedWithCode(0), "");
        std::uint64_t bits = 0;
        ASSERT_EQ(pread(result.fd(), &bits, sizeof bits, 0), static_cast<ssize_t>(sizeof bits));
        EXPECT_TRUE(Real48::FromBits(bits) == Real48::FromBits(c.bits))
            << "got " << Hex(bits) << ", expected " << Hex(c.bits);
        EXPECT_EQ(output.Contents(), c.messages);
    }
}

TEST(Hexinput, FractionTooLargeEndsTheRunBeforeAnyMessage) {
    ScratchFile output;
    EXPECT_EXIT(
        {
            OutputTo(output.fd());
            Hexinput("1x.00007E99");
        },
        ExitedWithCode(205), "");
    // The degrees message comes first; the fraction's conversion fails before its own.
    const std::string text = output.Contents();
    EXPECT_EQ(text.substr(0, kHours.size() + 18), kHours + "Runtime error 205 ");
    EXPECT_EQ(text.find("fraction"), std::string::npos);
}

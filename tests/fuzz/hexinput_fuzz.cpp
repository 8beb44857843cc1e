// Hexinput on any text and on well-formed DD.MMSS angles: its message lines are among the four,
// in field order, each at most once; blanks anywhere change nothing; a minus sign in front of a
// degrees field without a sign negates the angle; and a well-formed angle reads, without a
// message, as the nearest 6-byte real to its exact value give or take the extended steps.
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

#include "captured_output.h"
#include "check.h"
#include "hexinput.h"
#include "number_text.h"
#include "output.h"
#include "x87_differential.h"

namespace {
const char* const kMessages[] = {
    "error in input of hexagesimal hours\r\n",
    "error in input of hexagesimal minutes\r\n",
    "error in input of hexagesimal seconds\r\n",
    "error in input of hexagesimal second fraction\r\n",
};

struct Reading {
    long double degrees;
    std::string messages;
};

Reading Read(const std::string& text) {
    const long double degrees = x87::ToHardware(Hexinput(text).ToExtended());
    return {degrees, TakeOutput()};
}

std::string WithoutBlanks(const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ') kept += c;
    return kept;
}

// A fraction-of-second field too large for the 6-byte real ends the run by design; such texts
// are left out. The field is what follows the first point and the four bytes after it.
bool EndsTheRun(const std::string& compact) {
    const std::size_t point = compact.find('.');
    if (point == std::string::npos || compact.size() <= point + 5) return false;
    const Parsed<Extended> fraction = ParseReal<Extended>("." + compact.substr(point + 5));
    return fraction.error == 0 && std::fabs(x87::ToHardware(fraction.value)) >= 1e38L;
}

void CheckAnyText(const std::string& text) {
    // Hexinput reads the first kTextLimit bytes that are not blanks (a command tail holds 127).
    const std::string compact = WithoutBlanks(text).substr(0, kTextLimit);
    if (EndsTheRun(compact)) return;
    const Reading got = Read(text);
    std::size_t at = 0;
    for (const char* message : kMessages) {
        const std::string line = message;
        if (got.messages.compare(at, line.size(), line) == 0) at += line.size();
    }
    FUZZ_CHECK(at == got.messages.size(), "\"%s\" wrote \"%s\"", text.c_str(),
               got.messages.c_str());

    const Reading compacted = Read(compact);
    FUZZ_CHECK(compacted.degrees == got.degrees && compacted.messages == got.messages,
               "\"%s\" gave %.21Lg, without blanks %.21Lg", text.c_str(), got.degrees,
               compacted.degrees);

    // A degrees field with no sign of its own: a minus in front negates the whole angle. The
    // one 16-bit value that has no negative is left out.
    const std::string degrees = compact.substr(0, compact.find('.'));
    if (degrees.empty() || degrees[0] == '+' || degrees.find('-') != std::string::npos ||
        compact.size() == kTextLimit)
        return;
    if ((ParseInteger(degrees).value & 0xFFFF) == 0x8000) return;
    const Reading negated = Read("-" + compact);
    FUZZ_CHECK(negated.degrees == -got.degrees && negated.messages == got.messages,
               "\"%s\" gave %.21Lg, with a minus %.21Lg", text.c_str(), got.degrees,
               negated.degrees);
}

void CheckWellFormed(FuzzedDataProvider& data) {
    const bool negative = data.ConsumeBool();
    const int whole = data.ConsumeIntegralInRange(0, 32767);
    const int minutes = data.ConsumeIntegralInRange(0, 99);
    const int seconds = data.ConsumeIntegralInRange(0, 99);
    std::string fraction;
    for (int n = data.ConsumeIntegralInRange(0, 12); n > 0; --n)
        fraction += static_cast<char>('0' + data.ConsumeIntegralInRange(0, 9));
    char text[64];
    std::snprintf(text, sizeof text, "%s%d.%02d%02d%s", negative ? "-" : "", whole, minutes,
                  seconds, fraction.c_str());
    const long double second_fraction =
        fraction.empty() ? 0 : std::strtold(("." + fraction).c_str(), nullptr);
    const long double magnitude =
        whole + minutes / 60.0L + seconds / 3600.0L + second_fraction / 3600.0L;
    const long double exact = negative ? -magnitude : magnitude;
    const Reading got = Read(text);
    FUZZ_CHECK(got.messages.empty(), "\"%s\" wrote \"%s\"", text, got.messages.c_str());
    // Half a unit in the last place of the 6-byte real, and the extended steps before it.
    FUZZ_CHECK(std::fabs(got.degrees - exact) <= magnitude * 0x1p-40L + 1e-12L,
               "\"%s\" gave %.21Lg, want %.21Lg", text, got.degrees, exact);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CaptureOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > 255) return 0; // a text holds at most 255 bytes
    FuzzedDataProvider data(bytes, size);
    CheckWellFormed(data);
    CheckAnyText(std::string(reinterpret_cast<const char*>(bytes), size));
    return 0;
}

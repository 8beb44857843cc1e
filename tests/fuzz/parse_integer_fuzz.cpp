// ParseInteger on any text, and IntegerText's output read back: an integer written is the
// integer read, a decimal text is read as its digits say, blanks in front only move the error
// position, and a valid number with a foreign byte behind it is invalid exactly there.
#include <cstdint>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

#include "check.h"
#include "number_text.h"

namespace {
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool Same(Parsed<std::int32_t> a, Parsed<std::int32_t> b) {
    return a.value == b.value && a.error == b.error;
}

// Blanks, an optional sign and decimal digits only: the value and error position follow
// directly from the digits.
void CheckDecimal(const std::string& text, Parsed<std::int32_t> got) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return;
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') ++at;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos) return;
    std::int64_t magnitude = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > INT32_MAX) {
            FUZZ_CHECK(got.value == 0 && got.error == static_cast<int>(i + 1),
                       "\"%s\" gave %d at %d, want out of range at %zu", text.c_str(), got.value,
                       got.error, i + 1);
            return;
        }
    }
    const auto want = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    FUZZ_CHECK(got.value == want && got.error == 0, "\"%s\" gave %d at %d, want %d", text.c_str(),
               got.value, got.error, want);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const auto number = data.ConsumeIntegral<std::int32_t>();
    const int width = data.ConsumeIntegralInRange(0, 20);
    const char foreign = data.ConsumeIntegral<char>();
    const std::string text = data.ConsumeRemainingBytesAsString();

    // Any text: a value, or 0 and a position inside the text or just past it.
    const Parsed<std::int32_t> got = ParseInteger(text);
    FUZZ_CHECK(got.error == 0 ||
                   (got.value == 0 && got.error >= 1 && got.error <= int(text.size()) + 1),
               "\"%s\" gave %d at %d", text.c_str(), got.value, got.error);
    const Parsed<std::int32_t> shifted = ParseInteger(" " + text);
    FUZZ_CHECK(Same(shifted, {got.value, got.error == 0 ? 0 : got.error + 1}),
               "blank before \"%s\" gave %d at %d, without it %d at %d", text.c_str(),
               shifted.value, shifted.error, got.value, got.error);
    CheckDecimal(text, got);
    if (got.error == 0 && got.value != INT32_MIN) {
        const Parsed<std::int32_t> again = ParseInteger(IntegerText(got.value));
        FUZZ_CHECK(Same(again, got), "\"%s\" read as %d, written and read again as %d at %d",
                   text.c_str(), got.value, again.value, again.error);
    }
    if (got.error == 0 && !IsHexDigit(foreign)) {
        const Parsed<std::int32_t> longer = ParseInteger(text + foreign);
        FUZZ_CHECK(Same(longer, {0, int(text.size()) + 1}), "\"%s\" + 0x%02x gave %d at %d",
                   text.c_str(), static_cast<unsigned char>(foreign), longer.value, longer.error);
    }

    // Every integer written in decimal reads back, except the one that decimal cannot hold,
    // which fails at its last digit; every 32-bit pattern reads back in hexadecimal.
    const std::string written(IntegerText(number));
    FUZZ_CHECK(written == std::to_string(number), "IntegerText(%d) gave \"%s\"", number,
               written.c_str());
    const std::string padded(IntegerText(number, width));
    FUZZ_CHECK(padded ==
                   std::string(width > int(written.size()) ? width - written.size() : 0, ' ') +
                       written,
               "IntegerText(%d, %d) gave \"%s\"", number, width, padded.c_str());
    const Parsed<std::int32_t> back = ParseInteger(padded);
    FUZZ_CHECK(number == INT32_MIN ? Same(back, {0, int(padded.size())}) : Same(back, {number, 0}),
               "\"%s\" read back as %d at %d", padded.c_str(), back.value, back.error);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<std::uint32_t>(number));
    const Parsed<std::int32_t> from_hex = ParseInteger(hex);
    FUZZ_CHECK(Same(from_hex, {number, 0}), "\"%s\" read as %d at %d", hex, from_hex.value,
               from_hex.error);
    return 0;
}

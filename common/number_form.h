// The written forms of numbers shared by the integer and the real parsers. Indexes are 0-based;
// an error position is the 1-based position of the first byte that does not fit (the length
// plus 1 when the text ends too early), 0 for none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extended.h"
#include "number_text.h"

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The index of the first byte at or after start that is not a blank (0x20).
std::size_t SkipBlanks(std::string_view text, std::size_t start);

struct IntegerForm {
    std::int32_t value; // 0 on error
    int error;
    std::size_t end; // index just after the digits
};

// An optional sign, then "$" and hexadecimal digits that fit 32 bits (80000000 to FFFFFFFF
// being negative), or decimal digits whose magnitude is at most decimalLimit.
IntegerForm ReadIntegerForm(std::string_view text, std::size_t start, std::uint32_t decimalLimit);

// A real as written: value = digits x 10^scale, negated when negative.
struct RealForm {
    bool negative = false;
    // Every digit before and after the point, possibly none.
    std::array<char, kTextLimit> digit_bytes;
    std::size_t digit_count = 0;
    int scale = 0; // exponent - digits after the point
    int error = 0;

    std::string_view Digits() const { return {digit_bytes.data(), digit_count}; }
};

// Blanks, sign, digits with an optional point, an optional exponent of the integer form within
// -exponentLimit to exponentLimit, and the end of the text. A text longer than kTextLimit is
// refused at the first byte beyond.
RealForm ReadRealForm(std::string_view text, int exponentLimit);

// The nearest extended real to digits x 10^scale (0 for no digits); an infinity when too large.
// At most kTextLimit digits.
Extended DecimalValue(std::string_view digits, int scale);

// The position reported for a text that is well formed but whose value is out of range.
inline int OutOfRange(std::string_view text) {
    return static_cast<int>(text.size()) + 1;
}

// The written forms of numbers shared by the integer and the real parsers. Indexes are 0-based;
// an error position is the 1-based position of the first byte that does not fit (the length
// plus 1 when the text ends too early), 0 for none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extended.h"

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
    bool negative;
    std::string digits; // every digit before and after the point, possibly none
    int scale;          // exponent - digits after the point
    int error;
};

// Blanks, sign, digits with an optional point, an optional exponent of the integer form within
// -exponentLimit to exponentLimit, and the end of the text.
RealForm ReadRealForm(std::string_view text, int exponentLimit);

// The nearest extended real to digits x 10^scale (0 for no digits); an infinity when too large.
Extended DecimalValue(const std::string& digits, int scale);

// The position reported for a text that is well formed but whose value is out of range.
inline int OutOfRange(std::string_view text) {
    return static_cast<int>(text.size()) + 1;
}

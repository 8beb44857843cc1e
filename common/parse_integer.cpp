/*
 * Reads a signed decimal or $-prefixed hexadecimal integer, as ParseInteger here and the exponent
 * reader of ReadRealForm need. ReadIntegerForm yields the value, a 1-based error position and the
 * end offset; ParseInteger adds leading blanks and refuses anything after.
 */
#include "number_form.h"
#include "number_text.h"

namespace {

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

IntegerForm Error(std::size_t at) {
    // The error is the 1-based position of the offending byte; end keeps its 0-based offset.
    return {0, static_cast<int>(at) + 1, at};
}

} // namespace

std::size_t SkipBlanks(std::string_view text, std::size_t start) {
    while (start < text.size() && text[start] == ' ') ++start;
    return start;
}

IntegerForm ReadIntegerForm(std::string_view text, std::size_t start, std::uint32_t decimalLimit) {
    std::size_t at = start;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;

    std::uint64_t magnitude = 0;
    const bool hex = at < text.size() && text[at] == '$';
    if (hex) ++at;
    const std::size_t first = at;
    for (; at < text.size(); ++at) {
        const int digit = hex ? HexDigit(text[at]) : (IsDigit(text[at]) ? text[at] - '0' : -1);
        if (digit < 0) break;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        // Checked after each digit, so the 64-bit magnitude never wraps and the error names the
        // first digit past the limit.
        if (magnitude > (hex ? 0xFFFFFFFFu : decimalLimit)) return Error(at);
    }
    if (at == first) return Error(at);

    // Hexadecimal digits are the 32 bits themselves; the sign negates in 32-bit arithmetic.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // "-$1" gives 0xFFFFFFFF, so -1, as does "$FFFFFFFF".
    if (negative) bits = 0u - bits;
    return {static_cast<std::int32_t>(bits), 0, at};
}

Parsed<std::int32_t> ParseInteger(std::string_view text) {
    const IntegerForm form = ReadIntegerForm(text, SkipBlanks(text, 0), 0x7FFFFFFF);
    if (form.error != 0) return {0, form.error};
    // Trailing bytes, blanks included, are refused: "12 " gives error 3.
    if (form.end < text.size()) return {0, static_cast<int>(form.end) + 1};
    return {form.value, 0};
}

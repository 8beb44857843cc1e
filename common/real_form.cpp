#include "number_form.h"

#include <algorithm>

#include "big_natural.h"

namespace {

RealForm Error(int position) {
    RealForm form;
    form.error = position;
    return form;
}

} // namespace

RealForm ReadRealForm(std::string_view text, int exponentLimit) {
    if (text.size() > kTextLimit) return Error(static_cast<int>(kTextLimit) + 1);
    std::size_t at = SkipBlanks(text, 0);
    RealForm form;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) form.negative = text[at++] == '-';

    const std::size_t first = at;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        form.digit_bytes[form.digit_count++] = text[at];
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            form.digit_bytes[form.digit_count++] = text[at];
            --form.scale;
        }
    }
    // A point alone is a number, nothing at all is not.
    if (at == first) return Error(static_cast<int>(at) + 1);

    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        const IntegerForm exponent = ReadIntegerForm(text, at + 1, exponentLimit);
        if (exponent.error != 0) return Error(exponent.error);
        // A hexadecimal exponent is checked once its 32 bits are known.
        if (exponent.value < -exponentLimit || exponent.value > exponentLimit)
            return Error(OutOfRange(text));
        form.scale += exponent.value;
        at = exponent.end;
    }
    if (at < text.size()) return Error(static_cast<int>(at) + 1);
    return form;
}

Extended DecimalValue(std::string_view digits, int scale) {
    BigNatural value;
    for (const char digit : digits) value.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
    if (value.IsZero()) return Extended();
    // Beyond these the result is an infinity or zero whatever the digits, and the exact values
    // need not be formed: the largest extended real is below 1.2 x 10^4932, half the smallest
    // above 10^-4952, and the digits' value below 2^width < 10^(0.30103 width + 1).
    if (scale > 4932) return Extended::FromBits(0x7FFF, std::uint64_t{1} << 63);
    if (std::int64_t{value.BitWidth()} * 30103 / 100000 + 1 + scale < -4952) return Extended();

    if (scale >= 0) {
        value.MultiplyByPower(10, scale);
        // The leading 126 bits, and a sticky bit for the rest.
        const int shift = std::max(value.BitWidth() - 126, 0);
        return NearestExtended(
            false, value.ShiftedRight(shift) | UInt128{!value.LowBitsZero(shift)}, shift);
    }
    // value / 10^-scale as a quotient of 67 or 68 bits, worked out a bit at a time, and a sticky
    // bit for a remainder.
    BigNatural divisor(1);
    divisor.MultiplyByPower(10, -scale);
    const int shift = 67 - (value.BitWidth() - divisor.BitWidth());
    if (shift > 0) {
        value.ShiftLeft(shift);
    } else {
        divisor.ShiftLeft(-shift);
    }
    divisor.ShiftLeft(67);
    UInt128 quotient = 0;
    for (int bit = 67; bit >= 0; --bit) {
        quotient <<= 1;
        if (value >= divisor) {
            value.Subtract(divisor);
            quotient |= 1;
        }
        divisor.ShiftRight(1);
    }
    return NearestExtended(false, quotient | UInt128{!value.IsZero()}, -shift);
}

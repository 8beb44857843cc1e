#include "number_form.h"

#include <cstdlib>

namespace {

RealForm Error(int position) {
    return {false, "", 0, position};
}

} // namespace

RealForm ReadRealForm(std::string_view text, int exponentLimit) {
    std::size_t at = SkipBlanks(text, 0);
    RealForm form{false, "", 0, 0};
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) form.negative = text[at++] == '-';

    const std::size_t first = at;
    for (; at < text.size() && IsDigit(text[at]); ++at) form.digits += text[at];
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            form.digits += text[at];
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

long double DecimalValue(const std::string& digits, int scale) {
    // strtold rounds correctly, and the text has no point, so the locale plays no part.
    const std::string scientific = (digits.empty() ? "0" : digits) + "e" + std::to_string(scale);
    return std::strtold(scientific.c_str(), nullptr);
}

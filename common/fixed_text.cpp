#include "number_text.h"

#include "field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// How an engine turns a real into text: the decimals it can show and how many leading
// significant digits can appear.
struct Engine {
    int maxDecimals;
    int shownDigits;
};
// All 18 rounded digits can appear.
constexpr Engine kExtended{18, 18};
// Of the 12 cut-off digits at most 11 appear; the 12th only decides the rounding.
constexpr Engine kSixByte{11, 11};

// |value| = d1.d2d3... x 10^exponent, d1 from 1 to 9; no digits for zero.
struct Significant {
    std::string digits;
    int exponent = 0;
};

// The first precision + 1 significant digits of a finite nonzero magnitude, rounded to nearest.
Significant ScientificDigits(long double magnitude, int precision) {
    char text[256];
    std::snprintf(text, sizeof text, "%.*Le", precision, magnitude);
    // text is "d.ddd...e+XX"
    Significant s;
    s.digits = text[0];
    const char* mark = text + 2;
    while (*mark != 'e') s.digits += *mark++;
    s.exponent = static_cast<int>(std::strtol(mark + 1, nullptr, 10));
    return s;
}

// Rounds the digit string half up at the given decimal place and lays out sign, integer part,
// point and decimals, with blanks in front up to the width.
std::string Layout(bool negative, Significant s, int width, int decimals, Engine engine) {
    decimals = std::clamp(decimals, 0, engine.maxDecimals);
    // Significant digits down to the last decimal place.
    const int kept = std::min(decimals + s.exponent + 1, engine.shownDigits);
    if (kept < 0) {
        s.digits.clear();
    } else if (kept < static_cast<int>(s.digits.size())) {
        const bool up = s.digits[kept] >= '5';
        s.digits.resize(kept);
        if (up) {
            int i = kept - 1;
            while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
            if (i >= 0) {
                ++s.digits[i];
            } else {
                s.digits.assign(1, '1');
                ++s.exponent;
            }
        }
    }
    // The digit at a place counted from d1 (index 0); 0 beyond the string.
    auto digit = [&s](int index) {
        return index < static_cast<int>(s.digits.size()) ? s.digits[index] : '0';
    };

    std::string text = negative ? "-" : "";
    if (s.exponent < 0) {
        text += '0';
    } else {
        for (int i = 0; i <= s.exponent; ++i) text += digit(i);
    }
    if (decimals > 0) {
        text += '.';
        // Places after the point, counted as indices into the digit string.
        for (int place = 1; place <= decimals; ++place) {
            const int index = s.exponent + place;
            text += index < 0 ? '0' : digit(index);
        }
    }
    return InField(text, width);
}

} // namespace

std::string FixedText(long double value, int width, int decimals) {
    // No program writes an infinity or a NaN (the operation making one fails first); they
    // get a word rather than digits.
    if (std::isnan(value)) return InField("nan", width);
    if (std::isinf(value)) return InField(value < 0 ? "-inf" : "inf", width);
    Significant s;
    if (value != 0) s = ScientificDigits(std::fabs(value), kExtended.shownDigits - 1);
    return Layout(std::signbit(value), s, width, decimals, kExtended);
}

std::string FixedText(Real48 value, int width, int decimals) {
    // Every 6-byte real has at most 130 significant decimal digits, so 140 gives its exact
    // expansion, which is then cut off (not rounded) after 12 digits.
    constexpr int kExactPrecision = 140;
    constexpr int kCutDigits = 12;
    const long double x = value.ToExtended();
    Significant s;
    if (x != 0) {
        s = ScientificDigits(std::fabs(x), kExactPrecision);
        s.digits.resize(kCutDigits);
    }
    // The type has no negative zero.
    return Layout(x < 0, s, width, decimals, kSixByte);
}

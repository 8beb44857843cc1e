#include "number_text.h"

#include "field.h"
#include "uint128.h"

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

// The first count significant digits of a finite nonzero magnitude, cut off, worked out exactly
// in integers, which is far cheaper than printing the whole expansion; false for a magnitude
// beyond their reach (2^64 and up, or below 2^-61).
bool CutDigits(long double magnitude, std::size_t count, Significant& s) {
    int binary_exponent;
    const long double fraction = std::frexp(magnitude, &binary_exponent);          // 0.5 to 1
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64)); // exact
    const int point = 64 - binary_exponent; // magnitude = significand / 2^point
    if (point < 0 || point > 124) return false;
    s.digits.clear();
    s.exponent = -1;
    if (point < 64 && significand >> point != 0) {
        char reversed[20];
        std::size_t n = 0;
        for (std::uint64_t whole = significand >> point; whole != 0; whole /= 10)
            reversed[n++] = static_cast<char>('0' + whole % 10);
        s.exponent = static_cast<int>(n) - 1;
        while (n > 0 && s.digits.size() < count) s.digits += reversed[--n];
    }
    // The binary fraction times 10 gives the next decimal digit above the point.
    const UInt128 below_point = (UInt128{1} << point) - 1;
    UInt128 rest = significand & below_point;
    while (s.digits.size() < count) {
        rest *= 10;
        const auto digit = static_cast<char>('0' + static_cast<int>(rest >> point));
        rest &= below_point;
        if (s.digits.empty() && digit == '0') {
            --s.exponent;
        } else {
            s.digits += digit;
        }
    }
    return true;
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
    if (x != 0 && !CutDigits(std::fabs(x), kCutDigits, s)) {
        s = ScientificDigits(std::fabs(x), kExactPrecision);
        s.digits.resize(kCutDigits);
    }
    // The type has no negative zero.
    return Layout(x < 0, s, width, decimals, kSixByte);
}

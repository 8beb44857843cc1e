#include "number_text.h"

#include "big_natural.h"
#include "field.h"

#include <algorithm>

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

// The decimal digits of a finite nonzero magnitude from its first significant one: at least
// count + 1 of them where there are that many, and whether any digit after them is not zero.
struct Expansion {
    std::string digits;
    int exponent; // of the first digit
    bool more;    // a digit beyond those is not zero
};

// Worked out exactly: in 128 bits for a magnitude from 2^-61 to 2^64, whose binary fraction
// times 10 still fits, else as a whole number times a power of ten.
Expansion Expand(Extended magnitude, std::size_t count) {
    // Denormals share the exponent of the smallest normal values.
    const int exponent = std::max(magnitude.SignExponent() & 0x7FFF, 1) - 16383 - 63;
    const std::uint64_t significand = magnitude.Significand();
    const int point = -exponent; // magnitude = significand / 2^point
    std::string reversed;
    Expansion e{"", -1, false};
    if (point >= 0 && point <= 124) {
        if (point < 64)
            for (std::uint64_t whole = significand >> point; whole != 0; whole /= 10)
                reversed += static_cast<char>('0' + whole % 10);
        e.digits.assign(reversed.rbegin(), reversed.rend());
        e.exponent = static_cast<int>(e.digits.size()) - 1;
        // The binary fraction times 10 gives the next decimal digit below the point.
        const UInt128 below_point = (UInt128{1} << point) - 1;
        UInt128 rest = UInt128{significand} & below_point;
        while (e.digits.size() <= count && rest != 0) {
            rest *= 10;
            const auto digit = static_cast<char>('0' + static_cast<int>(rest >> point));
            rest &= below_point;
            if (e.digits.empty() && digit == '0') {
                --e.exponent;
            } else {
                e.digits += digit;
            }
        }
        e.more = rest != 0;
        return e;
    }
    // magnitude = whole * 10^power, whole an integer.
    BigNatural whole(significand);
    int power = 0;
    if (exponent >= 0) {
        whole.ShiftLeft(exponent);
    } else {
        whole.MultiplyByPower(5, -exponent);
        power = exponent;
    }
    while (!whole.IsZero()) {
        std::uint32_t chunk = whole.Divide(1000000000);
        for (int i = 0; i < 9; ++i, chunk /= 10) reversed += static_cast<char>('0' + chunk % 10);
    }
    while (reversed.back() == '0') reversed.pop_back(); // the zeros of the last chunk
    e.digits.assign(reversed.rbegin(), reversed.rend());
    e.exponent = static_cast<int>(e.digits.size()) - 1 + power;
    return e;
}

enum class Cut { kRoundToEven, kTruncate };

// The leading count significant digits of a finite magnitude, from its exact decimal expansion:
// rounded to nearest with ties to even, or cut off.
Significant LeadingDigits(Extended magnitude, std::size_t count, Cut cut) {
    if (magnitude.Significand() == 0) return {};
    const Expansion e = Expand(magnitude, count);
    Significant s{e.digits.substr(0, count), e.exponent};
    if (cut == Cut::kRoundToEven && e.digits.size() > count) {
        const char first_dropped = e.digits[count];
        const bool beyond_half =
            e.more || e.digits.find_first_not_of('0', count + 1) != std::string::npos;
        const bool odd = (s.digits.back() - '0') % 2 != 0;
        if (first_dropped > '5' || (first_dropped == '5' && (beyond_half || odd))) {
            std::size_t i = count;
            while (i > 0 && s.digits[i - 1] == '9') s.digits[--i] = '0';
            if (i > 0) {
                ++s.digits[i - 1];
            } else {
                s.digits.insert(0, 1, '1');
                s.digits.pop_back();
                ++s.exponent;
            }
        }
    }
    s.digits.resize(count, '0');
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

std::string FixedText(Extended value, int width, int decimals) {
    // No program writes an infinity or a NaN (the operation making one fails first); they
    // get a word rather than digits.
    if (IsNaN(value)) return InField("nan", width);
    if (IsInfinite(value)) return InField(SignBit(value) ? "-inf" : "inf", width);
    const Significant s = LeadingDigits(value, kExtended.shownDigits, Cut::kRoundToEven);
    return Layout(SignBit(value), s, width, decimals, kExtended);
}

std::string FixedText(Real48 value, int width, int decimals) {
    constexpr int kCutDigits = 12;
    const Extended x = value.ToExtended();
    // The type has no negative zero.
    return Layout(SignBit(x), LeadingDigits(x, kCutDigits, Cut::kTruncate), width, decimals,
                  kSixByte);
}

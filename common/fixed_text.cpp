#include "number_text.h"

#include "big_natural.h"
#include "field.h"

#include <algorithm>
#include <bit>
#include <utility>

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

// The decimal digits of a finite nonzero magnitude from its first significant one, at least 20
// of them where there are that many, and whether any digit after them is not zero.
struct Expansion {
    std::string digits;
    int exponent; // of the first digit
    bool more;    // a digit beyond those is not zero
};

// The decimal digits of a whole number: in 64 bits once the rest fits.
std::string DecimalDigits(UInt128 whole) {
    constexpr std::uint64_t kChunk = 10000000000000000000u; // 10^19
    std::string reversed;
    for (; whole >> 64 != 0; whole /= kChunk) {
        auto chunk = static_cast<std::uint64_t>(whole % kChunk);
        for (int i = 0; i < 19; ++i, chunk /= 10) reversed += static_cast<char>('0' + chunk % 10);
    }
    for (auto rest = static_cast<std::uint64_t>(whole); rest != 0; rest /= 10)
        reversed += static_cast<char>('0' + rest % 10);
    return {reversed.rbegin(), reversed.rend()};
}

// Worked out exactly. A whole number gives all its digits. A magnitude with a binary fraction,
// significand / 2^point, is scaled by a power of ten 10^k that brings 20 to 23 digits before the
// point: significand * 5^k, in 128 bits while 5^k fits 64, moved by point - k places; the
// places moved out are the digits beyond.
Expansion Expand(Extended magnitude) {
    const int exponent = magnitude.LastPlace();
    const std::uint64_t significand = magnitude.Significand();
    if (exponent >= 0) {
        BigNatural whole(significand);
        whole.ShiftLeft(exponent);
        std::string reversed;
        while (!whole.IsZero()) {
            std::uint32_t chunk = whole.Divide(1000000000);
            for (int i = 0; i < 9; ++i, chunk /= 10)
                reversed += static_cast<char>('0' + chunk % 10);
        }
        while (reversed.back() == '0') reversed.pop_back(); // the zeros of the last chunk
        return {{reversed.rbegin(), reversed.rend()}, static_cast<int>(reversed.size()) - 1, false};
    }
    const int point = -exponent;
    // The magnitude is at least 2^-t and below 2^(1-t); log10(2) < 0.30103.
    const int t = point - std::bit_width(significand) + 1;
    const int k = 21 + (t >= 0 ? t * 30103 / 100000 : -((-t * 30103 + 99999) / 100000));
    const int shift = point - k;
    UInt128 scaled;
    bool more;
    if (k <= 27) {
        std::uint64_t power = 1;
        for (int i = 0; i < k; ++i) power *= 5;
        const UInt128 product = UInt128{significand} * power;
        scaled = shift >= 0 ? product >> shift : product << -shift;
        more = shift > 0 && (product & ((UInt128{1} << shift) - 1)) != 0;
    } else {
        BigNatural product(significand);
        product.MultiplyByPower(5, k);
        scaled = product.ShiftedRight(shift);
        more = !product.LowBitsZero(shift);
    }
    std::string digits = DecimalDigits(scaled);
    const int first = static_cast<int>(digits.size()) - 1 - k;
    return {std::move(digits), first, more};
}

enum class Cut { kRoundToEven, kTruncate };

// The leading count significant digits of a finite magnitude, from its exact decimal expansion:
// rounded to nearest with ties to even, or cut off.
Significant LeadingDigits(Extended magnitude, std::size_t count, Cut cut) {
    if (magnitude.Significand() == 0) return {};
    const Expansion e = Expand(magnitude);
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

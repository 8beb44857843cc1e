#include "number_text.h"

#include "big_natural.h"

#include <algorithm>
#include <array>
#include <bit>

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

// |value| = d1.d2d3... x 10^exponent, d1 from 1 to 9; no digits for zero. At most 18 digits.
struct Significant {
    std::array<char, 18> digits;
    int size = 0;
    int exponent = 0;
};

// The decimal digits of a finite nonzero magnitude from its first significant one, at least 20
// of them where there are that many, and whether any digit after them is not zero. A whole
// number has all its digits: the largest extended real has 4933, and its last 9-digit chunk
// may bring up to 8 zeros in front before they are dropped.
struct Expansion {
    std::array<char, 4941> digits;
    int size = 0;
    int exponent; // of the first digit
    bool more;    // a digit beyond those is not zero
};

// Appends the decimal digits of a whole number, least significant first: in 64 bits once the
// rest fits.
void AppendReversedDigits(UInt128 whole, Expansion& e) {
    constexpr std::uint64_t kChunk = 10000000000000000000u; // 10^19
    for (; whole >> 64 != 0; whole /= kChunk) {
        auto chunk = static_cast<std::uint64_t>(whole % kChunk);
        for (int i = 0; i < 19; ++i, chunk /= 10)
            e.digits[e.size++] = static_cast<char>('0' + chunk % 10);
    }
    for (auto rest = static_cast<std::uint64_t>(whole); rest != 0; rest /= 10)
        e.digits[e.size++] = static_cast<char>('0' + rest % 10);
}

// Worked out exactly. A whole number gives all its digits. A magnitude with a binary fraction,
// significand / 2^point, is scaled by a power of ten 10^k that brings 20 to 23 digits before the
// point: significand * 5^k, in 128 bits while 5^k fits 64, moved by point - k places; the
// places moved out are the digits beyond.
Expansion Expand(Extended magnitude) {
    const int exponent = magnitude.LastPlace();
    const std::uint64_t significand = magnitude.Significand();
    Expansion e;
    if (exponent >= 0) {
        BigNatural whole(significand);
        whole.ShiftLeft(exponent);
        while (!whole.IsZero()) {
            std::uint32_t chunk = whole.Divide(1000000000);
            for (int i = 0; i < 9; ++i, chunk /= 10)
                e.digits[e.size++] = static_cast<char>('0' + chunk % 10);
        }
        while (e.digits[e.size - 1] == '0') --e.size; // the zeros of the last chunk
        std::reverse(e.digits.begin(), e.digits.begin() + e.size);
        e.exponent = e.size - 1;
        e.more = false;
        return e;
    }
    const int point = -exponent;
    // The magnitude is at least 2^-t and below 2^(1-t); log10(2) < 0.30103.
    const int t = point - std::bit_width(significand) + 1;
    const int k = 21 + (t >= 0 ? t * 30103 / 100000 : -((-t * 30103 + 99999) / 100000));
    const int shift = point - k;
    UInt128 scaled;
    if (k <= 27) {
        std::uint64_t power = 1;
        for (int i = 0; i < k; ++i) power *= 5;
        const UInt128 product = UInt128{significand} * power;
        scaled = shift >= 0 ? product >> shift : product << -shift;
        e.more = shift > 0 && (product & ((UInt128{1} << shift) - 1)) != 0;
    } else {
        BigNatural product(significand);
        product.MultiplyByPower(5, k);
        scaled = product.ShiftedRight(shift);
        e.more = !product.LowBitsZero(shift);
    }
    AppendReversedDigits(scaled, e);
    std::reverse(e.digits.begin(), e.digits.begin() + e.size);
    e.exponent = e.size - 1 - k;
    return e;
}

enum class Cut { kRoundToEven, kTruncate };

// The leading count (at most 18) significant digits of a finite magnitude, from its exact
// decimal expansion: rounded to nearest with ties to even, or cut off.
Significant LeadingDigits(Extended magnitude, int count, Cut cut) {
    if (magnitude.Significand() == 0) return {};
    const Expansion e = Expand(magnitude);
    Significant s;
    s.exponent = e.exponent;
    s.size = std::min(count, e.size);
    std::copy_n(e.digits.begin(), s.size, s.digits.begin());
    if (cut == Cut::kRoundToEven && e.size > count) {
        const char first_dropped = e.digits[count];
        const bool beyond_half =
            e.more || std::any_of(e.digits.begin() + count + 1, e.digits.begin() + e.size,
                                  [](char digit) { return digit != '0'; });
        const bool odd = (s.digits[count - 1] - '0') % 2 != 0;
        if (first_dropped > '5' || (first_dropped == '5' && (beyond_half || odd))) {
            int i = count;
            while (i > 0 && s.digits[i - 1] == '9') s.digits[--i] = '0';
            if (i > 0) {
                ++s.digits[i - 1];
            } else {
                // All nines became zeros: 1 followed by them, one place up.
                s.digits[0] = '1';
                ++s.exponent;
            }
        }
    }
    std::fill(s.digits.begin() + s.size, s.digits.begin() + count, '0');
    s.size = count;
    return s;
}

// Rounds the digit string half up at the given decimal place and lays out sign, integer part,
// point and decimals, with blanks in front up to the width.
FieldText Layout(bool negative, Significant s, int width, int decimals, Engine engine) {
    decimals = std::clamp(decimals, 0, engine.maxDecimals);
    // Significant digits down to the last decimal place.
    const int kept = std::min(decimals + s.exponent + 1, engine.shownDigits);
    if (kept < 0) {
        s.size = 0;
    } else if (kept < s.size) {
        const bool up = s.digits[kept] >= '5';
        s.size = kept;
        if (up) {
            int i = kept - 1;
            while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
            if (i >= 0) {
                ++s.digits[i];
            } else {
                s.digits[0] = '1';
                s.size = 1;
                ++s.exponent;
            }
        }
    }
    // The digit at a place counted from d1 (index 0); 0 beyond the string.
    auto digit = [&s](int index) { return index < s.size ? s.digits[index] : '0'; };

    FieldText text;
    if (negative) text.Append('-');
    if (s.exponent < 0) {
        text.Append('0');
    } else {
        for (int i = 0; i <= s.exponent; ++i) text.Append(digit(i));
    }
    if (decimals > 0) {
        text.Append('.');
        // Places after the point, counted as indices into the digit string.
        for (int place = 1; place <= decimals; ++place) {
            const int index = s.exponent + place;
            text.Append(index < 0 ? '0' : digit(index));
        }
    }
    text.Align(width);
    return text;
}

} // namespace

FieldText FixedText(Extended value, int width, int decimals) {
    // No program writes an infinity or a NaN (the operation making one fails first); they
    // get a word rather than digits.
    if (IsNaN(value) || IsInfinite(value)) {
        FieldText word(IsNaN(value) ? "nan" : SignBit(value) ? "-inf" : "inf");
        word.Align(width);
        return word;
    }
    const Significant s = LeadingDigits(value, kExtended.shownDigits, Cut::kRoundToEven);
    return Layout(SignBit(value), s, width, decimals, kExtended);
}

FieldText FixedText(Real48 value, int width, int decimals) {
    constexpr int kCutDigits = 12;
    const Extended x = value.ToExtended();
    // The type has no negative zero.
    return Layout(SignBit(x), LeadingDigits(x, kCutDigits, Cut::kTruncate), width, decimals,
                  kSixByte);
}

#include "number_form.h"
#include "number_text.h"

namespace {
constexpr int kExponentLimit = 63;
// A scale below this is first applied as a division by 10^36, which leaves the rest in range.
constexpr int kFirstScale = -36;
constexpr int kScaleLimit = 38;
// From halfway above the largest value, (2 - 2^-39) x 2^126, rounding leaves the type.
constexpr Extended kTooLarge = Extended::FromBits(0x407D, 0xFFFFFFFFFF800000);

// The nearest 6-byte real to 10^power, for powers within the scale limit. The extended real
// nearest to each of them rounds again to the nearest 6-byte real.
Real48 PowerOfTen(int power) {
    return Real48::FromExtended(DecimalValue("1", power));
}

// Whether a*b + c would round past the largest value; checked before the operations run, so
// that a number too large for the type is a parse error and not a run-time failure.
bool Overflows(Real48 a, Real48 b, Real48 c = Real48()) {
    return Abs(a.ToExtended() * b.ToExtended() + c.ToExtended()) >= kTooLarge;
}
} // namespace

// As the type reads numbers: the digits accumulate in the type, each step rounded, and the value
// is then multiplied by the type's own power of ten (after a division by 10^36 for scales below
// -36). Negative powers are therefore the type's rounded reciprocals, so 60.6 reads as 606 times
// the type's 0.1, a hair above 60.6.
template <> Parsed<Real48> ParseReal<Real48>(std::string_view text) {
    const RealForm form = ReadRealForm(text, kExponentLimit);
    if (form.error != 0) return {Real48(), form.error};
    int scale = form.scale;
    const bool divide_first = scale < kFirstScale;
    if (divide_first) scale -= kFirstScale;
    if (scale < -kScaleLimit || scale > kScaleLimit) return {Real48(), OutOfRange(text)};

    const Real48 ten(10);
    Real48 value;
    for (const char digit : form.Digits()) {
        const Real48 next(digit - '0');
        if (Overflows(value, ten, next)) return {Real48(), OutOfRange(text)};
        value = value * ten + next;
    }
    if (divide_first) value = value / PowerOfTen(-kFirstScale);
    const Real48 power = PowerOfTen(scale);
    if (Overflows(value, power)) return {Real48(), OutOfRange(text)};
    value = value * power;
    return {form.negative ? -value : value, 0};
}

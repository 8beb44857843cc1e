#include "number_form.h"
#include "number_text.h"

namespace {
constexpr int kExponentLimit = 63;
// A negative scale below this is applied as 10^-36 first and then the rest.
constexpr int kFirstScale = -36;
constexpr int kScaleLimit = 38;
// From halfway above the largest value, (2 - 2^-39) x 2^126, rounding reaches 2^127.
constexpr long double kTooLarge = 0x1.ffffffffffp126L;
} // namespace

// The value is the extended real nearest the decimal value, rounded to the nearest 6-byte real;
// below the smallest 6-byte real it becomes zero.
template <> Parsed<Real48> ParseReal<Real48>(std::string_view text) {
    const RealForm form = ReadRealForm(text, kExponentLimit);
    if (form.error != 0) return {Real48(), form.error};
    const int rest = form.scale < kFirstScale ? form.scale - kFirstScale : form.scale;
    if (rest < -kScaleLimit || rest > kScaleLimit) return {Real48(), OutOfRange(text)};
    // The digits are read as an integer of the type before they are scaled.
    if (DecimalValue(form.digits, 0) >= kTooLarge) return {Real48(), OutOfRange(text)};
    const long double magnitude = DecimalValue(form.digits, form.scale);
    if (magnitude >= kTooLarge) return {Real48(), OutOfRange(text)};
    return {Real48::FromExtended(form.negative ? -magnitude : magnitude), 0};
}

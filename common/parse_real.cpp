#include "number_form.h"
#include "number_text.h"

namespace {
constexpr int kExponentLimit = 4998;
} // namespace

// The value is the nearest extended real to the decimal value written.
template <> Parsed<Extended> ParseReal<Extended>(std::string_view text) {
    const RealForm form = ReadRealForm(text, kExponentLimit);
    if (form.error != 0) return {Extended(), form.error};
    const Extended magnitude = DecimalValue(form.Digits(), form.scale);
    // A value too small has become small or zero, which stands; one too large is refused.
    if (IsInfinite(magnitude)) return {Extended(), OutOfRange(text)};
    return {form.negative ? -magnitude : magnitude, 0};
}

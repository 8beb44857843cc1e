#include "number_form.h"
#include "number_text.h"

#include <cmath>

namespace {
constexpr int kExponentLimit = 4998;
} // namespace

// The value is the nearest extended real to the decimal value written.
template <> Parsed<long double> ParseReal<long double>(std::string_view text) {
    const RealForm form = ReadRealForm(text, kExponentLimit);
    if (form.error != 0) return {0, form.error};
    const long double magnitude = DecimalValue(form.digits, form.scale);
    // A value too small has become small or zero, which stands; one too large is refused.
    if (std::isinf(magnitude)) return {0, OutOfRange(text)};
    return {form.negative ? -magnitude : magnitude, 0};
}

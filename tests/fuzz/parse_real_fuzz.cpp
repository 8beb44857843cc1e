// ParseReal on any text, built once for each engine (REAL48_ENGINE selects the 6-byte one):
// a text outside the number form or beyond the engine's limits is invalid; a text inside them
// reads within the rounding of its steps of the exactly rounded value of its digits; blanks in
// front only move the error position.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "check.h"
#include "number_text.h"
#include "x87_differential.h"

namespace {
#ifdef REAL48_ENGINE
using Real = Real48;
constexpr std::int64_t kLargestExponent = 63;
constexpr long double kLargest = 0x1.fffffffffep126L;
constexpr long double kSmallestChecked = 1e-37L; // a little above the smallest 6-byte real
constexpr long double kRounding = 0x1p-39L;      // relative error of one rounded step, doubled
long double Widen(Real48 x) {
    return x87::ToHardware(x.ToExtended());
}
#else
using Real = Extended;
constexpr std::int64_t kLargestExponent = 4998;
constexpr long double kLargest = LDBL_MAX;
constexpr long double kSmallestChecked = LDBL_MIN;
constexpr long double kRounding = 0x1p-63L;
long double Widen(Extended x) {
    return x87::ToHardware(x);
}
#endif

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A text in the number form, taken apart. The exponent is empty when its integer text is
// outside 32 bits.
struct Form {
    bool negative = false;
    std::string digits; // before and after the point, leading zeros included
    std::int64_t fraction_digits = 0;
    std::optional<std::int64_t> exponent = 0;
};

// The exponent after "E": an optional sign, then decimal digits or "$" and hexadecimal digits.
std::optional<std::optional<std::int64_t>> ReadExponent(const std::string& text, std::size_t at) {
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const bool hex = at < text.size() && text[at] == '$';
    if (hex) ++at;
    if (at == text.size()) return std::nullopt;
    std::int64_t value = 0;
    bool fits = true;
    for (; at < text.size(); ++at) {
        const int digit = hex ? HexValue(text[at]) : IsDigit(text[at]) ? text[at] - '0' : -1;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > (hex ? 0xFFFFFFFFll : 2147483647ll)) {
            fits = false;
            value = 0;
        }
    }
    if (!fits) return std::optional<std::int64_t>{};
    if (hex) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return std::optional<std::int64_t>{negative ? -value : value};
}

std::optional<Form> ReadForm(const std::string& text) {
    Form form;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return std::nullopt;
    if (text[at] == '+' || text[at] == '-') form.negative = text[at++] == '-';
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) form.digits += text[at++];
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at])) {
            form.digits += text[at++];
            ++form.fraction_digits;
        }
    }
    if (at == start) return std::nullopt;
    if (at < text.size()) {
        if (text[at] != 'E' && text[at] != 'e') return std::nullopt;
        const auto exponent = ReadExponent(text, at + 1);
        if (!exponent) return std::nullopt;
        form.exponent = *exponent;
    }
    return form;
}

// Nearest extended value of digits * 10^scale, by the C library's correctly rounded reading.
long double Exact(const std::string& digits, std::int64_t scale) {
    const std::string text = (digits.empty() ? "0" : digits) + "e" + std::to_string(scale);
    return std::strtold(text.c_str(), nullptr);
}

void CheckValue(const std::string& text, Parsed<Real> got) {
    const std::optional<Form> form = ReadForm(text);
    const long double value = Widen(got.value);
    if (!form || !form->exponent || std::llabs(*form->exponent) > kLargestExponent) {
        FUZZ_CHECK(got.error != 0, "\"%s\" read as %Lg, want invalid", text.c_str(), value);
        return;
    }
    const std::int64_t scale = *form->exponent - form->fraction_digits;
    // Each digit and each power of ten is one rounded step.
    const long double tolerance =
        static_cast<long double>(form->digits.size() + std::llabs(scale) + 8) * kRounding;
    const auto beyond = [&](long double x) { return x / (1 + tolerance) > kLargest; };
    const auto near = [&](long double x) { return x >= kLargest * (1 - tolerance); };
#ifdef REAL48_ENGINE
    // The digits are first read into the type, and the scale left after a first division by
    // 10^36 (for scales below -36) must be within 38 either way.
    const long double digits = Exact(form->digits, 0);
    if (scale > 38 || scale < -74 || beyond(digits)) {
        FUZZ_CHECK(got.error != 0, "\"%s\" read as %Lg, want invalid", text.c_str(), value);
        return;
    }
    if (near(digits)) return;
#endif
    const long double exact = Exact(form->digits, scale);
    if (beyond(exact)) {
        FUZZ_CHECK(got.error != 0, "\"%s\" read as %Lg, want invalid", text.c_str(), value);
        return;
    }
    if (near(exact)) return;
    FUZZ_CHECK(got.error == 0, "\"%s\" invalid at %d", text.c_str(), got.error);
    if (exact < kSmallestChecked) return; // rounded at the bottom of the range, or zero
    const long double signed_exact = form->negative ? -exact : exact;
    FUZZ_CHECK(std::fabs(value - signed_exact) <= tolerance * exact,
               "\"%s\" read as %.21Lg, want %.21Lg", text.c_str(), value, signed_exact);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const Parsed<Real> got = ParseReal<Real>(text);
    // A text holds at most kTextLimit bytes: a longer one is refused at the first beyond.
    if (text.size() > kTextLimit) {
        FUZZ_CHECK(Widen(got.value) == 0 && got.error == static_cast<int>(kTextLimit) + 1,
                   "a text of %zu bytes gave %Lg at %d", text.size(), Widen(got.value), got.error);
        return 0;
    }
    FUZZ_CHECK(got.error == 0 || (Widen(got.value) == 0 && got.error >= 1 &&
                                  got.error <= static_cast<int>(text.size()) + 1),
               "\"%s\" gave %Lg at %d", text.c_str(), Widen(got.value), got.error);
    if (text.size() < kTextLimit) {
        const Parsed<Real> shifted = ParseReal<Real>(" " + text);
        FUZZ_CHECK(Widen(shifted.value) == Widen(got.value) &&
                       shifted.error == (got.error == 0 ? 0 : got.error + 1),
                   "blank before \"%s\" gave %Lg at %d, without it %Lg at %d", text.c_str(),
                   Widen(shifted.value), shifted.error, Widen(got.value), got.error);
    }
    CheckValue(text, got);
    return 0;
}

// FixedText and WriteFixed, built once for each engine (REAL48_ENGINE selects the 6-byte one):
// the text has the layout asked for, its sign is the value's, read back it lies within half a
// unit of the last decimal of the value (give or take the engine's digit string), an exact
// halfway value is rounded away from zero, and WriteFixed writes exactly FixedText's bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

#include "captured_output.h"
#include "check.h"
#include "number_text.h"
#include "output.h"
#include "x87_differential.h"

namespace {
#ifdef REAL48_ENGINE
using Real = Real48;
constexpr int kMostDecimals = 11;
// 12 digits cut off, and at most 11 of them shown: a relative error below 1e-10.
constexpr long double kDigitError = 1e-10L;
// Halfway values j / 2^k whose digits all fit into the 11 shown.
constexpr int kHalfwayPowers = 8, kHalfwayBits = 10;
long double Widen(Real48 x) {
    return x87::ToHardware(x.ToExtended());
}
Real48 AnyValue(FuzzedDataProvider& data) {
    return Real48::FromBits(data.ConsumeIntegral<std::uint64_t>() & 0xFFFFFFFFFFFF);
}
Real48 Make(long double exact) {
    return Real48::FromExtended(x87::FromHardware(exact));
}
bool ShowsMinus(Real48 x) {
    return x < Real48();
}
#else
using Real = Extended;
constexpr int kMostDecimals = 18;
constexpr long double kDigitError = 1e-17L; // 18 digits rounded
constexpr int kHalfwayPowers = 13, kHalfwayBits = 20;
long double Widen(Extended x) {
    return x87::ToHardware(x);
}
// Below 10^36, where the extended engine keeps to fixed notation.
Extended AnyValue(FuzzedDataProvider& data) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(data.ConsumeIntegral<std::uint64_t>()),
                   data.ConsumeIntegralInRange(-16500, 55));
    return x87::FromHardware(data.ConsumeBool() ? -magnitude : magnitude);
}
Extended Make(long double exact) {
    return x87::FromHardware(exact);
}
bool ShowsMinus(Extended x) {
    return SignBit(x);
}
#endif

std::string Written(Real value, int width, int decimals) {
    WriteFixed(value, width, decimals);
    return TakeOutput();
}

// Blanks up to the width, then an optional minus, digits without a needless leading zero, and a
// point with exactly the decimals shown.
void CheckLayout(const std::string& text, int width, int decimals, bool minus) {
    const std::size_t body = text.find_first_not_of(' ');
    FUZZ_CHECK(body != std::string::npos && (body == 0 || text.size() == std::size_t(width)),
               "\"%s\" in width %d", text.c_str(), width);
    std::size_t at = body;
    FUZZ_CHECK((text[at] == '-') == minus, "\"%s\": minus sign %s", text.c_str(),
               minus ? "missing" : "not wanted");
    if (minus) ++at;
    const std::size_t point = decimals > 0 ? text.size() - decimals - 1 : text.size();
    const auto digits = [&](std::size_t from, std::size_t to) {
        return text.find_first_not_of("0123456789", from) >= to;
    };
    FUZZ_CHECK(point > at && point <= text.size() && digits(at, point) &&
                   (text[at] != '0' || point == at + 1),
               "\"%s\": integer part", text.c_str());
    if (decimals > 0)
        FUZZ_CHECK(text[point] == '.' && digits(point + 1, text.size()), "\"%s\": %d decimals",
                   text.c_str(), decimals);
}

void CheckValue(FuzzedDataProvider& data) {
    const Real value = AnyValue(data);
    const int width = data.ConsumeIntegralInRange(0, 30);
    const int decimals = data.ConsumeIntegralInRange(0, kMostDecimals + 3);
    const int shown = std::min(decimals, kMostDecimals);
    const std::string text(FixedText(value, width, decimals));
    const long double exact = Widen(value);
    CheckLayout(text, width, shown, ShowsMinus(value));
    const long double read = std::strtold(text.c_str(), nullptr);
    const long double allowed =
        (0.5L * std::pow(10.0L, -shown) + kDigitError * std::fabs(exact)) * (1 + 1e-15L);
    FUZZ_CHECK(std::fabs(read - exact) <= allowed, "%.21Lg with %d decimals gave \"%s\"", exact,
               decimals, text.c_str());
    FUZZ_CHECK(Written(value, width, decimals) == text, "WriteFixed(%.21Lg, %d, %d) differs", exact,
               width, decimals);
}

// j / 2^k for odd j has exactly k decimals, the last a 5: with k - 1 decimals it lies halfway
// and must be rounded away from zero.
void CheckHalfway(FuzzedDataProvider& data) {
    const std::int64_t odd =
        2 * data.ConsumeIntegralInRange<std::int64_t>(0, (1 << kHalfwayBits) - 1) + 1;
    const int power = data.ConsumeIntegralInRange(1, kHalfwayPowers);
    const bool negative = data.ConsumeBool();
    std::int64_t scaled = odd; // odd * 5^power, the value times 10^power
    for (int i = 0; i < power; ++i) scaled *= 5;
    const std::int64_t rounded = (scaled + 5) / 10; // times 10^(power - 1), half up
    std::string digits = std::to_string(rounded);
    const int decimals = power - 1;
    if (digits.size() <= std::size_t(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, ".");
    const std::string want = (negative ? "-" : "") + digits;
    const long double exact = std::ldexp(static_cast<long double>(negative ? -odd : odd), -power);
    const std::string text(FixedText(Make(exact), 0, decimals));
    FUZZ_CHECK(text == want, "%.21Lg with %d decimals gave \"%s\", want \"%s\"", exact, decimals,
               text.c_str(), want.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CaptureOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    CheckValue(data);
    CheckHalfway(data);
    return 0;
}

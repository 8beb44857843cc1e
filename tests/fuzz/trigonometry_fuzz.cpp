// Sin, Cos and ArcTan of any 80 bits: for a finite argument each result is the correctly rounded
// one that MPFR gives; infinities, not-a-numbers and malformed encodings give not-a-number (an
// infinity's arc tangent is pi/2 with the infinity's sign).
#include <cstdint>
#include <cstring>

#include "../mpfr_reference.h"
#include "check.h"
#include "trigonometry.h"

namespace {
using mpfr_reference::Function;

bool IsNotANumber(Extended x) {
    return (x.SignExponent() & 0x7FFF) == 0x7FFF && x.Significand() << 1 != 0;
}

// What the x87 takes as a number: a zero, a denormal (leading bit clear, exponent 0) or a
// finite value with its leading bit set (a pseudo-denormal has both).
bool IsFinite(Extended x) {
    const int biased = x.SignExponent() & 0x7FFF;
    return biased == 0 || (biased != 0x7FFF && x.Significand() >> 63 != 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, data, 8);
    std::memcpy(&sign_exponent, data + 8, 2);
    const Extended x = Extended::FromBits(sign_exponent, significand);
    const Extended results[] = {Sin(x), Cos(x), ArcTan(x)};
    const Function functions[] = {Function::kSin, Function::kCos, Function::kArcTan};
    for (int i = 0; i < 3; ++i) {
        const Extended got = results[i];
        const char* name = mpfr_reference::Name(functions[i]);
        if (IsFinite(x)) {
            const Extended want = mpfr_reference::Evaluate(functions[i], x);
            FUZZ_CHECK(SameBits(got, want), "%s(%s) = %s, correctly rounded %s", name,
                       Show(x).c_str(), Show(got).c_str(), Show(want).c_str());
        } else if (functions[i] == Function::kArcTan && (sign_exponent & 0x7FFF) == 0x7FFF &&
                   significand == std::uint64_t{1} << 63) {
            const Extended half_pi = Extended::FromBits(
                static_cast<std::uint16_t>((sign_exponent & 0x8000) | 0x3FFF), 0xC90FDAA22168C235);
            FUZZ_CHECK(SameBits(got, half_pi), "%s(%s) = %s", name, Show(x).c_str(),
                       Show(got).c_str());
        } else {
            FUZZ_CHECK(IsNotANumber(got), "%s(%s) = %s, want not-a-number", name, Show(x).c_str(),
                       Show(got).c_str());
        }
    }
    return 0;
}

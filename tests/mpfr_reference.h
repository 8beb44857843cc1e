// The exact reference for the extended real's functions: MPFR at the format's 64-bit precision
// and exponent range, rounding to nearest, which gives the correctly rounded result directly.
#pragma once

#include <cstdint>

#include <gmp.h>
#include <mpfr.h>

#include "extended.h"
#include "extended_bits.h"

namespace mpfr_reference {

enum class Function { kSin, kCos, kArcTan };

inline const char* Name(Function function) {
    switch (function) {
    case Function::kSin:
        return "sin";
    case Function::kCos:
        return "cos";
    case Function::kArcTan:
        return "atan";
    }
    return "?";
}

// A finite extended value, exactly (64 bits of precision hold every significand).
inline void Set(mpfr_t out, Extended x) {
    const int biased = x.SignExponent() & 0x7FFF;
    mpfr_set_uj_2exp(out, x.Significand(), (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
    if (x.SignExponent() & 0x8000) mpfr_neg(out, out, MPFR_RNDN);
}

// A number already rounded to the format (denormals included), as its bits.
inline Extended Get(const mpfr_t y) {
    const std::uint16_t sign = mpfr_signbit(y) ? 0x8000 : 0;
    if (mpfr_zero_p(y)) return Extended::FromBits(sign, 0);
    const long top = mpfr_get_exp(y) - 1; // the weight of the leading bit
    mpfr_t scaled;
    mpfr_init2(scaled, 64);
    mpfr_abs(scaled, y, MPFR_RNDN);
    int biased = 0;
    if (top >= 1 - 16383) {
        biased = static_cast<int>(top) + 16383;
        mpfr_mul_2si(scaled, scaled, 63 - top, MPFR_RNDN);
    } else {
        mpfr_mul_2si(scaled, scaled, 16383 + 62, MPFR_RNDN);
    }
    const std::uint64_t significand = mpfr_get_uj(scaled, MPFR_RNDN);
    mpfr_clear(scaled);
    return Extended::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
}

// The correctly rounded function of a finite x.
inline Extended Evaluate(Function function, Extended x) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-16444); // the smallest denormal is 2^-16445 = 0.1b * 2^-16444
    mpfr_set_emax(16384);
    mpfr_t argument, result;
    mpfr_init2(argument, 64);
    mpfr_init2(result, 64);
    Set(argument, x);
    int inexact = 0;
    switch (function) {
    case Function::kSin:
        inexact = mpfr_sin(result, argument, MPFR_RNDN);
        break;
    case Function::kCos:
        inexact = mpfr_cos(result, argument, MPFR_RNDN);
        break;
    case Function::kArcTan:
        inexact = mpfr_atan(result, argument, MPFR_RNDN);
        break;
    }
    mpfr_subnormalize(result, inexact, MPFR_RNDN);
    const Extended rounded = Get(result);
    mpfr_clear(argument);
    mpfr_clear(result);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return rounded;
}

} // namespace mpfr_reference

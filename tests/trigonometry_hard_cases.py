#!/usr/bin/env python3
"""Writes tests/trigonometry_hard_cases.h: arguments on which a correctly rounded sine, cosine or
arc tangent of the extended real is hardest to get right, with the results worked out here in
exact arithmetic (mpmath, hundreds of bits beyond the 64 kept). Run once; the output is committed.

    python3 tests/trigonometry_hard_cases.py > tests/trigonometry_hard_cases.h

- arguments nearest a multiple of pi/2, where reducing the argument cancels the most bits: the
  best ones the continued fraction of 2^e * 2/pi offers, for arcdist's angles and for the whole
  exponent range;
- small arguments whose result lies within 2^-40 to 2^-64 of a unit of the last place from a
  rounding midpoint: sin x = x - x^3/6 + ..., arctan x = x - x^3/3 + ... and cos x = 1 - x^2/2 + ...
  change by a tiny fraction of a unit per step of x there, so the step nearest the midpoint can
  be solved for;
- the edges: the largest argument, denormals, the smallest normal, exactly 1, infinity, and the
  arguments where the evaluation changes its way.
"""
import mpmath
from mpmath import mpf

BIAS = 16383
mpmath.mp.prec = 700  # every 64-bit significand exact, and far beyond the bits kept


def extended(value):
    """The nearest extended value as (sign_exponent, significand), and how far the exact value
    lies from the rounding midpoint, in units of the last place."""
    negative = value < 0
    magnitude = abs(value)
    _, e = mpmath.frexp(magnitude)
    top = e - 1
    if top >= 1 - BIAS:
        scale, biased = 63 - top, top + BIAS
    else:
        scale, biased = BIAS + 62, 0
    scaled = mpmath.ldexp(magnitude, scale)
    significand = int(mpmath.floor(scaled))
    fraction = scaled - significand
    assert fraction != mpf(1) / 2
    if fraction > mpf(1) / 2:
        significand += 1
    if significand == 1 << 64:
        significand, biased = 1 << 63, biased + 1
    if biased == 0 and significand >> 63:
        biased = 1
    return (negative << 15) | biased, significand, abs(fraction - mpf(1) / 2)


def value_of(sign_exponent, significand):
    biased = sign_exponent & 0x7FFF
    v = mpmath.inf if biased == 0x7FFF else mpmath.ldexp(mpf(significand), max(biased, 1) - BIAS - 63)
    return -v if sign_exponent >> 15 else v


FUNCTIONS = {"sin": mpmath.sin, "cos": mpmath.cos, "atan": mpmath.atan}


def case(function, sign_exponent, significand, why):
    with mpmath.workprec(700 + max(0, (sign_exponent & 0x7FFF) - BIAS)):
        x = value_of(sign_exponent, significand)
        result = FUNCTIONS[function](x)
        result_se, result_significand, closeness = extended(result)
    hard = closeness < mpf(2) ** -40
    return (function, sign_exponent, significand, result_se, result_significand, hard, why)


def near_multiples_of_half_pi(top):
    """The significand m in [2^63, 2^64) that brings m * 2^(top - 63) nearest a multiple of
    pi/2, from the convergents and intermediate fractions of frac(2^(top - 63) * 2/pi)."""
    with mpmath.workprec(max(0, top) + 700):
        alpha = mpmath.ldexp(2 / mpmath.pi, top - 63)
        beta = alpha - mpmath.floor(alpha)
        best = None
        # continued fraction of beta: q_{n+1} = a q_n + q_{n-1}
        q_prev, q = 0, 1
        rest = beta
        candidates = set()
        for _ in range(200):
            if rest == 0:
                break
            rest = 1 / rest
            a = int(mpmath.floor(rest))
            rest -= a
            for step in range(1, min(a, 64) + 1):
                candidates.add(step * q + q_prev)
            q_prev, q = q, a * q + q_prev
            if q >= 1 << 64:
                break
        for c in candidates:
            if c == 0 or c >= 1 << 64:
                continue
            m = c * -(-(1 << 63) // c)  # the first multiple in the binade
            if m >= 1 << 64:
                continue
            product = m * beta
            distance = abs(product - mpmath.nint(product))
            if best is None or distance < best[0]:
                best = (distance, m)
        # the bits lost: the reduced argument is distance * pi/2 against |x| ~ 2^top
        return best[1], float(-mpmath.log(best[0], 2))


def tiny_near_midpoint(function, top, midpoint):
    """The significand in the binade [2^top, 2^(top+1)) whose result lies nearest `midpoint`
    units of the last place below (sin, arctan) the argument, or below 1 (cos)."""
    with mpmath.workprec(700):
        unit = mpmath.ldexp(1, top - 63)
        f = FUNCTIONS[function]
        if function == "cos":
            # results just below 1, whose units are 2^-64
            drop = lambda m: (1 - f(m * unit)) / mpmath.ldexp(1, -64) - midpoint
        else:
            drop = lambda m: (m * unit - f(m * unit)) / unit - midpoint
        low, high = mpf(1 << 63), mpf((1 << 64) - 1)
        assert drop(low) < 0 < drop(high)
        for _ in range(200):
            middle = (low + high) / 2
            if drop(middle) < 0:
                low = middle
            else:
                high = middle
        return int(mpmath.nint(low))


def main():
    cases = []
    # Nearest multiples of pi/2: within arcdist's angles (|x| < 1024) and over all exponents.
    near = []
    for top in range(0, 10):
        m, lost = near_multiples_of_half_pi(top)
        near.append((lost, top, m, "arcdist's range"))
    near_small = sorted(near, reverse=True)[:3]
    near = []
    for top in list(range(10, 200, 3)) + list(range(200, BIAS, 211)) + [BIAS]:
        m, lost = near_multiples_of_half_pi(top)
        near.append((lost, top, m, "whole range"))
    near_large = sorted(near, reverse=True)[:3]
    for lost, top, m, where in near_small + near_large:
        for function in ("sin", "cos"):
            cases.append(case(function, top + BIAS, m,
                              f"2^-{lost:.0f} of pi/2 from a multiple ({where})"))
    # Results next to a rounding midpoint.
    for function, top, midpoint in (("sin", -31, 1.5), ("sin", -31, 0.5), ("sin", -24, 10000.5),
                                    ("sin", -20, 2000000.5), ("atan", -31, 2.5),
                                    ("atan", -26, 2000.5), ("cos", -32, 1.5), ("cos", -28, 300.5),
                                    ("cos", -22, 2 ** 20 + 0.5)):
        m = tiny_near_midpoint(function, top, mpf(midpoint))
        for negative in (0, 1):
            cases.append(case(function, (negative << 15) | (top + BIAS), m,
                              f"result next to a midpoint, {midpoint} units below"))
    # Edges.
    largest = (0x7FFE, (1 << 64) - 1)
    for function in ("sin", "cos", "atan"):
        cases.append(case(function, *largest, "largest finite argument"))
        cases.append(case(function, 0x8000, 1, "smallest denormal, negative"))
        cases.append(case(function, 0, (1 << 63) - 1, "largest denormal"))
        cases.append(case(function, 1, 1 << 63, "smallest normal"))
        cases.append(case(function, BIAS, 1 << 63, "one"))
    cases.append(case("atan", 0x7FFF, 1 << 63, "infinity"))
    cases.append(case("atan", 0xFFFF, 1 << 63, "minus infinity"))
    # Where the evaluation changes its way: the reduction of sine and cosine from 1/2 on, the
    # arc tangent's series alone below 1/32, its table between, 1/|x| from 64 on. Each power
    # of two and the value just below it.
    for function, powers in (("sin", (-1, 63, 64)), ("cos", (-1, 63, 64)),
                             ("atan", (-5, 0, 5, 6))):
        for power in powers:
            cases.append(case(function, BIAS + power, 1 << 63, f"2^{power}"))
            cases.append(case(function, BIAS + power - 1, (1 << 64) - 1, f"just below 2^{power}"))
    for numerator in (1, 3, 31):  # halfway between two table points j/16
        se, m, _ = extended(mpf(numerator) / 32)
        cases.append(case("atan", se, m, f"{numerator}/32"))
        below = (se - 1, (1 << 64) - 1) if m == 1 << 63 else (se, m - 1)
        cases.append(case("atan", *below, f"just below {numerator}/32"))

    print("// Generated by tests/trigonometry_hard_cases.py; do not edit.")
    print("#pragma once\n\n#include <cstdint>\n")
    print("struct HardCase {")
    print("    const char* function;")
    print("    std::uint16_t sign_exponent;")
    print("    std::uint64_t significand;")
    print("    std::uint16_t result_sign_exponent;")
    print("    std::uint64_t result_significand;")
    print("    bool next_to_midpoint; // within 2^-40 units of the last place of a midpoint")
    print("    const char* why;")
    print("};\n")
    print("inline constexpr HardCase kHardCases[] = {")
    for function, se, m, rse, rm, hard, why in cases:
        fields = (f'{{"{function}", 0x{se:04X}, 0x{m:016X}, 0x{rse:04X}, 0x{rm:016X}, '
                  f'{"true" if hard else "false"},')
        line = f'    {fields} "{why}"}},'
        # laid out as clang-format lays it out
        print(line if len(line) <= 100 else f'    {fields}\n     "{why}"}},')
    print("};")


main()

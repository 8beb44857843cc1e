// The extended real against the x87 unit it reproduces: every operation on the same operands,
// the results compared bit for bit. Only where long double is the x87 80-bit format.
#pragma once

#include <cfloat>
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define X87_LONG_DOUBLE 1

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extended.h"
#include "extended_bits.h"
#include "number_form.h"
#include "number_text.h"

namespace x87 {

inline long double ToHardware(Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.Significand();
    const std::uint16_t sign_exponent = x.SignExponent();
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline Extended FromHardware(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    return Extended::FromBits(sign_exponent, significand);
}

// fprem1, repeated until the reduction is complete (C2 clear); C0, C3 and C1 of the status word
// then hold the three low bits of the quotient's magnitude.
inline long double NearestRemainder(long double x, long double y, int* quotient_low_bits) {
    long double remainder;
    std::uint16_t status;
    __asm__("1: fprem1\n\tfnstsw %%ax\n\ttestw $0x400, %%ax\n\tjnz 1b"
            : "=t"(remainder), "=a"(status)
            : "0"(x), "u"(y));
    *quotient_low_bits = (status >> 8 & 1) << 2 | (status >> 14 & 1) << 1 | (status >> 9 & 1);
    return remainder;
}

inline bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every operation on a and b (and the conversions of a) in software and on the hardware; the
// first difference described, or the empty text.
inline std::string Disagreement(Extended a, Extended b) {
    const long double x = ToHardware(a), y = ToHardware(b);
    const std::string operands = Show(a) + " and " + Show(b);
    struct Result {
        const char* name;
        Extended software;
        long double hardware;
    };
    const Result results[] = {
        {"+", a + b, x + y}, {"-", a - b, x - y}, {"*", a * b, x * y},
        {"/", a / b, x / y}, {"unary -", -a, -x}, {"Sqrt", Sqrt(a), std::sqrt(x)},
    };
    for (const Result& r : results) {
        if (!SameBits(r.software, FromHardware(r.hardware)))
            return std::string(r.name) + " of " + operands + ": " + Show(r.software) +
                   ", hardware " + Show(FromHardware(r.hardware));
    }
    struct Comparison {
        const char* name;
        bool software;
        bool hardware;
    };
    const Comparison comparisons[] = {
        {"==", a == b, x == y}, {"!=", a != b, x != y}, {"<", a < b, x < y},
        {"<=", a <= b, x <= y}, {">", a > b, x > y},    {">=", a >= b, x >= y},
    };
    for (const Comparison& c : comparisons) {
        if (c.software != c.hardware) return std::string(c.name) + " of " + operands;
    }
    if (!SameBits(a.ToDouble(), static_cast<double>(x))) return "ToDouble of " + Show(a);
    // The remainder on every pair, the hardware's own instruction; the quotient's low bits only
    // where the remainder is a number.
    int hardware_quotient;
    const Extended hardware_remainder = FromHardware(NearestRemainder(x, y, &hardware_quotient));
    const Remainder software = RemainderNearest(a, b);
    if (!SameBits(software.remainder, hardware_remainder) ||
        (!std::isnan(ToHardware(hardware_remainder)) &&
         std::abs(software.quotient_low_bits) != hardware_quotient))
        return "remainder of " + operands + ": " + Show(software.remainder) + " quotient " +
               std::to_string(software.quotient_low_bits) + ", hardware " +
               Show(hardware_remainder) + " quotient " + std::to_string(hardware_quotient);
    return "";
}

// The conversions from a double's bits and from a 32-bit integer.
inline std::string ConversionDisagreement(std::uint64_t double_bits, std::int32_t integer) {
    double d;
    std::memcpy(&d, &double_bits, sizeof d);
    if (!SameBits(Extended::FromDouble(d), FromHardware(static_cast<long double>(d))))
        return "FromDouble of " + std::to_string(double_bits);
    if (!SameBits(Extended(integer), FromHardware(static_cast<long double>(integer))))
        return "conversion of " + std::to_string(integer);
    return "";
}

// The 18 significant digits that the fixed notation rounds from, against the C library's
// correctly rounded "%.17Le", shown in full through FixedText for magnitudes of 0.1 and more.
inline std::string DigitsDisagreement(Extended a) {
    const long double x = std::fabs(ToHardware(a));
    if (std::isnan(x) || std::isinf(x) || x < 0.1L) return "";
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.17Le", x);
    const std::string digits = reference[0] + std::string(reference + 2, 17);
    const int exponent = std::atoi(reference + 20);
    std::string expected;
    if (exponent >= 17) {
        expected = digits + std::string(exponent - 17, '0');
    } else {
        expected = (exponent < 0 ? "0" : digits.substr(0, exponent + 1)) + "." +
                   digits.substr(exponent + 1);
    }
    const std::string got(FixedText(Abs(a), 0, std::max(17 - exponent, 0)));
    if (got != expected) return "digits of " + Show(a) + ": " + got + ", library " + expected;
    return "";
}

// The nearest extended real to a decimal number, against the C library's strtold.
inline std::string DecimalDisagreement(const std::string& digits, int scale) {
    const std::string text = digits + "e" + std::to_string(scale);
    const Extended software = DecimalValue(digits, scale);
    const Extended hardware = FromHardware(std::strtold(text.c_str(), nullptr));
    if (!SameBits(software, hardware))
        return text + ": " + Show(software) + ", library " + Show(hardware);
    return "";
}

} // namespace x87

#endif

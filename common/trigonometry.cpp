// Stand-in until the correctly rounded functions arrive: the C library's, through the x87's
// long double, so x86 only.
#include "trigonometry.h"

#include <cmath>
#include <cstring>

namespace {
long double Hardware(Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.Significand();
    const std::uint16_t sign_exponent = x.SignExponent();
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

Extended Software(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    return Extended::FromBits(sign_exponent, significand);
}
} // namespace

Extended Sin(Extended x) {
    return Software(std::sin(Hardware(x)));
}
Extended Cos(Extended x) {
    return Software(std::cos(Hardware(x)));
}
Extended ArcTan(Extended x) {
    return Software(std::atan(Hardware(x)));
}

// Extended reals written in tests: from doubles, which they hold exactly, and shown by their
// bits and their nearest double when an expectation fails.
#pragma once

#include <cstdio>
#include <ostream>

#include "extended.h"

inline Extended Ext(double value) {
    return Extended::FromDouble(value);
}

inline void PrintTo(Extended x, std::ostream* out) {
    char bits[32];
    std::snprintf(bits, sizeof bits, "%04X:%016llX", x.SignExponent(),
                  static_cast<unsigned long long>(x.Significand()));
    *out << bits << " (" << x.ToDouble() << ")";
}

// An extended value's 80 bits, for exact comparisons and failure messages in the tests.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "extended.h"

inline std::string Show(Extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", x.SignExponent(),
                  static_cast<unsigned long long>(x.Significand()));
    return text;
}

inline bool SameBits(Extended a, Extended b) {
    return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

// How GoogleTest prints an extended value in a failure.
inline void PrintTo(const Extended& x, std::ostream* out) {
    *out << Show(x);
}

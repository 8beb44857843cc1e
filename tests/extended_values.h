// Extended reals written in tests, from doubles, which they hold exactly.
#pragma once

#include "extended.h"
#include "extended_bits.h"

inline Extended Ext(double value) {
    return Extended::FromDouble(value);
}

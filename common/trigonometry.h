// Sine, cosine and arc tangent of the extended real, correctly rounded: each result is the
// extended value nearest to the exact one (ties cannot occur), so it is the same on every
// processor. The arithmetic is the project's own, in 32-bit pieces; no floating-point hardware.
#pragma once

#include <optional>

#include "extended.h"

// Not-a-number for infinities and not-a-number arguments; Sin(+-0) is +-0, Cos(+-0) is 1.
Extended Sin(Extended x);
Extended Cos(Extended x);
// +-pi/2 (rounded) for infinities; not-a-number stays not-a-number.
Extended ArcTan(Extended x);

// One evaluation at a working precision of `bits` (96, 256 or 512): the correctly rounded
// result, or nothing when the error of that precision leaves two candidates. The functions above
// try them in turn; they are exposed to show which arguments need the finer ones.
std::optional<Extended> SinAtPrecision(Extended x, int bits);
std::optional<Extended> CosAtPrecision(Extended x, int bits);
std::optional<Extended> ArcTanAtPrecision(Extended x, int bits);

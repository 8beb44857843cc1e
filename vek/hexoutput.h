// Decimal degrees to a real whose digits spell the angle as DD.MMSS: whole degrees, then two
// decimals of minutes, two of seconds, and the fraction of a second after them.
#pragma once

#include "real48.h"

// Every field is truncated toward zero and keeps the angle's sign; no carry is ever made, so
// minutes and seconds stay within -59 to 59. The whole degrees keep the low 16 bits of the
// 32-bit truncation. Failure 207 when the angle's magnitude is 2^31 or more.
Real48 Hexoutput(Real48 angle);

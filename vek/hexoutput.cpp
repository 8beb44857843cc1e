/*
 * Splits an angle into truncated degrees, minutes and seconds and packs them as DD.MMSS.
 */
#include "hexoutput.h"

#include <cstdint>

Real48 Hexoutput(Real48 angle) {
    const std::int32_t truncated = angle.Trunc();
    const auto degrees = static_cast<std::int16_t>(truncated);
    const Real48 anglefraction = angle - Real48(truncated);
    const auto minutes = static_cast<std::int16_t>((anglefraction * Real48(60)).Trunc());
    // From the angle fraction itself, not from what the minutes left over.
    const Real48 secondswithfraction =
        anglefraction * Real48(3600) - Real48(static_cast<std::int16_t>(minutes * 60));
    const auto seconds = static_cast<std::int16_t>(secondswithfraction.Trunc());
    const Real48 secondfraction = secondswithfraction - Real48(seconds);
    // With 12.5, degrees are 12 and minutes 30, and the seconds are 1800 - 1800 = 0, which gives
    // 12.30.
    return ((Real48(degrees) + Real48(minutes) / Real48(100)) + Real48(seconds) / Real48(10000)) +
           secondfraction / Real48(10000);
}

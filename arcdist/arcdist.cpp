// arcdist: the great-circle distance and initial heading between two positions given as four
// DD.MMSS angles, on a sphere where one minute of arc is one nautical mile.
//
// Every value is stored as a double and every expression is computed in the extended real
// (long double), so a value is rounded to a double only where it is stored or handed to one of
// the angle routines.
#include <algorithm>
#include <cmath>
#include <source_location>
#include <string_view>

#include "arguments.h"
#include "hexinput.h"
#include "output.h"
#include "run.h"

namespace {
// Pi with a 64-bit significand, correctly rounded.
constexpr long double kPi = 3.14159265358979323851280895940618620443274267017841339111328125L;
constexpr long double kNauticalMilesPerKilometre = 0.53996L;
constexpr double kShortTrip = 5.0; // nautical miles

double latstart, longstart, latend, longend;
double arcangle, distnm, heading;
bool headingdoubt = false;

double DegToRad(double x) {
    return static_cast<double>(kPi * static_cast<long double>(x) / 180);
}

double RadToDeg(double x) {
    return static_cast<double>(static_cast<long double>(x) * 180 / kPi);
}

// The arc cosine, 0 to pi, from the arc tangent. Rounding can carry an argument whose exact
// value is 1 or -1 (a north-south journey, a trip to a pole) just beyond; it is taken as 1 or
// -1, so such a journey still gets its heading.
double ArcCos(double x) {
    const long double c = std::clamp(static_cast<long double>(x), -1.0L, 1.0L);
    if (c == 0) return static_cast<double>(kPi / 2);
    const long double t = atanl(sqrtl(1 - c * c) / c);
    return static_cast<double>(c > 0 ? t : kPi - fabsl(t));
}

// One line as one statement; a failed write is reported at the caller's line.
void WriteLine(std::string_view text,
               std::source_location where = std::source_location::current()) {
    WriteText(text);
    EndLine(where);
}

void WriteUsage() {
    WriteLine("");
    WriteLine("ARCDIST vers. 1.0  (c) 2026 geoconsole project, navigation tools");
    WriteLine("");
    WriteLine(" USEAGE: arcdist  latitude@start  longitude@start  lat.@end  long.@end");
    WriteLine("                                   angles in  DD.MMSS  ");
    WriteLine("");
    WriteLine("                                   use -ve values for");
    WriteLine("                                   west longitudes and");
    WriteLine("                                      south latitudes.");
}
} // namespace

int main(int argc, char** argv) {
    StartRun(argc, argv);
    if (ArgCount() < 4) {
        WriteUsage();
        EndRun(0);
    }

    latstart = static_cast<double>(Hexinput(ArgText(1)).ToExtended());
    longstart = static_cast<double>(Hexinput(ArgText(2)).ToExtended());
    latend = static_cast<double>(Hexinput(ArgText(3)).ToExtended());
    longend = static_cast<double>(Hexinput(ArgText(4)).ToExtended());
    latstart = DegToRad(latstart);
    longstart = DegToRad(longstart);
    latend = DegToRad(latend);
    longend = DegToRad(longend);
    WriteLine("");
    WriteLine("");
    // West positive from here on.
    longstart = -longstart;
    longend = -longend;

    // No step below can be invalid, divide by zero or overflow: the angles are finite (below
    // 1e35 degrees), ArcCos keeps its argument within -1 to 1 and tests it for zero, the
    // heading's divisor is tested for zero and is never so small that the quotient overflows.

    // The extended copies of the stored values that the expressions work on.
    const long double latstartx = latstart, latendx = latend;
    const long double longdiff = static_cast<long double>(longend) - longstart;

    // The spherical law of cosines.
    const double s = static_cast<double>(sinl(latstartx) * sinl(latendx) +
                                         cosl(latstartx) * cosl(latendx) * cosl(longdiff));
    arcangle = ArcCos(s);
    distnm = RadToDeg(static_cast<double>(static_cast<long double>(arcangle) * 60));
    WriteText("Distance =      ");
    WriteFixed(static_cast<long double>(distnm), 12, 4);
    WriteText(" Nm");
    EndLine();
    WriteText("                ");
    WriteFixed(static_cast<long double>(distnm) / kNauticalMilesPerKilometre, 11, 3);
    WriteText("  km");
    EndLine();
    WriteLine("");

    const double pole = DegToRad(90);
    const bool startpole = std::fabs(latstart) == pole;
    const long double arcanglex = arcangle;
    const long double d = sinl(arcanglex) * cosl(latstartx);
    if (d == 0 || startpole) {
        WriteLine(" no bearing computed if route starts at pole  or  distance of zero.");
    } else {
        const double q =
            static_cast<double>((sinl(latendx) - sinl(latstartx) * cosl(arcanglex)) / d);
        const double H = RadToDeg(ArcCos(q));
        heading = sinl(longdiff) < 0 ? H : static_cast<double>(360 - static_cast<long double>(H));
        if (heading == 360) heading = 0;
        WriteText("initial heading =  ");
        WriteFixed(static_cast<long double>(heading), 9, 4);
        WriteText("  (deg.)    (decimal frac.)");
        EndLine();
    }

    if (startpole || std::fabs(latend) == pole) {
        headingdoubt = true;
        WriteLine(" can't calculate trips to or from the Poles.");
    }
    const bool northsouth = longstart == longend;
    if (northsouth) headingdoubt = true;
    if (distnm < kShortTrip) WriteLine(" truncation and rounding errors occur for short trips.");
    if (headingdoubt) {
        WriteLine("");
        if (northsouth) WriteLine(" can't calculate for N-S journey. Initial heading is in error.");
    }

    WriteLine("");
    WriteLine("");
    WriteLine("                                          geoconsole project, Hobart, Australia");
    WriteLine("");
    EndRun(0);
}

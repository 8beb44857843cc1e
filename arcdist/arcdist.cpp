// arcdist: the great-circle distance and initial heading between two positions given as four
// DD.MMSS angles, on a sphere where one minute of arc is one nautical mile.
//
// Every value is stored as a double and every expression is computed in the extended real, so
// a value is rounded to a double only where it is stored or handed to one of the angle routines.
//
// A failure report names the line of the statement that failed: statements keep their lines.
#include <algorithm>
#include <string_view>

#include "arguments.h"
#include "extended.h"
#include "hexinput.h"
#include "output.h"
#include "run.h"
#include "trigonometry.h"

namespace {
// 0.53996 rounded to the nearest extended real.
constexpr Extended kNauticalMilesPerKilometre = Extended::FromBits(0x3FFE, 0x8A3AD18D25EDD053);
constexpr int kShortTrip = 5; // nautical miles

double latstart, longstart, latend, longend;
double arcangle, distnm, heading;
bool headingdoubt = false;

// A stored value as the expressions take it.
Extended Widen(double x) {
    return Extended::FromDouble(x);
}

double DegToRad(double x) {
    return (kPi * Widen(x) / 180).ToDouble();
}

double RadToDeg(double x) {
    return (Widen(x) * 180 / kPi).ToDouble();
}

// The arc cosine, 0 to pi, from the arc tangent. Rounding can carry an argument whose exact
// value is 1 or -1 (a north-south journey, a trip to a pole) just beyond; it is taken as 1 or
// -1, so such a journey still gets its heading.
double ArcCos(double x) {
    const Extended c = std::clamp(Widen(x), Extended(-1), Extended(1));
    if (c == 0) return (kPi / 2).ToDouble();
    const Extended t = ArcTan(Sqrt(1 - c * c) / c);
    return (c > 0 ? t : kPi - Abs(t)).ToDouble();
}

// One line as one statement; a failed write is reported at the caller's line.
void WriteLine(std::string_view text, CallSite where = CallSite::Current()) {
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

    latstart = Hexinput(ArgText(1)).ToExtended().ToDouble();
    longstart = Hexinput(ArgText(2)).ToExtended().ToDouble();
    latend = Hexinput(ArgText(3)).ToExtended().ToDouble();
    longend = Hexinput(ArgText(4)).ToExtended().ToDouble();
    latstart = DegToRad(latstart);
    longstart = DegToRad(longstart);
    latend = DegToRad(latend);
    longend = DegToRad(longend);
    WriteLine("");
    WriteLine("");
    // West positive from here on.
    longstart = (-Widen(longstart)).ToDouble();
    longend = (-Widen(longend)).ToDouble();

    // No step below can be invalid, divide by zero or overflow: the angles are finite (below
    // 1e35 degrees), ArcCos keeps its argument within -1 to 1 and tests it for zero, the
    // heading's divisor is tested for zero and is never so small that the quotient overflows.

    // The extended copies of the stored values that the expressions work on.
    const Extended latstartx = Widen(latstart), latendx = Widen(latend);
    const Extended longdiff = Widen(longend) - Widen(longstart);

    // Each sine and cosine is taken once; both formulas below use them.
    const Extended sinlatstart = Sin(latstartx), coslatstart = Cos(latstartx);
    const Extended sinlatend = Sin(latendx), coslatend = Cos(latendx);

    // The spherical law of cosines.
    const double s = (sinlatstart * sinlatend + coslatstart * coslatend * Cos(longdiff)).ToDouble();
    arcangle = ArcCos(s);
    distnm = RadToDeg((Widen(arcangle) * 60).ToDouble());
    WriteText("Distance =      ");
    WriteFixed(Widen(distnm), 12, 4);
    WriteText(" Nm");
    EndLine();
    WriteText("                ");
    WriteFixed(Widen(distnm) / kNauticalMilesPerKilometre, 11, 3);
    WriteText("  km");
    EndLine();
    WriteLine("");

    const Extended pole = Widen(DegToRad(90));
    const bool startpole = Abs(latstartx) == pole;
    const Extended arcanglex = Widen(arcangle);
    const Extended d = Sin(arcanglex) * coslatstart;
    if (d == 0 || startpole) {
        WriteLine(" no bearing computed if route starts at pole  or  distance of zero.");
    } else {
        const double q = ((sinlatend - sinlatstart * Cos(arcanglex)) / d).ToDouble();
        const double H = RadToDeg(ArcCos(q));
        heading = Sin(longdiff) < 0 ? H : (360 - Widen(H)).ToDouble();
        if (Widen(heading) == 360) heading = 0;
        WriteText("initial heading =  ");
        WriteFixed(Widen(heading), 9, 4);
        WriteText("  (deg.)    (decimal frac.)");
        EndLine();
    }

    if (startpole || Abs(latendx) == pole) {
        headingdoubt = true;
        WriteLine(" can't calculate trips to or from the Poles.");
    }
    const bool northsouth = Widen(longstart) == Widen(longend);
    if (northsouth) headingdoubt = true;
    if (Widen(distnm) < kShortTrip)
        WriteLine(" truncation and rounding errors occur for short trips.");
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

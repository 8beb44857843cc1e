// VEK: a grid reference (zone, easting and northing in units of 100 m from the southern false
// origin) turned into latitude and longitude by a fixed two-term approximation, every step in
// the 6-byte real one operation at a time.
#include "arguments.h"
#include "hexoutput.h"
#include "number_text.h"
#include "output.h"
#include "real48.h"
#include "run.h"

namespace {
// Code page 437 bytes of the report.
constexpr char kDegree[] = "\xF8";
constexpr char kPlusMinus[] = "\xF1";

void WriteUsage() {
    EndLine();
    WriteText("VEK v. 1.0   (c) 2026 geoconsole project, survey tools");
    EndLine();
    EndLine();
    WriteText(" USEAGE:     VEK  gridzone  easting  northing");
    EndLine();
    WriteText("        eg.  VEK 56 3347 62521");
    EndLine();
    EndLine();
    EndLine();
}

// One line of the report: the angle coded as DD.MMSS, then in decimal degrees. The label goes
// out before Hexoutput runs, so a failure there follows the partial line.
void WriteAngleLine(std::string_view label, Real48 angle, std::string_view gap) {
    WriteText(label);
    WriteFixed(Hexoutput(angle), 9, 4);
    WriteText(kDegree);
    WriteText(gap);
    WriteFixed(angle, 10, 4);
    WriteText(kDegree);
    WriteText("  (decimal frac.) ");
    EndLine();
}

// A bad number is taken as 0 without a word.
Real48 ArgValue(int n) {
    return ParseReal<Real48>(ArgText(n)).value;
}
} // namespace

int main(int argc, char** argv) {
    StartRun(argc, argv);
    if (ArgCount() < 3) {
        WriteUsage();
        EndRun(0);
    }
    const Real48 gridzone = ArgValue(1);
    const Real48 easting = ArgValue(2);
    const Real48 northing = ArgValue(3);
    // One exactly rounded division each: the nearest 6-byte reals to 6378.2 and 0.153.
    const Real48 earthradius = Real48(63782) / Real48(10);
    const Real48 correction = Real48(153) / Real48(1000);

    // The longitude: the zone's width along the parallel of the linear latitude, on a sphere.
    const Real48 parallel = Cos((((northing / Real48(100000)) - Real48(1)) * Pi()) / Real48(2));
    const Real48 zonewidth = ((earthradius * Pi()) / Real48(3)) * parallel;
    const Real48 halfwidth = ((earthradius * Pi()) / Real48(6)) * parallel;
    const Real48 longitude =
        Real48(6) * ((gridzone - Real48(31)) + ((easting - Real48(5000)) + halfwidth) / zonewidth);

    // The latitude: linear in the northing, with a sine correction of twice that angle.
    const Real48 twice =
        (((((northing - Real48(100000)) * Real48(2)) / Real48(100000)) * Real48(90)) * Pi()) /
        Real48(180);
    const Real48 latitude =
        (((northing - Real48(100000)) / Real48(100000)) * Real48(90)) + correction * Sin(twice);

    EndLine();
    EndLine();
    WriteAngleLine("  latitude  =", latitude, " (DD.MMSS)         ");
    WriteAngleLine("  longitude =", longitude, "                   ");
    WriteText("                                                    (mean error ");
    WriteText(kPlusMinus);
    WriteText(" 2nm)");
    EndLine();
    if (longitude < Real48(-180) || longitude > Real48(180)) {
        WriteText("   NOTE     longitude is in error");
        EndLine();
    }
    EndLine();
    WriteText("                                                 geoconsole project  ");
    EndLine();
    WriteText("                                                 Hobart, Australia. ");
    EndLine();
    EndLine();
    EndRun(0);
}

// Checks the distances and headings that the built arcdist prints against an independent
// geodesic solver on a sphere where one minute of arc is one nautical mile.
//
//     arcdist_geodesic_check PATH-TO-ARCDIST
//
// Random trips with a fixed seed, their angles written as DD.MMSS text with whole or hundredths
// of seconds so that each argument stands for a known decimal value. Three groups: trips
// anywhere, short trips and nearly antipodal trips, the last two reaching down to a hundredth
// of a second from either end of the distance range.
//
// The law of cosines takes the central angle from its cosine rounded to a double, so the angle
// carries an error of about 5.6e-17 / gap radians, the gap being the angle's distance from 0 or
// pi. The distance stays good to far below its printed decimals everywhere, but the heading's
// error grows like 5.6e-17 / gap^2 and, on a nearly north-south course, like its square root:
// within 5 Nm of either end its fourth decimal may go. Headings there are only counted, not
// checked. Trips on one meridian have no heading to check and are left out.
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "program_output.h"

namespace {
constexpr double kDistanceTolerance = 0.0005; // Nm
constexpr double kHeadingTolerance = 0.0005;  // degrees
constexpr double kHeadingGap = 5.0;           // Nm from 0 or from the antipodes
constexpr long kHundredthsPerDegree = 360000;
constexpr long kHalfTurn = 180 * kHundredthsPerDegree;

// An angle in hundredths of a second, as DD.MMSS text with the fraction only when needed.
std::string AngleText(long hundredths) {
    const long magnitude = std::labs(hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%02ld%02ld", hundredths < 0 ? "-" : "",
                  magnitude / kHundredthsPerDegree, magnitude / 6000 % 60, magnitude / 100 % 60);
    std::string angle = text;
    if (magnitude % 100 != 0) {
        std::snprintf(text, sizeof text, "%02ld", magnitude % 100);
        angle += text;
    }
    return angle;
}

double Degrees(long hundredths) {
    return static_cast<double>(hundredths) / kHundredthsPerDegree;
}

// Into -180 exclusive to 180 inclusive.
long WrapLongitude(long hundredths) {
    const long turn = 2 * kHalfTurn;
    hundredths = ((hundredths % turn) + turn) % turn;
    return hundredths > kHalfTurn ? hundredths - turn : hundredths;
}

struct Printed {
    double distance;
    std::optional<double> heading;
};

// Runs arcdist and reads the distance and, when there is one, the heading from its report.
std::optional<Printed> RunArcdist(const char* program, const std::vector<std::string>& args) {
    const std::optional<std::string> output = ProgramOutput(program, args);
    if (!output) return std::nullopt;
    const std::string& report = *output;
    Printed printed{};
    const std::size_t distance = report.find("Distance =");
    if (distance == std::string::npos ||
        std::sscanf(report.c_str() + distance + 16, "%lf", &printed.distance) != 1)
        return std::nullopt;
    const std::size_t heading = report.find("initial heading =");
    double value;
    if (heading != std::string::npos &&
        std::sscanf(report.c_str() + heading + 19, "%lf", &value) == 1)
        printed.heading = value;
    return printed;
}

struct Trip {
    long lat1, lon1, lat2, lon2; // hundredths of a second
};

struct Tally {
    int trips = 0, distances = 0, headings = 0, headings_near_ends = 0, failures = 0;
    double worst_distance = 0, worst_heading = 0;
    double worst_heading_near_ends = 0, widest_gap_with_lost_heading = 0;
};

void Check(const char* program, const GeographicLib::Geodesic& sphere, const Trip& trip,
           Tally& tally) {
    if (trip.lon1 == trip.lon2) return;
    const std::vector<std::string> args{AngleText(trip.lat1), AngleText(trip.lon1),
                                        AngleText(trip.lat2), AngleText(trip.lon2)};
    double distance, azimuth, azimuth2;
    sphere.Inverse(Degrees(trip.lat1), Degrees(trip.lon1), Degrees(trip.lat2), Degrees(trip.lon2),
                   distance, azimuth, azimuth2);
    const double gap = std::min(distance, 10800 - distance);
    if (gap == 0) return;
    ++tally.trips;

    const std::optional<Printed> printed = RunArcdist(program, args);
    auto report = [&](const char* what) {
        ++tally.failures;
        if (tally.failures <= 10)
            std::printf("FAIL %s: arcdist %s %s %s %s; geodesic %.6f Nm, %.6f deg\n", what,
                        args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(),
                        distance, std::fmod(azimuth + 360, 360));
    };
    if (!printed) return report("no report");

    const double distance_error = std::fabs(printed->distance - distance);
    ++tally.distances;
    tally.worst_distance = std::max(tally.worst_distance, distance_error);
    if (distance_error > kDistanceTolerance) report("distance");

    if (!printed->heading) return report("no heading");
    const double turn = std::fabs(*printed->heading - std::fmod(azimuth + 360, 360));
    const double heading_error = std::min(turn, 360 - turn);
    if (gap < kHeadingGap) {
        ++tally.headings_near_ends;
        tally.worst_heading_near_ends = std::max(tally.worst_heading_near_ends, heading_error);
        if (heading_error > kHeadingTolerance)
            tally.widest_gap_with_lost_heading = std::max(tally.widest_gap_with_lost_heading, gap);
        return;
    }
    ++tally.headings;
    tally.worst_heading = std::max(tally.worst_heading, heading_error);
    if (heading_error > kHeadingTolerance) report("heading");
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-ARCDIST\n", argv[0]);
        return 2;
    }
    const GeographicLib::Geodesic sphere(10800 / std::numbers::pi, 0);
    std::mt19937_64 random(20261212);
    auto uniform = [&](long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random);
    };
    // Whole seconds anywhere short of the poles.
    auto latitude = [&] { return uniform(-324000 + 1, 324000 - 1) * 100; };
    auto longitude = [&] { return uniform(-648000 + 1, 648000) * 100; };
    // Hundredths of a second up to 5 degrees, spread evenly over the orders of magnitude.
    auto offset = [&] {
        const double size = std::exp(std::uniform_real_distribution<double>(0, 14.4)(random));
        return (uniform(0, 1) ? 1 : -1) * std::lround(size);
    };
    auto clamp_latitude = [](long lat) {
        return std::clamp(lat, -kHalfTurn / 2 + 1, kHalfTurn / 2 - 1);
    };

    Tally tally;
    for (int i = 0; i < 3000; ++i)
        Check(argv[1], sphere, {latitude(), longitude(), latitude(), longitude()}, tally);
    for (int i = 0; i < 1000; ++i) {
        const long lat = latitude(), lon = longitude();
        Check(argv[1], sphere,
              {lat, lon, clamp_latitude(lat + offset()), WrapLongitude(lon + offset())}, tally);
    }
    for (int i = 0; i < 1000; ++i) {
        const long lat = latitude(), lon = longitude();
        Check(
            argv[1], sphere,
            {lat, lon, clamp_latitude(-lat + offset()), WrapLongitude(lon + kHalfTurn + offset())},
            tally);
    }

    std::printf("%d trips: %d distances, largest difference %.7f Nm; %d headings, largest "
                "difference %.7f deg\n",
                tally.trips, tally.distances, tally.worst_distance, tally.headings,
                tally.worst_heading);
    std::printf("within %.1f Nm of 0 or of the antipodes, not checked: %d headings, largest "
                "difference %.7f deg, off by more than %.4f deg up to %.4f Nm from the end\n",
                kHeadingGap, tally.headings_near_ends, tally.worst_heading_near_ends,
                kHeadingTolerance, tally.widest_gap_with_lost_heading);
    std::printf("%d failures\n", tally.failures);
    return tally.failures == 0 ? 0 : 1;
}

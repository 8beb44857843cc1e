#!/usr/bin/python3
"""Measures how far vek's and arcdist's answers lie from GeographicLib's and writes the results.

    docs/accuracy/measure.py [BUILD_DIR]

Builds vek and arcdist into BUILD_DIR (default build/) when they are missing, installs the Debian
packages it needs, runs the programs on fixed grids and routes, and compares their printed
figures with GeographicLib's exact inverse transverse Mercator projection
(TransverseMercatorProj -r) and its geodesics (GeodSolve -i). It rewrites the generated tables in
docs/accuracy.md, docs/accuracy/figures.csv (the figures that the documents quote, which the
test suite measures again) and the plot docs/accuracy/vek_zone56.png. Nothing random is used:
a run on the same programs writes the same files.
"""
import csv
import importlib.util
import math
import os
import re
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
OUTPUT = SOURCE / "docs" / "accuracy"
ACCURACY_PAGE = SOURCE / "docs" / "accuracy.md"
PACKAGES = ["geographiclib-tools", "python3-matplotlib", "python3-numpy", "cmake", "g++"]

NAUTICAL_MILE = 1852.0  # metres
# Semi-major axis and flattening, as GeographicLib's tools take them.
ELLIPSOIDS = {
    "WGS84": ("6378137", "1/298.257223563"),
    "ANS": ("6378160", "1/298.25"),  # the Australian National ellipsoid
}
# arcdist's sphere: a minute of arc is a nautical mile, so this is its radius in nautical miles.
SPHERE = (repr(10800 / math.pi), "0")
SCALE = "0.9996"  # on the central meridian
ZONE_HALF_WIDTH = 3.0  # degrees of longitude either side of the central meridian

# vek's grid: eastings and northings in units of 100 m from the southern false origin, 500 km
# either side of the central meridian, from the equator to beyond 45 degrees south.
EASTINGS = range(0, 10001, 100)
NORTHINGS = range(49000, 100001, 500)
ZONE = 56
LATITUDE_BANDS = [(-10, 0), (-20, -10), (-30, -20), (-40, -30), (-45, -40)]
MERIDIAN_BANDS = [(0, 1), (1, 2), (2, 3), (3, 4), (4, 5), (5, 7)]  # degrees from the meridian

# Places: name, latitude, longitude (decimal degrees, WGS84).
PLACES = [
    ("Darwin", -12.4634, 130.8456),
    ("Cairns", -16.9186, 145.7781),
    ("Alice Springs", -23.6980, 133.8807),
    ("Brisbane", -27.4698, 153.0251),
    ("Perth", -31.9523, 115.8613),
    ("Sydney", -33.8688, 151.2093),
    ("Adelaide", -34.9285, 138.6007),
    ("Canberra", -35.2809, 149.1300),
    ("Melbourne", -37.8136, 144.9631),
    ("Hobart", -42.8821, 147.3272),
    ("Auckland", -36.8485, 174.7633),
]
# Places given in a neighbouring zone's grid, beyond that zone's edge.
PLACES_IN_OTHER_ZONES = [("Sydney", 55), ("Canberra", 56), ("Adelaide", 53)]

# Routes: name, then the start's and the end's latitude and longitude in decimal degrees.
ROUTES = [
    ("Circular Quay to Milsons Point", -33.8610, 151.2108, -33.8466, 151.2115),
    ("Hobart to Bellerive", -42.8857, 147.3350, -42.8714, 147.3711),
    ("Circular Quay to Manly", -33.8610, 151.2108, -33.8004, 151.2846),
    ("Sydney to Canberra", -33.8688, 151.2093, -35.2809, 149.1300),
    ("Sydney to Melbourne", -33.8725, 151.2144, -37.8136, 144.9631),
    ("Melbourne to Hobart", -37.8136, 144.9631, -42.8821, 147.3272),
    ("Perth to Adelaide", -31.9523, 115.8613, -34.9285, 138.6007),
    ("Darwin to Hobart", -12.4634, 130.8456, -42.8821, 147.3272),
    ("Sydney to Auckland", -33.8688, 151.2093, -36.8485, 174.7633),
    ("Perth to Durban", -31.9523, 115.8613, -29.8587, 31.0218),
    ("Sydney to Santiago", -33.8688, 151.2093, -33.4489, -70.6693),
    ("Sydney to London", -33.8688, 151.2093, 51.5074, -0.1278),
    ("Sydney to Honolulu (date line)", -33.8688, 151.2093, 21.3069, -157.8583),
    ("Auckland to Apia (date line)", -36.8485, 174.7633, -13.8333, -171.7500),
    ("Quito to Macapa (equator)", -0.1807, -78.4678, 0.0349, -51.0694),
    ("Along the equator, 0 to 90 E", 0.0, 0.0, 0.0, 90.0),
    ("Along 147 E, Hobart to Cape York", -42.8821, 147.0, -10.6833, 147.0),
    ("Along 147 E, equator to 1 S", 0.0, 147.0, -1.0, 147.0),
    ("Along 0 E, 89 S to 88 S", -89.0, 0.0, -88.0, 0.0),
    ("South Pole to Hobart", -90.0, 0.0, -42.8821, 147.3272),
    ("Hobart to the South Pole", -42.8821, 147.3272, -90.0, 0.0),
    ("Auckland to Seville (nearly antipodal)", -36.8485, 174.7633, 37.3891, -5.9845),
    ("Perth to Bermuda (nearly antipodal)", -31.9523, 115.8613, 32.3078, -64.7505),
]
NEARLY_ANTIPODAL = "nearly antipodal"
# Short trips from Circular Quay that show what the warnings are about: heading, length in Nm.
SHORT_TRIPS = [(45, d) for d in (10, 4.9, 1, 0.1, 0.01, 0.001)] + \
              [(180, d) for d in (10, 1, 0.1, 0.01)] + [(0, d) for d in (10, 1, 0.1, 0.01)]
SHORT_TRIP_START = (-33.8610, 151.2108)
HUNDREDTH_OF_SECOND = 1 / 360000  # degrees


def main():
    build = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else SOURCE / "build"
    subprocess.run(["bash", str(SOURCE / "scripts" / "install-missing.sh"), *PACKAGES],
                   check=True)
    # Debian's plotting packages belong to Debian's own Python.
    if importlib.util.find_spec("matplotlib") is None and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    programs = Programs(build)
    vek = measure_vek(programs)
    arcdist = measure_arcdist(programs)
    write_figures(vek["figures"] + arcdist["figures"])
    fill_page({**vek["tables"], **arcdist["tables"]})
    plot_zone(vek["plot"])


# --- Running the programs -------------------------------------------------------------------

class Programs:
    """The built vek and arcdist, each batch of runs in one shell."""

    def __init__(self, build):
        self.vek, self.arcdist = build / "vek", build / "arcdist"
        if not (self.vek.exists() and self.arcdist.exists()):
            subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build),
                            "-DCMAKE_BUILD_TYPE=Release"], check=True)
            subprocess.run(["cmake", "--build", str(build), "-j2", "--target", "vek", "arcdist"],
                           check=True)

    @staticmethod
    def reports(program, argument_lists):
        """Each run's standard output, code page 437 read as text, with LF line ends."""
        marker = "@@ end of report @@"
        script = "".join(
            " ".join(shell_quote(word) for word in [str(program), *arguments])
            + f" || echo failed\necho '{marker}'\n" for arguments in argument_lists)
        done = subprocess.run(["sh"], input=script.encode(), capture_output=True, check=True)
        reports = done.stdout.decode("cp437").replace("\r\n", "\n").split(marker + "\n")[:-1]
        assert len(reports) == len(argument_lists)
        return reports

    def positions(self, grid_references):
        """vek's latitude and longitude in decimal degrees, read from the decimal column."""
        found = []
        for report in self.reports(self.vek, [[str(v) for v in ref] for ref in grid_references]):
            numbers = re.findall(r"(-?\d+\.\d{4})°  \(decimal frac\.\)", report)
            assert len(numbers) == 2, report
            found.append(tuple(float(n) for n in numbers))
        return found

    def routes(self, trips):
        """arcdist's distance (Nm), heading (degrees, or None) and warning lines for each trip
        of four decimal-degree angles, which must be whole hundredths of a second."""
        found = []
        for report in self.reports(self.arcdist, [[dms_text(a) for a in t] for t in trips]):
            distance = float(re.search(r"^Distance = +(\d+\.\d+) Nm", report, re.M)[1])
            heading = re.search(r"^initial heading = +(\d+\.\d+)", report, re.M)
            warnings = [line.strip() for line in report.split("\n")
                        if line.startswith(" ") and ("can't" in line or "errors" in line)]
            found.append((distance, float(heading[1]) if heading else None, warnings))
        return found


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def dms_text(degrees):
    """An angle as DD.MMSS text, to the hundredth of a second."""
    h = abs(round(degrees / HUNDREDTH_OF_SECOND))
    text = f"{'-' if degrees < 0 else ''}{h // 360000}.{h // 6000 % 60:02d}{h // 100 % 60:02d}"
    return text + (f"{h % 100:02d}" if h % 100 else "")


def snap(degrees):
    """The angle that its DD.MMSS text to the hundredth of a second stands for."""
    return round(degrees / HUNDREDTH_OF_SECOND) * HUNDREDTH_OF_SECOND


# --- GeographicLib's tools ------------------------------------------------------------------

def tool(arguments, lines):
    done = subprocess.run(arguments, input="".join(line + "\n" for line in lines),
                          capture_output=True, text=True, check=True)
    rows = [[float(v) for v in line.split()] for line in done.stdout.splitlines()]
    assert len(rows) == len(lines)
    return rows


def grid_to_geographic(ellipsoid, grid_references):
    """The exact inverse transverse Mercator projection of (zone, easting, northing)."""
    rows = tool(["TransverseMercatorProj", "-r", "-k", SCALE, "-e", *ELLIPSOIDS[ellipsoid],
                 "-p", "9"],
                [f"{e * 100 - 500000} {n * 100 - 10000000}" for _, e, n in grid_references])
    return [(lat, lon + central_meridian(zone))
            for (zone, _, _), (lat, lon, _, _) in zip(grid_references, rows)]


def geographic_to_grid(ellipsoid, zone, lat, lon):
    """The grid reference in whole units of 100 m, as one is quoted."""
    (x, y, _, _), = tool(["TransverseMercatorProj", "-k", SCALE, "-e", *ELLIPSOIDS[ellipsoid],
                          "-l", str(central_meridian(zone))], [f"{lat} {lon}"])
    return zone, round((x + 500000) / 100), round((y + 10000000) / 100)


def geodesics(a_f, pairs):
    """The azimuth at the start (degrees) and the length of the geodesic joining each pair."""
    rows = tool(["GeodSolve", "-i", "-e", *a_f, "-p", "9"],
                [f"{a[0]} {a[1]} {b[0]} {b[1]}" for a, b in pairs])
    return [(azi1, s12) for azi1, _, s12 in rows]


def central_meridian(zone):
    return 6 * zone - 183


def utm_zone(lon):
    return math.floor((lon + 180) / 6) + 1


# --- vek ------------------------------------------------------------------------------------

class Miss:
    """Where vek puts a grid reference against where it lies, in nautical miles."""

    def __init__(self, ref, true, printed, azimuth, metres):
        self.ref, self.true, self.printed = ref, true, printed
        self.nm = metres / NAUTICAL_MILE
        self.north = self.nm * math.cos(math.radians(azimuth))
        self.east = self.nm * math.sin(math.radians(azimuth))
        self.off_meridian = true[1] - central_meridian(ref[0])
        # Positive when vek's longitude lies farther from the central meridian than the truth.
        self.outward = self.east if self.off_meridian >= 0 else -self.east
        self.inside = abs(self.off_meridian) <= ZONE_HALF_WIDTH


def misses(programs, ellipsoid, refs, printed=None):
    printed = printed or programs.positions(refs)
    true = grid_to_geographic(ellipsoid, refs)
    paths = geodesics(ELLIPSOIDS[ellipsoid], list(zip(true, printed)))
    return [Miss(r, t, p, azimuth, metres)
            for r, t, p, (azimuth, metres) in zip(refs, true, printed, paths)]


def measure_vek(programs):
    refs = [(ZONE, e, n) for n in NORTHINGS for e in EASTINGS]
    printed = programs.positions(refs)
    measured = {ellipsoid: misses(programs, ellipsoid, refs, printed)
                for ellipsoid in ELLIPSOIDS}
    summary, figures = [], []
    for ellipsoid, grid in measured.items():
        grid = [m for m in grid if -45 <= m.true[0] <= 0]
        for region, inside in (("inside the zone", True), ("beyond its edges", False)):
            chosen = [m for m in grid if m.inside == inside]
            worst = max(chosen, key=lambda m: m.nm)
            outward = max(abs(m.outward) for m in chosen)
            summary.append([ellipsoid, region, len(chosen), nm(mean(m.nm for m in chosen)),
                            nm(rms(m.nm for m in chosen)), nm(worst.nm), where(worst),
                            nm(mean(m.north for m in chosen)),
                            nm(max(abs(m.north) for m in chosen)),
                            nm(mean(m.outward for m in chosen)), nm(outward)])
            if ellipsoid == "WGS84":
                key = f"vek.{'inside' if inside else 'beyond'}"
                figures += [Figure(f"{key}.mean", nm(mean(m.nm for m in chosen)),
                                   VEK_PAGES + README * inside),
                            Figure(f"{key}.max", nm(worst.nm), VEK_PAGES + README, worst.ref,
                                   ellipsoid),
                            Figure(f"{key}.longitude", nm(outward), VEK_PAGES)]

    grid = [m for m in measured["WGS84"] if -45 <= m.true[0] <= 0]
    on_meridian = max((m for m in grid if m.ref[1] == 5000), key=lambda m: m.nm)
    over_two = max((m for m in grid if m.inside and m.nm > 2), key=lambda m: m.true[0])
    ellipsoids = max(abs(w.nm - a.nm) for w, a in zip(*measured.values())
                     if -45 <= w.true[0] <= 0)
    figures += [Figure("vek.meridian.max", nm(on_meridian.nm), VEK_PAGES, on_meridian.ref,
                       "WGS84"),
                Figure("vek.inside.over_two_from", f"{abs(over_two.true[0]):.0f}", VEK_PAGES),
                Figure("vek.ellipsoids.difference", nm(ellipsoids), VEK_PAGES)]
    bands = []
    for low, high in LATITUDE_BANDS:
        row = [f"{-high}° to {-low}° S"]
        for near, far in MERIDIAN_BANDS:
            cell = [m.nm for m in grid
                    if low <= m.true[0] <= high and near <= abs(m.off_meridian) < far]
            row.append(f"{nm(mean(cell))} / {nm(max(cell))}" if cell else "")
        bands.append(row)

    places = measure_places(programs)
    figures += [Figure(f"vek.place.{name.replace(' ', '_')}.{zone}", nm(m.nm),
                       PAGE if name == "Sydney" else (), m.ref, "WGS84")
                for name, zone, m in places]
    figures.append(Figure("vek.zones.difference", f"{zone_difference(programs):.4f}", PAGE))
    tables = {
        "vek-summary": markdown(
            ["ellipsoid", "where", "points", "mean", "RMS", "largest", "largest at",
             "N–S part: mean", "N–S part: largest", "E–W part: mean", "E–W part: largest"],
            summary),
        "vek-bands": markdown(["latitude"] + [f"{a}°–{b}° {'inside' if b <= 3 else 'beyond'}"
                                              for a, b in MERIDIAN_BANDS], bands),
        "vek-places": markdown(
            ["place", "latitude", "longitude", "vek arguments", "vek prints", "error, Nm",
             "north", "east"],
            [[name + ("" if zone == utm_zone(m.true[1]) else f" (zone {zone}'s grid)"),
              f"{m.true[0]:.4f}", f"{m.true[1]:.4f}", "`" + " ".join(map(str, m.ref)) + "`",
              f"{m.printed[0]:.4f}, {m.printed[1]:.4f}", nm(m.nm), nm(m.north), nm(m.east)]
             for name, zone, m in places]),
    }
    return {"figures": figures, "tables": tables, "plot": measured["WGS84"]}


def measure_places(programs):
    located = {name: (lat, lon) for name, lat, lon in PLACES}
    wanted = [(name, utm_zone(lon)) for name, _, lon in PLACES] + PLACES_IN_OTHER_ZONES
    refs = [geographic_to_grid("WGS84", zone, *located[name]) for name, zone in wanted]
    return [(name, zone, m) for (name, zone), m in zip(wanted, misses(programs, "WGS84", refs))]


def zone_difference(programs):
    """The largest difference, in degrees, between vek's answers for one easting and northing
    in each zone and in ZONE, the zone's central meridian taken off."""
    coarse = [(e, n) for n in range(50000, 100001, 5000) for e in range(0, 10001, 1000)]
    refs = [(zone, e, n) for zone in range(1, 61) for e, n in coarse]
    relative = {ref: (lat, lon - central_meridian(ref[0]))
                for ref, (lat, lon) in zip(refs, programs.positions(refs))}
    return max(abs(a - b) for ref, answer in relative.items()
               for a, b in zip(answer, relative[(ZONE, *ref[1:])]))


def where(miss):
    lat, off = miss.true[0], miss.off_meridian
    return (f"{abs(lat):.1f}° S, {abs(off):.1f}° {'E' if off >= 0 else 'W'} of the meridian "
            f"(`{' '.join(map(str, miss.ref))}`)")


# --- arcdist --------------------------------------------------------------------------------

def measure_arcdist(programs):
    routes = [(name, tuple(snap(a) for a in trip)) for name, *trip in ROUTES]
    lat, lon = SHORT_TRIP_START
    short = [(short_trip_name(heading, distance), short_trip(lat, lon, heading, distance))
             for heading, distance in SHORT_TRIPS]
    short += [("1 Nm, heading about 180, end 0.01″ east",
               (snap(lat), snap(lon), snap(lat - 1 / 60), snap(lon) + HUNDREDTH_OF_SECOND)),
              ("0.01″ from the South Pole to Hobart",
               (-90 + HUNDREDTH_OF_SECOND, 0.0, snap(-42.8821), snap(147.3272)))]
    route_rows, route_measured = trip_table(programs, routes)
    short_rows, short_measured = trip_table(programs, short)
    measured = {name: (trip, m) for (name, trip), m in
                zip(routes + short, route_measured + short_measured)}

    def figure(key, name, measure, form, documents):
        """measure: "percent" (distance against WGS84), "heading_off" (against WGS84) or
        "sphere_heading" (against arcdist's sphere)."""
        trip, m = measured[name]
        return Figure(key, format(m[measure], form), documents, trip,
                      "sphere" if measure.startswith("sphere") else "WGS84",
                      "distance" if measure == "percent" else "heading")

    ordinary = [name for name, _ in routes if NEARLY_ANTIPODAL not in name]
    antipodal = [name for name, _ in routes if NEARLY_ANTIPODAL in name]

    def percent(name):
        return measured[name][1]["percent"]

    def heading(name):
        return measured[name][1]["heading_off"] or 0

    figures = [
        figure("arcdist.WGS84.distance.low", min(ordinary, key=percent), "percent", "+.2f",
               ARCDIST_PAGES + README),
        figure("arcdist.WGS84.distance.high", max(ordinary, key=percent), "percent", "+.2f",
               ARCDIST_PAGES + README),
        figure("arcdist.WGS84.distance.equator", "Along the equator, 0 to 90 E", "percent",
               "+.2f", ARCDIST_PAGES),
        figure("arcdist.WGS84.distance.sydney_melbourne", "Sydney to Melbourne", "percent",
               "+.2f", PAGE),
        figure("arcdist.WGS84.heading.max", max(ordinary, key=heading), "heading_off", ".2f",
               ARCDIST_PAGES),
        figure("arcdist.WGS84.heading.antipodal", max(antipodal, key=heading), "heading_off",
               ".0f", ARCDIST_PAGES),
        figure("arcdist.WGS84.heading.short", short_trip_name(45, 1), "heading_off", ".2f",
               PAGE),
        figure("arcdist.sphere.heading.shortest", short_trip_name(45, 0.001), "sphere_heading",
               ".3f", ARCDIST_PAGES),
        figure("arcdist.sphere.heading.north_south_10", short_trip_name(0, 10),
               "sphere_heading", ".4f", PAGE),
        figure("arcdist.sphere.heading.north_south_1", short_trip_name(180, 1),
               "sphere_heading", ".4f", ARCDIST_PAGES),
        figure("arcdist.sphere.heading.north_south_0.01", short_trip_name(0, 0.01),
               "sphere_heading", ".2f", ARCDIST_PAGES),
        Figure("arcdist.sphere.distance",
               f"{max(m['sphere_distance'] for m in route_measured):.5f}", PAGE),
        Figure("arcdist.sphere.heading",
               f"{max(m['sphere_heading'] or 0 for m in route_measured):.5f}", PAGE),
    ]
    tables = {"arcdist-routes": markdown(TRIP_HEADER, route_rows),
              "arcdist-short": markdown(TRIP_HEADER, short_rows)}
    return {"figures": figures, "tables": tables}


def short_trip_name(heading, nautical_miles):
    return f"{nautical_miles} Nm, heading {heading}"


TRIP_HEADER = ["trip", "arcdist arguments", "arcdist, Nm", "WGS84, Nm", "distance error, %",
               "arcdist heading", "WGS84 azimuth", "heading error, °", "off the sphere, Nm",
               "heading off the sphere, °", "warnings"]


def short_trip(lat, lon, heading, nautical_miles):
    """A trip of about the given length and heading, its ends snapped to hundredths of a
    second (the measurement takes the snapped ends as they are)."""
    north = nautical_miles / 60 * math.cos(math.radians(heading))
    east = nautical_miles / 60 * math.sin(math.radians(heading)) / math.cos(math.radians(lat))
    return tuple(snap(a) for a in (lat, lon, lat + north, lon + east))


def trip_table(programs, named_trips):
    """Each trip's arcdist figures against the WGS84 geodesic and against arcdist's sphere."""
    trips = [trip for _, trip in named_trips]
    pairs = [((a, b), (c, d)) for a, b, c, d in trips]
    rows, measured = [], []
    for (name, trip), (distance, heading, warnings), (azimuth, metres), (s_azimuth, s_nm) in zip(
            named_trips, programs.routes(trips), geodesics(ELLIPSOIDS["WGS84"], pairs),
            geodesics(SPHERE, pairs)):
        m = {"percent": 100 * (distance * NAUTICAL_MILE - metres) / metres,
             "heading_error": None if heading is None else turn(heading - azimuth),
             "heading_off": None if heading is None else abs(turn(heading - azimuth)),
             "sphere_distance": abs(distance - s_nm),
             "sphere_heading": None if heading is None else abs(turn(heading - s_azimuth))}
        measured.append(m)
        rows.append([name, "`" + " ".join(dms_text(a) for a in trip) + "`", f"{distance:.4f}",
                     f"{metres / NAUTICAL_MILE:.4f}", f"{m['percent']:+.3f}",
                     "—" if heading is None else f"{heading:.4f}", f"{azimuth % 360:.4f}",
                     "—" if heading is None else f"{m['heading_error']:+.4f}",
                     f"{m['sphere_distance']:.5f}",
                     "—" if heading is None else f"{m['sphere_heading']:.5f}",
                     "<br>".join(warnings)])
    return rows, measured


def turn(degrees):
    """Into -180 to 180."""
    return (degrees + 180) % 360 - 180


# --- Output ---------------------------------------------------------------------------------

# The documents whose text (outside the generated tables) quotes a figure.
PAGE = ("docs/accuracy.md",)
VEK_PAGES = ("docs/accuracy.md", "docs/vek.1")
ARCDIST_PAGES = ("docs/accuracy.md", "docs/arcdist.1")
README = ("README.md",)


class Figure:
    """A figure that the documents quote. With a program's arguments it is one the test suite
    measures again: vek's miss in Nm, or arcdist's distance error in percent or heading error in
    degrees against the geodesic of the reference (an ellipsoid or arcdist's sphere)."""

    def __init__(self, key, quoted, documents, arguments=(), reference="", quantity=""):
        program = key.split(".")[0]
        self.key, self.quoted, self.documents = key, quoted, documents
        self.program = program if arguments else ""
        self.reference = reference
        self.quantity = quantity or ("miss" if arguments else "")
        self.arguments = " ".join(dms_text(a) if program == "arcdist" else str(a)
                                  for a in arguments)


def write_figures(figures):
    with open(OUTPUT / "figures.csv", "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["key", "quoted", "documents", "program", "arguments", "reference",
                         "quantity"])
        for f in figures:
            writer.writerow([f.key, f.quoted, " ".join(f.documents), f.program, f.arguments,
                             f.reference, f.quantity])


def markdown(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    return "\n".join(lines + ["| " + " | ".join(str(c) for c in row) + " |" for row in rows])


def fill_page(tables):
    """Replaces each generated block of docs/accuracy.md, found between its two markers."""
    page = ACCURACY_PAGE.read_text()
    for name, table in tables.items():
        pattern = re.compile(rf"(<!-- {name} -->\n).*?(<!-- /{name} -->)", re.S)
        page, count = pattern.subn(lambda m: m[1] + table + "\n" + m[2], page)
        assert count == 1, f"docs/accuracy.md has no block {name}"
    ACCURACY_PAGE.write_text(page)


def plot_zone(measured):
    """vek's miss over ZONE's grid as a colour map with contours, the zone's edges marked."""
    import matplotlib
    import matplotlib.patheffects
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np

    shape = (len(NORTHINGS), len(EASTINGS))
    lat = np.array([m.true[0] for m in measured]).reshape(shape)
    lon = np.array([m.true[1] for m in measured]).reshape(shape)
    miss = np.array([m.nm for m in measured]).reshape(shape)
    plt.rcParams.update({"font.size": 13, "svg.hashsalt": "vek", "path.simplify": False})
    figure, axes = plt.subplots(figsize=(8.5, 10), dpi=100, layout="constrained")
    levels = [0, 0.25, 0.5, 1, 1.5, 2, 3, 4, 6, 8, 11]
    # One distinct colour a band, green below 2 Nm, red above, none too dark for the lines.
    bands = len(levels) - 1
    colours = matplotlib.colors.ListedColormap(
        matplotlib.colormaps["RdYlGn_r"](np.linspace(0.1, 0.95, bands)))
    filled = axes.contourf(lon, lat, miss, levels=levels, cmap=colours,
                           norm=matplotlib.colors.BoundaryNorm(levels, bands))
    lines = axes.contour(lon, lat, miss, levels=[0.5, 1, 2, 4, 8], colors="black",
                         linewidths=[0.8, 0.8, 2.6, 0.8, 0.8])
    axes.clabel(lines, fmt="%g Nm", fontsize=12, inline_spacing=4)
    meridian = central_meridian(ZONE)
    blue, halo = "#1030c0", [matplotlib.patheffects.withStroke(linewidth=5, foreground="white")]
    for edge in (meridian - ZONE_HALF_WIDTH, meridian + ZONE_HALF_WIDTH):
        axes.axvline(edge, color=blue, linewidth=2.5, linestyle="--", path_effects=halo)
    axes.axvline(meridian, color=blue, linewidth=1.5, linestyle=":", path_effects=halo)
    label = {"color": blue, "fontsize": 12,
             "bbox": {"facecolor": "white", "edgecolor": "none", "alpha": 0.85}}
    axes.text(meridian, -44.2, f"zone {ZONE}", ha="center", **label | {"fontsize": 15},
              fontweight="bold")
    for edge in (meridian - ZONE_HALF_WIDTH, meridian + ZONE_HALF_WIDTH):
        axes.text(edge, -0.8, "zone edge", ha="center", va="top", **label)
    axes.text(meridian, -3, "central meridian", ha="center", va="top", **label)
    axes.text(meridian - 5.3, -5, "over 500 km from\nthe meridian:\nnot measured",
              rotation=90, ha="center", va="center", fontsize=11, color="#555555")
    axes.set_ylim(-45, 0)
    axes.set_xticks(range(meridian - 6, meridian + 7, 2))
    axes.xaxis.set_major_formatter(lambda v, _: f"{v:.0f}°E")
    axes.yaxis.set_major_formatter(lambda v, _: f"{-v:.0f}°S" if v else "0°")
    axes.set_xlabel("longitude")
    axes.set_ylabel("latitude")
    axes.set_title(f"vek: position error for zone {ZONE} grid references\n"
                   "against the exact inverse transverse Mercator, WGS84", fontsize=14)
    axes.set_facecolor("#e8e8e8")
    colour_bar = figure.colorbar(filled, ax=axes, shrink=0.9, ticks=levels, format="%g")
    colour_bar.set_label("error, nautical miles")
    figure.savefig(OUTPUT / f"vek_zone{ZONE}.png", metadata={"Software": None})
    plt.close(figure)


def mean(values):
    values = list(values)
    return sum(values) / len(values)


def rms(values):
    return math.sqrt(mean(v * v for v in values))


def nm(value):
    text = f"{value:.2f}"
    return "0.00" if text == "-0.00" else text


if __name__ == "__main__":
    main()

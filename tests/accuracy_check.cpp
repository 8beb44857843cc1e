// Keeps the accuracy figures that the documents quote true to what the programs print.
//
//     accuracy_check BUILD_DIR SOURCE_DIR
//
// docs/accuracy/figures.csv (written by docs/accuracy/measure.py) lists each quoted figure with
// the documents whose text quotes it and, for a figure measured at one point, the program's
// arguments. Such a figure is measured again here, with GeographicLib's C++ library instead of
// its command-line tools: vek's miss in nautical miles against the exact inverse transverse
// Mercator projection, or arcdist's distance error in percent or heading error in degrees
// against the geodesic of WGS84 or of arcdist's own sphere. Each figure must then appear, as a
// number of its own, in the text of every document listed: outside the tables that
// measure.py generates in docs/accuracy.md, with a manual page's escapes read as what they show.
#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program_output.h"

namespace {
constexpr double kNauticalMile = 1852; // metres
constexpr double kScale = 0.9996;      // on the central meridian

struct Figure {
    std::string key, quoted, program, reference, quantity;
    std::vector<std::string> documents, arguments;
};

// The pieces between separators, empty ones included.
std::vector<std::string> Fields(const std::string& text, char separator) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The words between blanks.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<Figure> ReadFigures(const std::string& text) {
    std::vector<Figure> figures;
    const std::vector<std::string> lines = Fields(text, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> field = Fields(lines[i], ',');
        if (field.size() != 7) {
            std::printf("FAIL figures.csv line %zu: %zu fields, not 7\n", i + 1, field.size());
            std::exit(1);
        }
        figures.push_back(
            {field[0], field[1], field[3], field[5], field[6], Words(field[2]), Words(field[4])});
    }
    return figures;
}

// A document's text as a reader sees it: a manual page's escapes for the minus sign, the
// unbreakable blank and the degree sign read as those characters; docs/accuracy.md without
// the tables that measure.py generates between its markers.
std::string ReaderText(const std::string& name, std::string text) {
    if (name.ends_with(".1")) {
        for (const auto& [escape, shown] : std::vector<std::pair<std::string, std::string>>{
                 {"\\-", "-"}, {"\\~", " "}, {"\\(de", "°"}}) {
            for (std::size_t at = text.find(escape); at != std::string::npos;
                 at = text.find(escape, at + shown.size()))
                text.replace(at, escape.size(), shown);
        }
    }
    if (name.ends_with("accuracy.md")) {
        // Each generated block runs from "<!-- name -->" to "<!-- /name -->".
        for (std::size_t open = text.find("<!-- "); open != std::string::npos;
             open = text.find("<!-- ", open)) {
            const std::size_t name_end = text.find(" -->", open);
            if (name_end == std::string::npos) break;
            const std::string block = text.substr(open + 5, name_end - open - 5);
            const std::string closing = "<!-- /" + block + " -->";
            const std::size_t close = text.find(closing, name_end);
            if (block.starts_with('/') || close == std::string::npos) {
                open = name_end;
                continue;
            }
            text.erase(open, close + closing.size() - open);
        }
    }
    return text;
}

// Whether the number appears on its own: not as a part of a longer number, nor without the
// sign it is quoted without.
bool QuotesNumber(const std::string& text, const std::string& number) {
    const bool signed_number = number[0] == '+' || number[0] == '-';
    for (std::size_t at = text.find(number); at != std::string::npos;
         at = text.find(number, at + 1)) {
        const char before = at == 0 ? ' ' : text[at - 1];
        const std::size_t end = at + number.size();
        const char after = end < text.size() ? text[end] : ' ';
        const char next = end + 1 < text.size() ? text[end + 1] : ' ';
        if (std::isdigit(static_cast<unsigned char>(before)) || before == '.') continue;
        if (!signed_number && (before == '-' || before == '+')) continue;
        if (std::isdigit(static_cast<unsigned char>(after))) continue;
        if (after == '.' && std::isdigit(static_cast<unsigned char>(next))) continue;
        return true;
    }
    return false;
}

// A DD.MMSS angle as measure.py writes it: whole degrees, minutes, seconds, hundredths.
double Degrees(const std::string& text) {
    const bool negative = text[0] == '-';
    const std::string magnitude = negative ? text.substr(1) : text;
    const std::size_t point = magnitude.find('.');
    std::string fields = magnitude.substr(point + 1) + "000000";
    const double degrees =
        std::stod(magnitude.substr(0, point)) + std::stod(fields.substr(0, 2)) / 60 +
        (std::stod(fields.substr(2, 2)) + std::stod(fields.substr(4, 2)) / 100) / 3600;
    return negative ? -degrees : degrees;
}

GeographicLib::Geodesic Reference(const std::string& name) {
    if (name == "WGS84")
        return {GeographicLib::Constants::WGS84_a(), GeographicLib::Constants::WGS84_f()};
    if (name == "sphere") return {10800 / std::numbers::pi, 0}; // lengths in nautical miles
    std::printf("FAIL unknown reference %s\n", name.c_str());
    std::exit(1);
}

// The number written just before each "°  (decimal frac.)" of vek's report.
std::vector<double> DecimalColumn(const std::string& report) {
    const std::string label = "\xF8  (decimal frac.)";
    std::vector<double> numbers;
    for (std::size_t at = report.find(label); at != std::string::npos;
         at = report.find(label, at + 1)) {
        std::size_t start = at;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(report[start - 1])) ||
                             report[start - 1] == '.' || report[start - 1] == '-'))
            --start;
        numbers.push_back(std::stod(report.substr(start, at - start)));
    }
    return numbers;
}

std::optional<double> FirstNumberAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    double value;
    if (at == std::string::npos ||
        std::sscanf(report.c_str() + at + label.size(), "%lf", &value) != 1)
        return std::nullopt;
    return value;
}

std::optional<double> MeasureVek(const std::string& build, const Figure& figure) {
    const std::optional<std::string> report = ProgramOutput(build + "/vek", figure.arguments);
    if (!report || figure.arguments.size() != 3) return std::nullopt;
    const std::vector<double> printed = DecimalColumn(*report);
    if (printed.size() != 2) return std::nullopt;
    const double zone = std::stod(figure.arguments[0]);
    const double easting = std::stod(figure.arguments[1]) * 100 - 500000;
    const double northing = std::stod(figure.arguments[2]) * 100 - 10000000;
    const GeographicLib::Geodesic geodesic = Reference(figure.reference);
    const GeographicLib::TransverseMercatorExact grid(geodesic.EquatorialRadius(),
                                                      geodesic.Flattening(), kScale);
    double lat, lon, convergence, scale, metres;
    grid.Reverse(6 * zone - 183, easting, northing, lat, lon, convergence, scale);
    geodesic.Inverse(lat, lon, printed[0], printed[1], metres);
    return metres / kNauticalMile;
}

std::optional<double> MeasureArcdist(const std::string& build, const Figure& figure) {
    const std::optional<std::string> report = ProgramOutput(build + "/arcdist", figure.arguments);
    if (!report || figure.arguments.size() != 4) return std::nullopt;
    double angle[4];
    for (int i = 0; i < 4; ++i) angle[i] = Degrees(figure.arguments[i]);
    double length, azimuth, azimuth2;
    const GeographicLib::Geodesic geodesic = Reference(figure.reference);
    geodesic.Inverse(angle[0], angle[1], angle[2], angle[3], length, azimuth, azimuth2);
    if (figure.quantity == "distance") {
        const std::optional<double> distance = FirstNumberAfter(*report, "Distance =");
        if (!distance || figure.reference == "sphere") return std::nullopt;
        return 100 * (*distance * kNauticalMile - length) / length;
    }
    const std::optional<double> heading = FirstNumberAfter(*report, "initial heading =");
    if (!heading || figure.quantity != "heading") return std::nullopt;
    return std::fabs(std::remainder(*heading - azimuth, 360));
}

// The measured value written as the figure is quoted: as many decimals, a sign when it has one.
std::string AsQuoted(double value, const std::string& quoted) {
    const std::size_t point = quoted.find('.');
    const int decimals = point == std::string::npos ? 0 : int(quoted.size() - point - 1);
    char text[64];
    std::snprintf(text, sizeof text, quoted[0] == '+' || quoted[0] == '-' ? "%+.*f" : "%.*f",
                  decimals, value);
    return text;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUILD_DIR SOURCE_DIR\n", argv[0]);
        return 2;
    }
    const std::string build = argv[1], source = argv[2];
    const std::optional<std::string> table = ReadFile(source + "/docs/accuracy/figures.csv");
    if (!table) {
        std::printf("FAIL no docs/accuracy/figures.csv\n");
        return 1;
    }
    int failures = 0, measured = 0, quotes = 0;
    std::map<std::string, std::string> documents;
    for (const Figure& figure : ReadFigures(*table)) {
        if (!figure.program.empty()) {
            const std::optional<double> value =
                figure.program == "vek" ? MeasureVek(build, figure) : MeasureArcdist(build, figure);
            const std::string now = value ? AsQuoted(*value, figure.quoted) : "nothing";
            ++measured;
            if (now != figure.quoted) {
                ++failures;
                std::printf("FAIL %s: quoted %s, measured %s (%s", figure.key.c_str(),
                            figure.quoted.c_str(), now.c_str(), figure.program.c_str());
                for (const std::string& arg : figure.arguments) std::printf(" %s", arg.c_str());
                std::printf(")\n");
            }
        }
        for (const std::string& name : figure.documents) {
            if (!documents.contains(name)) {
                const std::optional<std::string> text = ReadFile(source + "/" + name);
                documents[name] = text ? ReaderText(name, *text) : "";
            }
            ++quotes;
            if (!QuotesNumber(documents[name], figure.quoted)) {
                ++failures;
                std::printf("FAIL %s: %s does not quote %s\n", figure.key.c_str(), name.c_str(),
                            figure.quoted.c_str());
            }
        }
    }
    std::printf("%d figures measured again, %d quotes looked for, %d failures\n", measured, quotes,
                failures);
    return failures == 0 && measured > 0 && quotes > 0 ? 0 : 1;
}

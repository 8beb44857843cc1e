#include "hexinput.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "number_text.h"
#include "output.h"

namespace {
// Takes the first (up to) two bytes off the front of rest.
std::string TakeTwo(std::string& rest) {
    std::string field = rest.substr(0, 2);
    rest.erase(0, field.size());
    return field;
}

// A degree, minute or second field: 0 when empty, the low 16 bits of the integer read, or 0
// and the field's message line when it is not an integer.
std::int16_t ReadField(const std::string& field, std::string_view message) {
    if (field.empty()) return 0;
    const Parsed<std::int32_t> parsed = ParseInteger(field);
    if (parsed.error != 0) {
        WriteText(message);
        EndLine();
        return 0;
    }
    return static_cast<std::int16_t>(parsed.value);
}
} // namespace

Real48 Hexinput(std::string_view stringin) {
    std::string text(stringin);
    std::erase(text, ' ');

    const std::size_t point = text.find('.');
    const std::string HRSstring = text.substr(0, point);
    std::string rest = point == std::string::npos ? std::string() : text.substr(point + 1);
    const std::string MINSstring = TakeTwo(rest);
    const std::string SECSstring = TakeTwo(rest);
    const std::string SECSFRACstring = rest;

    const std::int16_t HRS = ReadField(HRSstring, "error in input of hexagesimal hours");
    const std::int16_t MINS = ReadField(MINSstring, "error in input of hexagesimal minutes");
    const std::int16_t SECS = ReadField(SECSstring, "error in input of hexagesimal seconds");

    // The fraction is read as the decimals of a real, so "." and an exponent are accepted. A
    // value too large for the 6-byte real ends the run in the conversion, before any message.
    Real48 SECSFRAC;
    if (!SECSFRACstring.empty()) {
        const Parsed<Extended> parsed = ParseReal<Extended>("." + SECSFRACstring);
        SECSFRAC = Real48::FromExtended(parsed.value);
        if (parsed.error != 0) {
            WriteText("error in input of hexagesimal second fraction");
            EndLine();
        }
    }

    const int sign = HRSstring.find('-') == std::string::npos ? 1 : -1;

    // Each step rounded in the extended real, in this order.
    const Extended minutes = Extended(MINS) / 60;
    const Extended seconds = Extended(SECS) / 3600;
    const Extended fraction = SECSFRAC.ToExtended() / 3600;
    const Extended HEX = Extended(HRS) + Extended(sign) * ((minutes + seconds) + fraction);
    return Real48::FromExtended(HEX);
}

#include "hexinput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "number_text.h"
#include "output.h"

namespace {
// Takes the first (up to) two bytes off the front of rest.
std::string_view TakeTwo(std::string_view& rest) {
    const std::string_view field = rest.substr(0, 2);
    rest.remove_prefix(field.size());
    return field;
}

// A degree, minute or second field: 0 when empty, the low 16 bits of the integer read, or 0
// and the field's message line when it is not an integer.
std::int16_t ReadField(std::string_view field, std::string_view message) {
    if (field.empty()) return 0;
    const Parsed<std::int32_t> parsed = ParseInteger(field);
    if (parsed.error != 0) {
        WriteText(message);
        EndLine();
        return 0;
    }
    return static_cast<std::int16_t>(parsed.value);
}
std::string_view WithoutBlanks(std::string_view text, char (&bytes)[kTextLimit]);
Parsed<Extended> ReadFraction(std::string_view digits);
} // namespace

Real48 Hexinput(std::string_view stringin) {
    char bytes[kTextLimit];
    const std::string_view text = WithoutBlanks(stringin, bytes);

    const std::size_t point = std::min(text.find('.'), text.size());
    const std::string_view HRSstring = text.substr(0, point);
    std::string_view rest = text.substr(std::min(point + 1, text.size()));
    const std::string_view MINSstring = TakeTwo(rest);
    const std::string_view SECSstring = TakeTwo(rest);
    const std::string_view SECSFRACstring = rest;

    const std::int16_t HRS = ReadField(HRSstring, "error in input of hexagesimal hours");
    const std::int16_t MINS = ReadField(MINSstring, "error in input of hexagesimal minutes");
    const std::int16_t SECS = ReadField(SECSstring, "error in input of hexagesimal seconds");

    Real48 SECSFRAC;
    if (!SECSFRACstring.empty()) {
        const Parsed<Extended> parsed = ReadFraction(SECSFRACstring);
        SECSFRAC = Real48::FromExtended(parsed.value);
        if (parsed.error != 0) {
            WriteText("error in input of hexagesimal second fraction");
            EndLine();
        }
    }

    const int sign = HRSstring.find('-') == std::string_view::npos ? 1 : -1;

    // Each step rounded in the extended real, in this order.
    const Extended minutes = Extended(MINS) / 60;
    const Extended seconds = Extended(SECS) / 3600;
    const Extended fraction = SECSFRAC.ToExtended() / 3600;
    const Extended HEX = Extended(HRS) + Extended(sign) * ((minutes + seconds) + fraction);
    return Real48::FromExtended(HEX);
}

namespace {
// The text without its blanks; a text holds at most kTextLimit bytes.
std::string_view WithoutBlanks(std::string_view text, char (&bytes)[kTextLimit]) {
    std::size_t size = 0;
    for (const char c : text)
        if (c != ' ' && size < kTextLimit) bytes[size++] = c;
    return {bytes, size};
}

// The fraction of a second is read as the decimals of a real, so "." and an exponent are
// accepted. A value too large for the 6-byte real ends the run in its conversion, before any
// message.
Parsed<Extended> ReadFraction(std::string_view digits) {
    char fraction[kTextLimit + 1] = {'.'};
    std::memcpy(fraction + 1, digits.data(), digits.size());
    return ParseReal<Extended>(std::string_view(fraction, digits.size() + 1));
}
} // namespace

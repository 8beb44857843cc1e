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
} // namespace

Real48 Hexinput(std::string_view stringin) {
    // The text without its blanks; a text holds at most kTextLimit bytes.
    char bytes[kTextLimit];
    std::size_t size = 0;
    for (const char c : stringin)
        if (c != ' ' && size < kTextLimit) bytes[size++] = c;
    const std::string_view text(bytes, size);

    const std::size_t point = std::min(text.find('.'), text.size());
    const std::string_view HRSstring(text.data(), point);
    std::string_view rest(text.data() + point, text.size() - point);
    if (!rest.empty()) rest.remove_prefix(1);
    const std::string_view MINSstring = TakeTwo(rest);
    const std::string_view SECSstring = TakeTwo(rest);
    const std::string_view SECSFRACstring = rest;

    const std::int16_t HRS = ReadField(HRSstring, "error in input of hexagesimal hours");
    const std::int16_t MINS = ReadField(MINSstring, "error in input of hexagesimal minutes");
    const std::int16_t SECS = ReadField(SECSstring, "error in input of hexagesimal seconds");

    // The fraction is read as the decimals of a real, so "." and an exponent are accepted. A
    // value too large for the 6-byte real ends the run in the conversion, before any message.
    Real48 SECSFRAC;
    if (!SECSFRACstring.empty()) {
        char fraction[kTextLimit + 1] = {'.'};
        std::memcpy(fraction + 1, SECSFRACstring.data(), SECSFRACstring.size());
        const Parsed<Extended> parsed =
            ParseReal<Extended>(std::string_view(fraction, SECSFRACstring.size() + 1));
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

#include "number_text.h"

FieldText IntegerText(std::int32_t value, int width) {
    // The magnitude in 32 unsigned bits, so that the most negative value has one too.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : value;
    char reversed[10];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    FieldText text;
    if (value < 0) text.Append('-');
    while (count > 0) text.Append(reversed[--count]);
    text.Align(width);
    return text;
}

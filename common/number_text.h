// Numbers as text and text as numbers: the pure rules shared by the output stream and the
// programs, with no output of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extended.h"
#include "field.h"
#include "real48.h"

// Decimal digits, a minus sign for a negative value, blanks in front up to width.
FieldText IntegerText(std::int32_t value, int width = 0);

// Fixed notation with the given decimals, rounded half up on the significant digits of the
// value: 18 rounded digits for the extended real, 12 cut-off digits for the 6-byte real.
FieldText FixedText(Extended value, int width, int decimals);
FieldText FixedText(Real48 value, int width, int decimals);

// A parse result: the value, and 0 or the 1-based position of the first byte that does not fit.
template <typename T> struct Parsed {
    T value;
    int error;
};

Parsed<std::int32_t> ParseInteger(std::string_view text);

// A text holds at most this many bytes: ParseReal finds a longer one invalid at the first beyond.
constexpr std::size_t kTextLimit = 255;

// ParseReal<Extended> reads in the extended engine, ParseReal<Real48> in the 6-byte engine.
template <typename T> Parsed<T> ParseReal(std::string_view text);
template <> Parsed<Extended> ParseReal<Extended>(std::string_view text);
template <> Parsed<Real48> ParseReal<Real48>(std::string_view text);

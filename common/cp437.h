// Code page 437: what each byte looks like, for showing bytes on a UTF-8 terminal.
#pragma once

#include <string_view>

// The UTF-8 text of the byte's glyph (0x00 a blank, 0x09 U+25CB, 0xF8 the degree sign).
std::string_view Cp437Glyph(unsigned char byte);

// Whether the locale's character set is UTF-8, judged from LC_ALL, LC_CTYPE and LANG as
// setlocale would pick them, without loading the locale.
bool LocaleIsUtf8();

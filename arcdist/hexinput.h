// One DD.MMSS angle argument read as decimal degrees.
#pragma once

#include <string_view>

#include "real48.h"

// Cuts the text (blanks removed) into degrees, two digits of minutes, two of seconds and the
// fraction of a second, reads each field and returns HRS + sign * (MINS/60 + SECS/3600 +
// SECSFRAC/3600), where the sign comes from a minus sign in the degrees field alone. A field
// that cannot be read counts as 0 and gets its message line; the run never stops on bad input.
// Of a text longer than a command tail, the first kTextLimit bytes that are not blanks are read.
Real48 Hexinput(std::string_view stringin);

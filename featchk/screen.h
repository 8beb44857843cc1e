// The screen of featchk: the controlling terminal, or standard output when there is none.
//
// The terminal is taken for the run: a run that finds another one using it waits for that one
// to end; its settings are changed so that a line feed goes one row down without returning to
// the left edge and typed keys are not echoed; it is cleared. Its settings are given back at
// every end of the run, and while the run is stopped. A keyboard break shows "^C" and a line end
// after the pieces of the report already written, throwing away typed-ahead keys.
#pragma once

#include "output.h"

// Where a refused write of the report is reported; fixed so that the failure report stays the
// same from build to build.
inline constexpr Location kScreenWriteFailed{0x0002, 0x0010};

// Takes the screen and returns its stream; a file or a pipe gets a large buffer, and with
// write_behind each full buffer is written on a thread of its own while the next one fills.
OutputStream& OpenScreen(bool write_behind);

// The screen of featchk: the controlling terminal, or standard output when there is none.
//
// Output is written in statements as on the library's stream: pieces (texts, record bytes,
// numbers) are collected and a line end completes the statement. A terminal or other character
// device gets each statement at once; a file or a pipe gets a large buffer. A keyboard break is
// noticed after the next piece: "^C" and a line end are shown and the run ends with status 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run.h"

// Takes the screen: the terminal's settings are changed for the run only, and it is cleared.
void OpenScreen();

// The program's own texts, plain ASCII.
void ScreenText(std::string_view text);

// Bytes of a record. A terminal shows each as its code page 437 glyph; only the bell, the
// backspace and the line feed act on it. Standard output gets the bytes as they are.
void ScreenRecord(std::string_view bytes);

void ScreenNumber(std::uint64_t value);

// The line end CR LF, completing the statement; a failed write ends the run with its report.
void ScreenEndLine();

// Room for up to size bytes laid out straight into the buffer of a file or a pipe, which hands
// nothing on before the buffer is full; nullptr for a terminal or other character device, after a
// refused write or a keyboard break, and the pieces are then to be written one by one.
char* ScreenRoom(std::size_t size);

// Takes the first size bytes laid out in the room; false, taking nothing, when a keyboard break
// turned up meanwhile, so that the pieces are written one by one and the break noticed after the
// first. (A file of faulty records has tens of millions of pieces.)
bool ScreenTake(std::size_t size);

// Hands on everything still collected; a failed write ends the run with its report.
void ScreenFlush();

// Gives the terminal its settings back and ends the run with the status.
[[noreturn]] void ScreenEnd(int status);

// Hands on what is collected (a failure then goes unreported), gives the terminal its settings
// back and ends the run with the failure report.
[[noreturn]] void ScreenFailure(int code, Location where);

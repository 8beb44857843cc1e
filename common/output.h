// The output stream: items are appended, and a statement is completed by EndLine or EndWrite.
//
// A character device gets each completed statement at once; a file or a pipe gets a 128-byte
// buffer handed on whenever it fills. A refused write leaves a failure pending: the rest of the
// statement appends nothing and completing the statement ends the run with RunFailure.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

class Real48;

void WriteText(std::string_view text);
void WriteChar(char byte);
void WriteInteger(std::int32_t value, int width = 0);
void WriteFixed(long double value, int width, int decimals);
void WriteFixed(Real48 value, int width, int decimals);
void EndLine(std::source_location where = std::source_location::current());
void EndWrite(std::source_location where = std::source_location::current());

// Hands on whatever is buffered, as the run ends; returns the failure code of a failed write,
// or of one still pending, else 0.
int FlushOutput();

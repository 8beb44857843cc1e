// The output stream: items are appended, and a statement is completed by EndLine or EndWrite.
//
// A character device gets each completed statement at once; a file or a pipe gets a 128-byte
// buffer handed on whenever it fills. A refused write leaves a failure pending: the rest of the
// statement appends nothing and completing the statement ends the run with RunFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

class Extended;
class Real48;

void WriteText(std::string_view text);
void WriteChar(char byte);
void WriteInteger(std::int32_t value, int width = 0);
void WriteFixed(Extended value, int width, int decimals);
void WriteFixed(Real48 value, int width, int decimals);
void EndLine(std::source_location where = std::source_location::current());
void EndWrite(std::source_location where = std::source_location::current());

// Hands on whatever is buffered, as the run ends; returns the failure code of a failed write,
// or of one still pending, else 0.
int FlushOutput();

// Writes all of data to the descriptor, retrying after a signal; returns 0 or the failure code
// (101 for a full disk or a write that hands on nothing, else the error number).
int WriteAll(int fd, const char* data, std::size_t size);

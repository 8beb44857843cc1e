// Records of the feature data file, cut from a stream of bytes.
//
// A carriage return ends a record, and a line feed right after it belongs to the line end; any
// other line feed is an ordinary byte. The first 0x1A byte or the physical end ends the data. A
// record keeps the first 255 bytes of its line; the rest of the line is skipped. A last line
// without a line end is still a record. The stream is read in large blocks, so memory stays the
// same whatever its size.
#pragma once

#include <string_view>

// Reads records from fd from its current position on, forgetting any earlier stream.
void StartRecords(int fd);

// The next record, valid until the next call; false at the end of the data. A failed read ends
// the run.
bool NextRecord(std::string_view& record);

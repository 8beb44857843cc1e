// The feature data file ./Vantrel.doc, read as records.
//
// A carriage return ends a record, and a line feed right after it belongs to the line end; any
// other line feed is an ordinary byte. The first 0x1A byte or the physical end ends the data. A
// record keeps the first 255 bytes of its line; the rest of the line is skipped. A last line
// without a line end is still a record. The file is read in large blocks, so memory stays the
// same whatever the file's size.
#pragma once

#include <cstdint>
#include <string_view>

// Opens the data file; when no file has exactly its name, one that matches it ignoring case. A
// file that cannot be opened ends the run before anything is shown; a read that fails (a folder
// of that name fails at its first) ends it after what is already shown, before the record being
// read is judged.
void OpenDataFile(bool read_ahead);

// Reads the records of fd from its current position on, forgetting any earlier stream; the data
// file is read this way once opened. With read_ahead, a regular file longer than a block is read
// on two threads.
void StartRecords(int fd, bool read_ahead);

// Goes past the next records as far as a fast sweep proves them well formed, and returns their
// number. A record that is not well formed is never skipped.
std::uint64_t SkipWellFormed();

// The next record, valid until the next call; false at the end of the data. A failed read ends
// the run.
bool NextRecord(std::string_view& record);

// A failed close ends the run.
void CloseDataFile();

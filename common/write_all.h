// The one way bytes are handed to a descriptor, by the output streams and their background writer.
#pragma once

#include <cstddef>

// Writes all of data to the descriptor, retrying after a signal; returns 0 or the failure code
// of the write that failed (a write that hands on nothing and reports no error is a full disk).
int WriteAll(int fd, const char* data, std::size_t size);

// A regular data file read by a helper thread a block ahead: the kernel copies the next block
// while the current one is checked. The helper makes the same reads, in the same order, as the
// reader would; each read's result is handed over only when the reader comes to it, so that the
// end of the data and a failed read are met at the same point of the run as without the helper.
// Other files (a pipe, a terminal) are read by the reader itself, when it needs the data.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Room a read takes at most.
inline constexpr std::size_t kReadSize = 256 * 1024;

// Starts reading fd ahead from its current offset when it is a regular file; false otherwise.
// Reading ahead of an earlier file ends first.
bool StartReadAhead(int fd);

// The next read's result: the number of bytes, now at data and valid until the next call, 0 at
// the end of the file, or -1 with errno set. Once it has given 0 or -1, reading ahead has ended.
ssize_t NextRead(const char*& data);

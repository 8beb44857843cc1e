#include "write_all.h"

#include <cerrno>
#include <unistd.h>

#include "failure_codes.h"

int WriteAll(int fd, const char* data, std::size_t size) {
    // A write may hand on part of the bytes (a signal, a pipe, a file-size limit); the rest is
    // tried again, and the write that then fails says why.
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return WriteFailureCode(errno);
        }
        if (written == 0) return failure::kDiskFull;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

#include "output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "cp437.h"
#include "number_text.h"
#include "run.h"

namespace {
constexpr std::size_t kBufferSize = 128;

struct Stream {
    bool ready = false;
    bool character_device = false; // each completed statement is handed on at once
    bool show_glyphs = false;      // a UTF-8 terminal is shown code page 437 glyphs
    int pending = 0;               // failure code waiting for the statement's end
    std::size_t used = 0;
    char buffer[kBufferSize];
};

Stream stream;

Stream& Ready() {
    if (!stream.ready) {
        struct stat status;
        stream.character_device = fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
        stream.show_glyphs = stream.character_device && isatty(STDOUT_FILENO) && LocaleIsUtf8();
        stream.ready = true;
    }
    return stream;
}

// A terminal is shown the glyph of every byte above 0x7F; files and pipes get the bytes.
int HandOnBytes(const char* data, std::size_t size) {
    if (!stream.show_glyphs) return WriteAll(STDOUT_FILENO, data, size);
    std::string shown;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80)
            shown += static_cast<char>(byte);
        else
            shown += Cp437Glyph(byte);
    }
    return WriteAll(STDOUT_FILENO, shown.data(), shown.size());
}

int HandOnBuffer() {
    const int code = HandOnBytes(stream.buffer, stream.used);
    stream.used = 0;
    return code;
}

void Append(const char* data, std::size_t size) {
    Stream& s = Ready();
    while (size > 0 && s.pending == 0) {
        const std::size_t room = std::min(size, kBufferSize - s.used);
        std::memcpy(s.buffer + s.used, data, room);
        s.used += room;
        data += room;
        size -= room;
        if (s.used == kBufferSize) s.pending = HandOnBuffer();
    }
}

void CompleteStatement(std::source_location where) {
    Stream& s = Ready();
    if (s.character_device && s.pending == 0) s.pending = HandOnBuffer();
    if (s.pending != 0) RunFailure(s.pending, Here(where));
}
} // namespace

int WriteAll(int fd, const char* data, std::size_t size) {
    // A write may hand on part of the bytes (a signal, a pipe); the rest is tried again, and if
    // that fails, the write that came up short is what failed: the disk is full.
    bool came_up_short = false;
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (came_up_short || errno == ENOSPC || errno == EDQUOT) return failure::kDiskFull;
            return errno;
        }
        if (written == 0) return failure::kDiskFull;
        came_up_short = static_cast<std::size_t>(written) < size;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

void WriteText(std::string_view text) {
    Append(text.data(), text.size());
}

void WriteChar(char byte) {
    Append(&byte, 1);
}

void WriteInteger(std::int32_t value, int width) {
    WriteText(IntegerText(value, width));
}

void WriteFixed(Extended value, int width, int decimals) {
    WriteText(FixedText(value, width, decimals));
}

void WriteFixed(Real48 value, int width, int decimals) {
    WriteText(FixedText(value, width, decimals));
}

void EndLine(std::source_location where) {
    WriteText("\r\n");
    CompleteStatement(where);
}

void EndWrite(std::source_location where) {
    CompleteStatement(where);
}

int FlushOutput() {
    if (stream.pending == 0 && stream.used > 0) stream.pending = HandOnBuffer();
    return stream.pending;
}

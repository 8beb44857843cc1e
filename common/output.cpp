#include "output.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "cp437.h"
#include "number_text.h"

namespace {
// Whether a terminal shows a byte of data as it is or acts on it as the console does: printable
// ASCII, and the bell, the backspace and the line feed.
bool ActsAsOnTheConsole(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == 0x07 || byte == 0x08 || byte == 0x0A;
}
} // namespace

void OutputStream::Open(int fd, char* buffer, std::size_t capacity, bool break_shows, char* spare) {
    fd_ = fd;
    buffer_ = buffer;
    spare_ = spare;
    capacity_ = capacity;
    break_shows_ = break_shows;
    struct stat status;
    each_statement_ = fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
    // A terminal is a character device; files and pipes need not ask.
    if (each_statement_ && isatty(fd)) shown_ = LocaleIsUtf8() ? Shown::kUtf8Glyphs : Shown::kAscii;
    in_place_ = !each_statement_;
    if (each_statement_) spare_ = nullptr;
}

void OutputStream::AppendRest(std::string_view bytes, bool data) {
    if (pending_ != 0) return;
    if (shown_ != Shown::kBytes) return AppendShown(bytes, data);
    std::size_t used = used_.load(std::memory_order_relaxed);
    // The buffer fills inside this item and is handed on full; a break waits for the item's end,
    // so that no part of an item is shown alone.
    if (break_shows_) HoldBreak();
    while (pending_ == 0 && bytes.size() > capacity_ - used) {
        const std::size_t room = capacity_ - used;
        std::memcpy(buffer_ + used, bytes.data(), room);
        bytes.remove_prefix(room);
        Commit(capacity_);
        Flush(true);
        used = 0;
    }
    if (pending_ == 0) {
        std::memcpy(buffer_ + used, bytes.data(), bytes.size());
        Commit(used + bytes.size());
    }
    if (break_shows_) ReleaseBreak();
}

// A terminal: byte by byte, each as it is shown.
void OutputStream::AppendShown(std::string_view bytes, bool data) {
    std::size_t used = used_.load(std::memory_order_relaxed);
    bool held = false;
    for (const char& c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        std::string_view shown(&c, 1);
        if (data ? !ActsAsOnTheConsole(byte) : byte >= 0x80) {
            if (shown_ == Shown::kUtf8Glyphs)
                shown = Cp437Glyph(byte);
            else if (data)
                shown = "?";
        }
        if (shown.size() > capacity_ - used) {
            if (break_shows_ && !held) HoldBreak();
            held = true;
            Commit(used);
            if (Flush(true) != 0) break;
            used = 0;
        }
        std::memcpy(buffer_ + used, shown.data(), shown.size());
        used += shown.size();
    }
    if (pending_ == 0) Commit(used);
    if (break_shows_ && held) ReleaseBreak();
}

// Called with the break held. With a spare buffer and more to come, the buffer goes to the
// background once the one before is written; else it is written here.
int OutputStream::Flush(bool going_on) {
    const std::size_t used = used_.load(std::memory_order_relaxed);
    if (Settle() == 0 && used > 0) {
        if (going_on && spare_ != nullptr && background_.Start(fd_, buffer_, used))
            std::swap(buffer_, spare_);
        else
            pending_ = WriteAll(fd_, buffer_, used);
    }
    Commit(0);
    return pending_;
}

int OutputStream::HandOn(bool going_on) {
    if (break_shows_) HoldBreak();
    Flush(going_on);
    if (break_shows_) ReleaseBreak();
    return pending_;
}

void OutputStream::HandOnAtBreak() {
    if (pending_ == 0) pending_ = background_.WaitAtSignal();
    const std::size_t used = used_.load(std::memory_order_relaxed);
    if (pending_ == 0 && used > 0) WriteAll(fd_, buffer_, used);
    Commit(0);
}

OutputStream& StandardOutput() {
    static OutputStream stream;
    static char buffer[128];
    static bool opened = false;
    if (!opened) {
        opened = true;
        stream.Open(STDOUT_FILENO, buffer, sizeof buffer, false);
        AtRunEnd({.hand_on = [] { return StandardOutput().HandOn(); }});
    }
    return stream;
}

void WriteText(std::string_view text) {
    StandardOutput().Put(text);
}

void WriteChar(char byte) {
    StandardOutput().Put({&byte, 1});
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

void EndLine(CallSite where) {
    WriteText("\r\n");
    EndWrite(where);
}

void EndWrite(CallSite where) {
    if (const int code = StandardOutput().Complete(); code != 0) RunFailure(code, Here(where));
}

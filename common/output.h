// Output streams: bytes collected in a buffer and handed on to a descriptor in statements.
//
// Items are appended to a stream, and a statement is completed by Complete. A character
// device (a terminal, /dev/null) gets each completed statement at once; a file or a pipe gets the
// buffer whenever it fills, and the rest as the run ends. A refused write leaves a failure
// pending: the rest of the statement appends nothing and completing the statement ends the run
// with RunFailure.
//
// Glyphs: files and pipes get every byte as it stands. A terminal is shown what the bytes mean:
// text above 0x7F as its code page 437 glyph when the locale is UTF-8; and of data taken from
// input, only the bell, the backspace and the line feed act on it, every other byte outside
// printable ASCII is shown as its glyph (or "?" when the locale is not UTF-8), so that no data can
// send the terminal a control sequence.
//
// arcdist and vek write to standard output through the library's stream of 128 bytes
// (WriteText and the rest below); featchk writes its screen through a larger one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "background_write.h"
#include "run.h"
#include "write_all.h"

class OutputStream {
  public:
    // Writes to fd through buffer[0, capacity). With break_shows, a keyboard break hands on the
    // pieces already appended (RunEnd::at_break calls HandOnAtBreak). With a spare buffer of the
    // same capacity, a file or a pipe is handed each full buffer by a thread of its own while the
    // other fills: the bytes, and where a refused write ends them, stay the same.
    void Open(int fd, char* buffer, std::size_t capacity, bool break_shows, char* spare = nullptr);

    // The program's own text.
    void Put(std::string_view text) { Append(text, false); }
    // Bytes taken from input.
    void PutData(std::string_view bytes) { Append(bytes, true); }
    // Completes the statement; returns the pending failure code, which the caller ends the run
    // with, else 0.
    int Complete() { return each_statement_ && pending_ == 0 ? HandOn() : pending_; }

    // Room for up to size bytes laid out straight into the buffer of a file or a pipe, which
    // hands nothing on before the buffer is full; nullptr for a character device or after a
    // refused write: the items are then to be appended one by one. Take appends the first size
    // bytes laid out. Each item appended, and each Take, is whole or not there at all for a
    // keyboard break.
    char* Room(std::size_t size) {
        if (!in_place_) return nullptr;
        if (used_.load(std::memory_order_relaxed) + size > capacity_) HandOn(true);
        return pending_ == 0 ? buffer_ + used_.load(std::memory_order_relaxed) : nullptr;
    }
    void Take(std::size_t size) {
        used_.store(used_.load(std::memory_order_relaxed) + size, std::memory_order_release);
    }

    // Hands on everything appended; returns the pending failure code, else 0. Only to go on
    // appending may the writing go on in the background.
    int HandOn(bool going_on = false);
    // Waits until what was handed on in the background is written; returns the pending failure
    // code, else 0.
    int Settle() {
        if (pending_ == 0) pending_ = background_.Wait();
        return pending_;
    }
    // The same inside the keyboard break's signal handler, a failure ignored.
    void HandOnAtBreak();

    int fd() const { return fd_; }

  private:
    enum class Shown { kBytes, kUtf8Glyphs, kAscii };
    // Most items go straight into a buffer with room for them.
    void Append(std::string_view bytes, bool data) {
        const std::size_t used = used_.load(std::memory_order_relaxed);
        if (shown_ == Shown::kBytes && pending_ == 0 && bytes.size() <= capacity_ - used) {
            std::memcpy(buffer_ + used, bytes.data(), bytes.size());
            Commit(used + bytes.size());
        } else {
            AppendRest(bytes, data);
        }
    }
    void AppendRest(std::string_view bytes, bool data);
    void AppendShown(std::string_view bytes, bool data);
    int Flush(bool going_on);
    void Commit(std::size_t used) { used_.store(used, std::memory_order_release); }

    int fd_ = -1;
    char* buffer_ = nullptr;
    char* spare_ = nullptr; // while the buffer before is written in the background
    BackgroundWrite background_;
    std::size_t capacity_ = 0;
    // Read by the keyboard break's handler: bytes below it are whole items.
    std::atomic<std::size_t> used_ = 0;
    int pending_ = 0;
    bool each_statement_ = false;
    bool in_place_ = false;
    bool break_shows_ = false;
    Shown shown_ = Shown::kBytes;
};

// Standard output's stream of 128 bytes, opened at its first use.
OutputStream& StandardOutput();

class Extended;
class Real48;

void WriteText(std::string_view text);
void WriteChar(char byte);
void WriteInteger(std::int32_t value, int width = 0);
void WriteFixed(Extended value, int width, int decimals);
void WriteFixed(Real48 value, int width, int decimals);
void EndLine(CallSite where = CallSite::Current());
void EndWrite(CallSite where = CallSite::Current());

#include "screen.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "cp437.h"
#include "output.h"

namespace {
// A file or a pipe is handed the report in pieces this large, for speed. The largest piece is a
// record of 255 glyphs of up to 3 bytes each.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kLargestPiece = 3 * 255;

// Fixed so that the failure report stays the same from build to build.
constexpr Location kWriteFailed{0x0002, 0x0010};

int screen = STDOUT_FILENO;
bool terminal = false;       // screen is the controlling terminal, its settings saved
bool glyphs = false;         // the terminal takes UTF-8: record bytes as code page 437 glyphs
bool each_statement = false; // a character device: each completed statement is handed on
termios saved;
volatile std::sig_atomic_t broken = 0;
int pending = 0; // failure code of a refused write, waiting for the statement's end
std::size_t used = 0;
char buffer[kBufferSize];

void HandOn() {
    if (pending == 0 && used > 0) pending = WriteAll(screen, buffer, used);
    used = 0;
}

// Room for one piece; a failed hand-over leaves nothing to append to.
bool Room(std::size_t size) {
    if (used + size > kBufferSize) HandOn();
    return pending == 0;
}

void Append(std::string_view text) {
    if (!Room(text.size())) return;
    std::memcpy(buffer + used, text.data(), text.size());
    used += text.size();
}

void Restore() {
    if (terminal) tcsetattr(screen, TCSADRAIN, &saved);
}

void OnBreak(int) {
    broken = 1;
}

// A signal that ends the run gives the terminal its settings back first.
void OnEnd(int signal) {
    tcsetattr(screen, TCSANOW, &saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Catch(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// The keyboard break takes effect once a piece has been written.
void AfterPiece() {
    if (!broken) return;
    HandOn();
    if (terminal) tcflush(screen, TCIFLUSH);
    WriteAll(screen, "^C\r\n", 4);
    Restore();
    EndRun(255);
}

// Whether the terminal shows a byte as it is, or acts on it as the console does.
bool Plain(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == 0x07 || byte == 0x08 || byte == 0x0A;
}
} // namespace

void OpenScreen() {
    // Caught before the terminal's settings change, so that a break at any point restores them.
    Catch(SIGINT, OnBreak);
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && tcgetattr(tty, &saved) == 0) {
        screen = tty;
        terminal = true;
        each_statement = true;
        glyphs = LocaleIsUtf8();
        for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) Catch(signal, OnEnd);
        // A line feed moves one row down without going back to the left edge. Keys are not
        // echoed, Ctrl-C among them, as the keyboard is not read: the screen shows the report
        // only. A break does not throw away what is already written.
        termios run = saved;
        run.c_oflag &= ~(ONLCR | OCRNL);
        run.c_lflag &= ~(ECHO | ECHOCTL);
        run.c_lflag |= NOFLSH;
        tcsetattr(tty, TCSADRAIN, &run);
    } else {
        if (tty >= 0) close(tty);
        struct stat status;
        each_statement = fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
    }
    if (terminal) Append("\x1b[2J\x1b[H");
    AfterPiece();
}

void ScreenText(std::string_view text) {
    Append(text);
    AfterPiece();
}

void ScreenRecord(std::string_view bytes) {
    if (!terminal) return ScreenText(bytes);
    if (!Room(kLargestPiece)) return AfterPiece();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (Plain(byte)) {
            buffer[used++] = c;
        } else {
            const std::string_view shown = glyphs ? Cp437Glyph(byte) : "?";
            std::memcpy(buffer + used, shown.data(), shown.size());
            used += shown.size();
        }
    }
    AfterPiece();
}

void ScreenNumber(std::uint64_t value) {
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    ScreenText({digits, static_cast<std::size_t>(end - digits)});
}

void ScreenEndLine() {
    Append("\r\n");
    if (each_statement) HandOn();
    if (pending != 0) ScreenFailure(pending, kWriteFailed);
    AfterPiece();
}

char* ScreenRoom(std::size_t size) {
    if (each_statement || terminal || broken || !Room(size)) return nullptr;
    return buffer + used;
}

bool ScreenTake(std::size_t size) {
    if (broken) return false;
    used += size;
    return true;
}

void ScreenFlush() {
    HandOn();
    if (pending != 0) ScreenFailure(pending, kWriteFailed);
}

void ScreenEnd(int status) {
    Restore();
    EndRun(status);
}

void ScreenFailure(int code, Location where) {
    HandOn();
    Restore();
    RunFailure(code, where);
}

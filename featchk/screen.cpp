#include "screen.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A file or a pipe is handed the report in pieces this large, for speed.
constexpr std::size_t kBufferSize = 256 * 1024;
char buffer[kBufferSize];
char spare[kBufferSize];
OutputStream screen;

int terminal = -1; // the controlling terminal, its settings saved
termios saved;
termios during_run;

// Opens the device node of the terminal that /dev/tty stands for: /dev/tty itself is one node
// for every terminal, so a lock on it would make runs on different terminals wait for each other.
int OpenOwnNode(int tty) {
    unsigned int device;
    if (ioctl(tty, TIOCGDEV, &device) != 0) return -1;
    for (const char* folder : {"/dev/pts", "/dev"}) {
        DIR* listing = opendir(folder);
        if (listing == nullptr) continue;
        int node = -1;
        while (const dirent* entry = readdir(listing)) {
            struct stat status;
            if (fstatat(dirfd(listing), entry->d_name, &status, 0) == 0 &&
                S_ISCHR(status.st_mode) && status.st_rdev == device) {
                node = openat(dirfd(listing), entry->d_name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
                break;
            }
        }
        closedir(listing);
        if (node >= 0) return node;
    }
    return -1;
}

// Waits, in the foreground, until no other run uses the terminal: two runs would interleave
// their reports, and the second would save the first one's settings as the terminal's own.
void WaitForTheTerminal(int tty) {
    // Draining the terminal's output from the background stops the process until it is in the
    // foreground, as setting it would, but changes nothing: settings read before the stop and
    // set after it would undo what the shell set meanwhile. The wait for the terminal comes only
    // then, so that a stopped run never holds it.
    tcdrain(tty);
    const int node = OpenOwnNode(tty);
    if (node < 0) return;
    while (flock(node, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Held until the process ends, after the settings are given back.
}

void GiveBack() {
    tcsetattr(terminal, TCSADRAIN, &saved);
}

void TakeAgain() {
    tcsetattr(terminal, TCSADRAIN, &during_run);
}

void ShowBreak() {
    screen.HandOnAtBreak();
    if (terminal >= 0) tcflush(terminal, TCIFLUSH);
    WriteAll(screen.fd(), "^C\r\n", 4);
}
} // namespace

OutputStream& OpenScreen(bool write_behind) {
    int fd = STDOUT_FILENO;
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && tcgetattr(tty, &saved) == 0) {
        WaitForTheTerminal(tty);
        tcgetattr(tty, &saved);
        fd = terminal = tty;
        // A line feed moves one row down without going back to the left edge. Keys are not
        // echoed, Ctrl-C among them, as the keyboard is not read: the screen shows the report
        // only. A break does not throw away what is already written.
        during_run = saved;
        during_run.c_oflag &= ~(ONLCR | OCRNL);
        during_run.c_lflag &= ~(ECHO | ECHOCTL);
        during_run.c_lflag |= NOFLSH;
    } else if (tty >= 0) {
        close(tty);
    }
    screen.Open(fd, buffer, kBufferSize, true, write_behind ? spare : nullptr);
    RunEnd end{.hand_on = [] { return screen.HandOn(); },
               .handed_on_failure =
                   [] {
                       return Failure{screen.Settle(), kScreenWriteFailed};
                   },
               .at_break = ShowBreak};
    if (terminal >= 0) {
        end.give_back = GiveBack;
        end.take_again = TakeAgain;
    }
    AtRunEnd(end);
    if (terminal >= 0) {
        TakeAgain();
        screen.Put("\x1b[2J\x1b[H");
    }
    return screen;
}

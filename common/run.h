// The run: its start, its ways to end, the keyboard break and the failure report.
//
// Layers, each calling only those below it: the command line (arguments.h), the signals
// (signals.h) and the failure codes (failure_codes.h); then the run; then the output streams
// (output.h); then the programs, featchk's screen among them. A layer that holds something for
// the end of the run (output not yet handed on, a terminal's changed settings) registers it with
// AtRunEnd, and the run calls what is registered as it ends, never a layer above by name.
#pragma once

#include <csignal>
#include <cstdint>

#include "failure_codes.h"

// Where a failing operation was requested, shown as SSSS:OOOO in the failure report.
struct Location {
    std::uint16_t segment;
    std::uint16_t offset;
};

// The place that called a routine, caught by a default argument `CallSite::Current()` at the
// caller. Built on the builtins every supported compiler has, as <source_location> is not: the
// standard library leaves std::source_location out for a compiler without its own builtin
// (clang 14 with libstdc++ 12).
struct CallSite {
    static constexpr CallSite Current(const char* file = __builtin_FILE(),
                                      std::uint_least32_t line = __builtin_LINE()) noexcept {
        return {file, line};
    }
    const char* file;
    std::uint_least32_t line;
};

// The segment is fixed per source file and the offset is the line, so each place in the
// program that can fail reports its own value.
Location Here(CallSite where = CallSite::Current());

// A failure as the report shows it: its code and where it was requested; code 0 for none.
struct Failure {
    int code = 0;
    Location where{};
};

// What a layer holds for the end of the run; any routine may be missing. The last registered is
// called first. Every routine but hand_on may run inside a signal handler, so uses only
// async-signal-safe calls.
struct RunEnd {
    // Hands on the output still held; returns the failure code of a failed write, else 0.
    int (*hand_on)() = nullptr;
    // Waits for output already handed on to be written and returns the failure of that write:
    // it came first in the report's order, so that failure is the one the run ends with.
    Failure (*handed_on_failure)() = nullptr;
    // Shows what a keyboard break shows; without one the break shows nothing.
    void (*at_break)() = nullptr;
    // Gives back settings changed outside the process, at every end of the run and whenever a
    // signal ends or stops the process; take_again changes them again once it continues.
    void (*give_back)() = nullptr;
    void (*take_again)() = nullptr;
};
void AtRunEnd(const RunEnd& end);

// Sets up the run: the command line and the signals. A keyboard break ends the run with 255
// and no failure report: at once, or, while the break is held, as soon as it is released.
void StartRun(int argc, char** argv);

// While output that a break would show is being handed on, the break waits, so that nothing is
// handed on twice. (Inline: a terminal's report holds it at every line.)
struct BreakState {
    volatile std::sig_atomic_t held = 0;
    volatile std::sig_atomic_t waiting = 0;
};
extern BreakState break_state;
void EndRunAtBreak();
inline void HoldBreak() {
    break_state.held = 1;
}
inline void ReleaseBreak() {
    break_state.held = 0;
    if (break_state.waiting) EndRunAtBreak();
}

// Hands on what is held and exits with status. Output lost at this point is a failure like any
// other: the run then ends with RunFailure at the caller's location, never as a success.
[[noreturn]] void EndRun(int status, CallSite where = CallSite::Current());

// Ends the run with the first failure in the report's order: a write already handed on that
// failed, else this one. Hands on what is held (a failure then goes unreported), gives the
// settings back, writes "Runtime error NNN at SSSS:OOOO." to standard output and exits with the
// code.
[[noreturn]] void RunFailure(int code, Location where);

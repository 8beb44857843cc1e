#include "run.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "arguments.h"
#include "signals.h"

namespace {
// 16-bit FNV-1a of the file's base name: stable across build folders and machines.
std::uint16_t SegmentOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (const char byte : path) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// The standard output stream and featchk's screen register, with room to spare.
constexpr int kMostEnds = 4;
RunEnd ends[kMostEnds];
volatile std::sig_atomic_t registered = 0;

void GiveBack() {
    for (int i = registered - 1; i >= 0; --i)
        if (ends[i].give_back != nullptr) ends[i].give_back();
}

void TakeAgain() {
    for (int i = 0; i < registered; ++i)
        if (ends[i].take_again != nullptr) ends[i].take_again();
}

// Returns the failure code of the first that failed, else 0.
int HandOnAll() {
    int code = 0;
    for (int i = registered - 1; i >= 0; --i)
        if (ends[i].hand_on != nullptr)
            if (const int failed = ends[i].hand_on(); code == 0) code = failed;
    return code;
}

void OnBreak() {
    if (break_state.held)
        break_state.waiting = 1;
    else
        EndRunAtBreak();
}
} // namespace

BreakState break_state;

// What is registered shows the break, the settings are given back, status 255.
void EndRunAtBreak() {
    BlockSignals();
    for (int i = registered - 1; i >= 0; --i)
        if (ends[i].at_break != nullptr) ends[i].at_break();
    GiveBack();
    _exit(255);
}

Location Here(CallSite where) {
    return {SegmentOf(where.file), static_cast<std::uint16_t>(where.line)};
}

void AtRunEnd(const RunEnd& end) {
    if (registered == kMostEnds) std::abort();
    ends[registered] = end;
    std::atomic_signal_fence(std::memory_order_release);
    registered = registered + 1;
    if (end.give_back != nullptr || end.take_again != nullptr) CatchLeaving(GiveBack, TakeAgain);
}

void StartRun(int argc, char** argv) {
    SetCommandLine(argc, argv);
    CatchSignals(OnBreak);
}

void EndRun(int status, CallSite where) {
    BlockSignals();
    if (const int code = HandOnAll(); code != 0) RunFailure(code, Here(where));
    GiveBack();
    std::exit(status);
}

void RunFailure(int code, Location where) {
    BlockSignals();
    for (int i = registered - 1; i >= 0; --i)
        if (ends[i].handed_on_failure != nullptr)
            if (const Failure earlier = ends[i].handed_on_failure(); earlier.code != 0) {
                code = earlier.code;
                where = earlier.where;
                break;
            }
    HandOnAll();
    GiveBack();
    char report[48];
    const int length = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n",
                                     code, where.segment, where.offset);
    // The report is the last word; if it cannot be written either, the exit status still says it.
    [[maybe_unused]] const ssize_t written =
        write(STDOUT_FILENO, report, static_cast<std::size_t>(length));
    std::exit(code);
}

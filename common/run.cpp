#include "run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "arguments.h"
#include "output.h"

namespace {
// 16-bit FNV-1a of the file's base name: stable across build folders and machines.
std::uint16_t SegmentOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (const char byte : path) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// The keyboard break ends the run at once, with no report.
void OnBreak(int) {
    _exit(255);
}
} // namespace

Location Here(std::source_location where) {
    return {SegmentOf(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

void StartRun(int argc, char** argv) {
    SetCommandLine(argc, argv);
    std::signal(SIGINT, OnBreak);
    // A vanished reader or a file-size limit is reported as a failed write, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void EndRun(int status, std::source_location where) {
    if (const int code = FlushOutput(); code != 0) RunFailure(code, Here(where));
    std::exit(status);
}

void RunFailure(int code, Location where) {
    FlushOutput();
    char report[48];
    const int length = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n",
                                     code, where.segment, where.offset);
    // The report is the last word; if it cannot be written either, the exit status still says it.
    [[maybe_unused]] const ssize_t written =
        write(STDOUT_FILENO, report, static_cast<std::size_t>(length));
    std::exit(code);
}

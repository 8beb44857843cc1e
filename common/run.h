// The run: its start, its two ways to end, and the failure report.
#pragma once

#include <cstdint>
#include <source_location>

// Where a failing operation was requested, shown as SSSS:OOOO in the failure report.
struct Location {
    std::uint16_t segment;
    std::uint16_t offset;
};

// The segment is fixed per source file and the offset is the line, so each place in the
// program that can fail reports its own value.
Location Here(std::source_location where = std::source_location::current());

// Sets up the run: the command line, how standard output is handed on, the keyboard break
// (SIGINT ends the run with 255), and SIGPIPE and SIGXFSZ ignored so that a write to a vanished
// reader or past the file-size limit fails and is reported.
void StartRun(int argc, char** argv);

// Hands on what is still buffered and exits with status. Output lost at this point is a failure
// like any other: the run then ends with RunFailure at the caller's location, never as a success.
[[noreturn]] void EndRun(int status, std::source_location where = std::source_location::current());

// Hands on what is buffered, writes "Runtime error NNN at SSSS:OOOO." and exits with code.
[[noreturn]] void RunFailure(int code, Location where);

// Failure codes the library itself raises.
namespace failure {
inline constexpr int kDiskFull = 101;
inline constexpr int kDivisionByZero = 200;
inline constexpr int kOverflow = 205;
inline constexpr int kInvalidOperation = 207;
} // namespace failure

// Failure codes: those the library raises itself, and how the operating system's error numbers
// become failure codes. (Every other refused operation reports its error number as it stands.)
#pragma once

#include <cerrno>

namespace failure {
inline constexpr int kDiskFull = 101;
inline constexpr int kDivisionByZero = 200;
inline constexpr int kOverflow = 205;
inline constexpr int kInvalidOperation = 207;
} // namespace failure

// The failure code of a write refused with the error number: a full disk or an exceeded quota
// is the full disk, any other error its own number (a reader that has gone is 32, EPIPE).
constexpr int WriteFailureCode(int error) {
    return error == ENOSPC || error == EDQUOT ? failure::kDiskFull : error;
}

// Standard output as a scratch file in memory, so a target can read back what the library wrote.
#pragma once

#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "check.h"
#include "output.h"

// Makes standard output a file in memory; called once, from LLVMFuzzerInitialize.
inline void CaptureOutput() {
    dup2(memfd_create("stdout", 0), STDOUT_FILENO);
}

// Everything written since the last call, with the buffer handed on first.
inline std::string TakeOutput() {
    FUZZ_CHECK(StandardOutput().HandOn() == 0, "output");
    std::string text(static_cast<std::size_t>(lseek(STDOUT_FILENO, 0, SEEK_CUR)), '\0');
    FUZZ_CHECK(pread(STDOUT_FILENO, text.data(), text.size(), 0) == ssize_t(text.size()),
               "read back");
    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0,
               "rewind");
    return text;
}

// Runs a piece of the library in a child process whose standard output is given, and reads
// back what reached it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "output.h"
#include "run.h"

// A scratch file to stand in for standard output.
class ScratchFile {
  public:
    ScratchFile() {
        char name[] = "/tmp/console-test-XXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
    }
    ~ScratchFile() {
        close(fd_);
        unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    std::string Contents() const {
        std::string text;
        char block[4096];
        ssize_t got;
        for (off_t at = 0; (got = pread(fd_, block, sizeof block, at)) > 0; at += got)
            text.append(block, got);
        return text;
    }

  private:
    int fd_;
    std::string path_;
};

// Makes fd the child's standard output; used at the start of an EXPECT_EXIT statement.
inline void OutputTo(int fd) {
    dup2(fd, STDOUT_FILENO);
    char program[] = "test";
    char* argv[] = {program, nullptr};
    StartRun(1, argv);
}

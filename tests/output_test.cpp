/*
 * Tests the output stream by running writes in forked death-test children and then checking, in
 * the parent, both the exit code and the bytes that reached a scratch file, a pipe or a raw
 * pseudo-terminal. Writes go through either the run's global output (OutputTo, WriteText, EndLine,
 * EndRun) or an OutputStream opened on a caller's buffer. The exit code tells how the run ended: 0
 * for a normal end, 255 for a keyboard break, and 101, 9, 32 or an errno value when output fails.
 * Failures are provoked with /dev/full, a closed descriptor, a pipe whose reader is gone, or a
 * file-size limit.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "output.h"
#include "run.h"
#include "stream_fixture.h"

using testing::ExitedWithCode;

namespace {
const std::string kLine(40, 'x'); // 42 bytes with its line end

// Reads whatever the other end of a pipe or terminal holds once the writer has gone.
std::string Drain(int fd) {
    std::string text;
    char block[256];
    ssize_t got;
    while ((got = read(fd, block, sizeof block)) > 0) text.append(block, got);
    return text;
}

// Writes past this many bytes of a file fail with EFBIG (SIGXFSZ is ignored by StartRun).
void LimitFileSize(rlim_t bytes) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = bytes;
    // The soft and hard limits are both set and the result is not checked; it is only ever called
    // inside a death-test child, so the parent keeps its limit.
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A pseudo-terminal passing bytes through untouched (no CR added before LF).
struct RawTerminal {
    int master = -1, slave = -1;
    RawTerminal() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios raw;
        tcgetattr(slave, &raw);
        // Raw mode turns off output processing, so the master reads exactly the bytes the stream
        // wrote.
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
};

struct Pipe {
    int read_end, write_end;
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        read_end = ends[0];
        write_end = ends[1];
    }
};
} // namespace

TEST(OutputStream, FileGetsStatementsAndLineEnds) {
    ScratchFile file;
    // The expected "abc d\r\n" shows that EndWrite adds no bytes and that only EndLine appends CR
    // LF.
    EXPECT_EXIT(
        {
            OutputTo(file.fd());
            WriteText("ab");
            WriteChar('c');
            EndWrite();
            WriteText(" d");
            EndLine();
            EndRun(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(file.Contents(), "abc d\r\n");
}

TEST(OutputStream, FileIsHandedOnInBlocksOf128Bytes) {
    // Four lines of 42 bytes fill the buffer once; a break then loses the 40 bytes still held.
    ScratchFile file;
    EXPECT_EXIT(
        {
            OutputTo(file.fd());
            for (int i = 0; i < 4; ++i) {
                WriteText(kLine);
                EndLine();
            }
            raise(SIGINT);
        },
        ExitedWithCode(255), "");
    // 4 x 42 = 168 bytes were written, and only the first whole 128-byte buffer was handed on
    // before the break.
    EXPECT_EQ(file.Contents().size(), 128u);
}

TEST(OutputStream, SpareBufferHandsOnTheSameBytesAndFailures) {
    // Each full buffer is written in the background while the other fills: the file gets every
    // byte in order, and a refused write ends what it gets where the plain stream's would.
    std::string text;
    // Each number is followed by a comma, and every seventh number also carries kLine, so the text
    // is a few kilobytes long and varied.
    for (int i = 0; i < 300; ++i) text += std::to_string(i) + (i % 7 == 0 ? kLine : "") + ",";
    struct Case {
        rlim_t limit;
        int code;
    };
    // An unlimited size must give every byte and exit 0. Limits of 100 and 1000 must stop the file
    // at exactly that many bytes and exit with EFBIG.
    for (const Case c : {Case{RLIM_INFINITY, 0}, Case{100, EFBIG}, Case{1000, EFBIG}}) {
        ScratchFile file;
        EXPECT_EXIT(
            {
                static char buffer[64];
                static char spare[sizeof buffer];
                OutputStream stream;
                stream.Open(file.fd(), buffer, sizeof buffer, false, spare);
                LimitFileSize(c.limit);
                for (std::size_t at = 0; at < text.size(); at += 5) {
                    // substr clamps at the end, so the last slice may be shorter than 5 bytes.
                    const std::string_view item = std::string_view(text).substr(at, 5);
                    // Put and Room/Take alternate so both ways into the buffer are used. A null
                    // Room drops its slice, so the unlimited case passes only if Room always gives
                    // space there.
                    if (at % 3 == 0) {
                        stream.Put(item);
                    } else if (char* room = stream.Room(item.size())) {
                        std::memcpy(room, item.data(), item.size());
                        stream.Take(item.size());
                    }
                }
                std::exit(stream.HandOn());
            },
            ExitedWithCode(c.code), "");
        // With RLIM_INFINITY, min keeps the whole text.
        EXPECT_EQ(file.Contents(), text.substr(0, std::min<std::size_t>(c.limit, text.size())));
    }
}

TEST(OutputStream, TerminalGetsEachStatementAtOnce) {
    RawTerminal terminal;
    const int master = terminal.master, slave = terminal.slave;
    EXPECT_EXIT(
        {
            OutputTo(slave);
            WriteText("one");
            EndLine();
            raise(SIGINT); // nothing of a completed statement may still be held
        },
        ExitedWithCode(255), "");
    // The parent closes its copy of the slave so that Drain stops once the child's output has been
    // read.
    close(slave);
    EXPECT_EQ(Drain(master), "one\r\n");
    close(master);
}

TEST(OutputStream, Utf8TerminalIsShownGlyphsWhileFilesGetBytes) {
    // The program's own text: bytes from 0x80 up are glyphs, 0x7F and below are themselves.
    const std::string text = "\xF8\xF1 A\x7F\x80\xFF";
    RawTerminal terminal;
    const int master = terminal.master, slave = terminal.slave;
    struct Case {
        const char* lang;
        std::string shown;
    };
    for (const Case& c :
         {Case{"C.UTF-8", "\u00B0\u00B1 A\x7F\u00C7\u00A0\r\n"}, Case{"C", text + "\r\n"}}) {
        EXPECT_EXIT(
            {
                setenv("LC_ALL", c.lang, 1);
                OutputTo(slave);
                WriteText(text);
                EndLine();
                EndRun(0);
            },
            ExitedWithCode(0), "");
        char block[64];
        // A single read is expected to return the whole line, since each child writes far fewer
        // than 64 bytes.
        const ssize_t got = read(master, block, sizeof block);
        EXPECT_EQ(std::string(block, got > 0 ? got : 0), c.shown) << c.lang;
    }
    close(slave);
    close(master);

    ScratchFile file;
    EXPECT_EXIT(
        {
            setenv("LC_ALL", "C.UTF-8", 1);
            OutputTo(file.fd());
            WriteText(text);
            EndLine();
            EndRun(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(file.Contents(), text + "\r\n");
}

TEST(OutputStream, DataOnATerminalCannotSendControlSequences) {
    // Only the bell, the backspace and the line feed act; text is the program's own.
    const std::string data("\x1b[31m\a\b\n\t\x82\x7f\x00!", 13);
    RawTerminal terminal;
    struct Case {
        const char* lang;
        std::string shown;
    };
    for (const Case& c :
         {Case{"C.UTF-8", "\u2190[31m\a\b\n\u25CB\u00E9\u2302 !\r\n"}, Case{"C", "?[31m\a\b\n???"
                                                                                 "?!\r\n"}}) {
        EXPECT_EXIT(
            {
                setenv("LC_ALL", c.lang, 1);
                static char buffer[4]; // smaller than one glyph's worth of the data
                OutputStream stream;
                stream.Open(terminal.slave, buffer, sizeof buffer, false);
                stream.PutData(data);
                stream.Put("\r\n");
                std::exit(stream.Complete());
            },
            ExitedWithCode(0), "");
        char block[128];
        const ssize_t got = read(terminal.master, block, sizeof block);
        EXPECT_EQ(std::string(block, got > 0 ? got : 0), c.shown) << c.lang;
    }
    ScratchFile file;
    EXPECT_EXIT(
        {
            static char buffer[4];
            OutputStream stream;
            stream.Open(file.fd(), buffer, sizeof buffer, false);
            stream.PutData(data);
            std::exit(stream.HandOn());
        },
        ExitedWithCode(0), "");
    // A file gets the data byte for byte, even through a 4-byte buffer.
    EXPECT_EQ(file.Contents(), data);
    close(terminal.slave);
    close(terminal.master);
}

TEST(OutputStream, FullDeviceEndsTheRunWith101) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EXIT(
        {
            OutputTo(full);
            WriteText("lost");
            EndLine();
            EndRun(0);
        },
        ExitedWithCode(101), "");
    close(full);
}

TEST(OutputStream, ClosedOutputEndsTheRunWith9WhenTheBufferIsHandedOn) {
    // Four lines make 168 bytes, so the 128-byte buffer is handed on to the closed descriptor
    // before EndRun is reached.
    EXPECT_EXIT(
        {
            OutputTo(STDOUT_FILENO);
            close(STDOUT_FILENO);
            for (int i = 0; i < 4; ++i) {
                WriteText(kLine);
                EndLine();
            }
            EndRun(0);
        },
        ExitedWithCode(9), "");
}

TEST(OutputStream, VanishedReaderEndsTheRunWith32AndLosesTheRestOfTheStatement) {
    Pipe pipe;
    close(pipe.read_end);
    EXPECT_EXIT(
        {
            OutputTo(pipe.write_end);
            for (int i = 0; i < 4; ++i) WriteText(kLine); // the hand-on fails inside here
            EndLine();
            EndRun(0);
        },
        ExitedWithCode(32), "");
    close(pipe.write_end);
}

TEST(OutputStream, FileSizeLimitIsAFailedWriteNotASignal) {
    // Whether the limit lets the write hand on part of the buffer first or none of it, the
    // write that is refused says why.
    struct Case {
        rlim_t limit;
        int code;
    };
    // A limit of 100 lets part of the first 128-byte hand-on through before refusing. A limit of
    // 128 lets that first hand-on through whole and refuses the next one.
    for (const Case c : {Case{100, EFBIG}, Case{128, EFBIG}}) {
        ScratchFile file;
        EXPECT_EXIT(
            {
                OutputTo(file.fd());
                LimitFileSize(c.limit);
                for (int i = 0; i < 4; ++i) {
                    WriteText(kLine);
                    EndLine();
                }
                EndRun(0);
            },
            ExitedWithCode(c.code), "");
        EXPECT_EQ(file.Contents().size(), c.limit);
    }
}

TEST(OutputStream, FailureWhileHandingOnTheLastBytesIsStillAFailure) {
    // Output lost at the end must not pass for a normal end.
    Pipe pipe;
    close(pipe.read_end);
    EXPECT_EXIT(
        {
            OutputTo(pipe.write_end);
            WriteText("held in the buffer");
            EndLine();
            EndRun(0);
        },
        ExitedWithCode(EPIPE), "");
    close(pipe.write_end);

    ScratchFile file;
    EXPECT_EXIT(
        {
            OutputTo(file.fd());
            LimitFileSize(10);
            WriteText("twenty bytes at last");
            EndWrite();
            EndRun(0);
        },
        ExitedWithCode(EFBIG), "");
    // Of the 20 bytes, the 10 that fit under the limit are kept.
    EXPECT_EQ(file.Contents(), "twenty byt");
}

TEST(OutputStream, FailureReportFollowsEverythingWrittenBefore) {
    Pipe pipe;
    EXPECT_EXIT(
        {
            OutputTo(pipe.write_end);
            WriteText("partial");
            RunFailure(2, Location{0x00AB, 0x12CD});
        },
        ExitedWithCode(2), "");
    close(pipe.write_end);
    // "partial" is handed on before the report. The report gives the error code as three decimal
    // digits and the location as two four-digit hex fields, then CR LF.
    EXPECT_EQ(Drain(pipe.read_end), "partialRuntime error 002 at 00AB:12CD.\r\n");
    close(pipe.read_end);
}

TEST(OutputStream, KeyboardBreakEndsWith255AndNoReport) {
    Pipe pipe;
    EXPECT_EXIT(
        {
            OutputTo(pipe.write_end);
            raise(SIGINT);
        },
        ExitedWithCode(255), "");
    close(pipe.write_end);
    // A break writes no report and discards nothing held, because nothing was written.
    EXPECT_EQ(Drain(pipe.read_end), "");
    close(pipe.read_end);
}

TEST(Run, LocationIsFixedPerSourceFileAndLine) {
    const Location here = Here();
    const Location next = Here();
    EXPECT_EQ(next.segment, here.segment);
    EXPECT_NE(next.offset, here.offset);
    // The segment follows the file name, so a different file gives a different segment, while
    // different lines in the same file give different offsets.
    EXPECT_NE(Here(CallSite{"elsewhere.cpp", here.offset}).segment, here.segment);
}

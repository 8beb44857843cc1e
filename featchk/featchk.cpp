// featchk: checks the feature data file record by record. A record must hold exactly two quote
// marks and, after the second of them, exactly four commas; every record that does not is shown
// with the reason, and the run ends with the number of faults and of records.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafile.h"
#include "marks.h"
#include "processors.h"
#include "run.h"
#include "screen.h"

namespace {
// 64-bit totals: a file of more than 2^31 records must not show a negative count.
std::uint64_t featurecount = 0; // records read, which is also the number of the current record
std::uint64_t errorcount = 0;   // fault blocks written

void CountError() {
    ++errorcount;
}

// A reason text, in an array that a block copies as a whole.
constexpr std::size_t kReasonRoom = 32;
struct Reason {
    char text[kReasonRoom];
    std::size_t size = std::char_traits<char>::length(text);
};
constexpr Reason kTooManyQuoteMarks{"    (too many quote marks   "};
constexpr Reason kTooFewQuoteMarks{"    (too few quote marks   "};
constexpr Reason kTooManyCommas{"    (too many commas   "};
constexpr Reason kTooFewCommas{"    (too few commas   "};

// The opening of the current record's line: "[", the record number and "] ". A file of faulty
// records shows one number after the other, so the number is counted up from the last one rather
// than worked out afresh. The text lies in an array that a block copies as a whole from the
// text's start; it is made as soon as the record is read, so that the block's copy does not wait
// for the bytes just stored.
constexpr std::size_t kOpeningRoom = 32;
std::string_view Opening() {
    static char text[2 * kOpeningRoom];
    static std::size_t length = 0;  // of the number
    static std::uint64_t shown = 0; // the number in the text; 0 before the first
    char* const end = text + 21;    // the number ends here, the longest has 20 digits
    if (shown != 0 && featurecount == shown + 1) {
        char* digit = end - 1;
        while (digit >= end - length && *digit == '9') *digit-- = '0';
        if (digit < end - length) { // the number grows by a digit
            *digit = '0';
            ++length;
            digit[-1] = '[';
        }
        ++*digit;
    } else if (featurecount != shown) {
        char digits[20];
        length = static_cast<std::size_t>(
            std::to_chars(digits, digits + sizeof digits, featurecount).ptr - digits);
        std::memcpy(end - length, digits, length);
        *(end - length - 1) = '[';
        std::memcpy(end, "] ", 2);
    }
    shown = featurecount;
    return {end - length - 1, length + 3};
}

OutputStream* screen = nullptr; // once taken

// The line end completes the statement; a write that failed ends the run.
void ScreenEndLine() {
    screen->Put("\r\n");
    if (const int code = screen->Complete(); code != 0) RunFailure(code, kScreenWriteFailed);
}

void ScreenNumber(std::uint64_t value) {
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    screen->Put({digits, static_cast<std::size_t>(end - digits)});
}

void WriteBlock(std::string_view opening, std::string_view dataline, const Reason& reason,
                int count) {
    CountError();
    // Laid out straight into the output buffer where it can be, else written piece by piece.
    constexpr std::size_t kLargestBlock = kOpeningRoom + 255 + 2 + kReasonRoom + 3 + 5;
    if (char* const room = screen->Room(kLargestBlock)) {
        char* out = room;
        std::memcpy(out, opening.data(), kOpeningRoom);
        out += opening.size();
        std::memcpy(out, dataline.data(), dataline.size());
        out += dataline.size();
        std::memcpy(out, "\r\n", 2);
        std::memcpy(out + 2, reason.text, kReasonRoom);
        out = std::to_chars(out + 2 + reason.size, out + kReasonRoom + 5, count).ptr;
        std::memcpy(out, ")\r\n\r\n", 5);
        return screen->Take(static_cast<std::size_t>(out + 5 - room));
    }
    screen->Put("[");
    ScreenNumber(featurecount);
    screen->Put("] ");
    screen->PutData(dataline);
    ScreenEndLine();
    screen->Put({reason.text, reason.size});
    ScreenNumber(static_cast<std::uint64_t>(count));
    screen->Put(")");
    ScreenEndLine();
    ScreenEndLine();
}
} // namespace

int main(int argc, char** argv) {
    StartRun(argc, argv);
    // Threads only where they pay: with a second processor to run them, a regular data file
    // longer than its first block (256 KiB) is read on two threads, and a report to a file or a
    // pipe that fills its first buffer (256 KiB) is written on a thread of its own while the next
    // buffer fills. On one processor, or for a terminal, a pipe or a short file, the run is one
    // thread. Either way the bytes, where a failure ends them and the exit status are the same.
    const bool helpers = SecondProcessor();
    OpenDataFile(helpers);
    screen = &OpenScreen(helpers);
    ScreenEndLine();
    screen->Put("Quorvex  feature data error test in data file    VANTREL.DOC");
    ScreenEndLine();
    ScreenEndLine();
    ScreenEndLine();
    std::string_view dataline;
    for (;;) {
        // Well-formed records write nothing: those the sweep goes past are only counted.
        featurecount += SkipWellFormed();
        if (!NextRecord(dataline)) break;
        ++featurecount;
        const std::string_view opening = Opening();
        const auto [quotecount, commacount] = CountMarks(dataline);
        if (quotecount > 2) WriteBlock(opening, dataline, kTooManyQuoteMarks, quotecount);
        if (quotecount < 2) WriteBlock(opening, dataline, kTooFewQuoteMarks, quotecount);
        if (commacount > 4) WriteBlock(opening, dataline, kTooManyCommas, commacount);
        if (commacount < 4) WriteBlock(opening, dataline, kTooFewCommas, commacount);
    }
    screen->Put(" total number of errors:   ");
    ScreenNumber(errorcount);
    ScreenEndLine();
    screen->Put("  features tested:         ");
    ScreenNumber(featurecount);
    ScreenEndLine();
    if (const int code = screen->HandOn(); code != 0) RunFailure(code, kScreenWriteFailed);
    CloseDataFile();
    EndRun(0);
}

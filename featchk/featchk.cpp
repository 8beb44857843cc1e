// featchk: checks the feature data file record by record. A record must hold exactly two quote
// marks and, after the second of them, exactly four commas; every record that does not is shown
// with the reason, and the run ends with the number of faults and of records.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafile.h"
#include "marks.h"
#include "run.h"
#include "screen.h"

namespace {
// 64-bit totals: a file of more than 2^31 records must not show a negative count.
std::uint64_t featurecount = 0; // records read, which is also the number of the current record
std::uint64_t errorcount = 0;   // fault blocks written

void CountError() {
    ++errorcount;
}

// The record number as text. A file of faulty records shows one number after the other, so the
// text is counted up from the last one rather than worked out afresh.
std::string_view FeatureNumber() {
    static char digits[20]; // right-aligned in the array
    static std::size_t length = 0;
    static std::uint64_t shown = 0; // the number in digits; 0 before the first
    char* const end = digits + sizeof digits;
    if (shown != 0 && featurecount == shown + 1) {
        char* digit = end - 1;
        while (digit >= end - length && *digit == '9') *digit-- = '0';
        if (digit < end - length) { // the number grows by a digit
            *digit = '0';
            ++length;
        }
        ++*digit;
    } else if (featurecount != shown) {
        char text[sizeof digits];
        length = static_cast<std::size_t>(
            std::to_chars(text, text + sizeof text, featurecount).ptr - text);
        std::memcpy(end - length, text, length);
    }
    shown = featurecount;
    return {end - length, length};
}

void WriteBlock(std::string_view dataline, std::string_view reason, int count) {
    CountError();
    char digits[3]; // a count is at most 255
    const std::string_view counted(
        digits, std::to_chars(digits, digits + sizeof digits, count).ptr - digits);
    using enum ScreenPiece::Kind;
    ScreenPieces({{kText, "["},
                  {kText, FeatureNumber()},
                  {kText, "] "},
                  {kRecord, dataline},
                  {kLineEnd},
                  {kText, reason},
                  {kText, counted},
                  {kText, ")"},
                  {kLineEnd},
                  {kLineEnd}});
}
} // namespace

int main(int argc, char** argv) {
    StartRun(argc, argv);
    OpenDataFile();
    OpenScreen();
    ScreenEndLine();
    ScreenText("Quorvex  feature data error test in data file    VANTREL.DOC");
    ScreenEndLine();
    ScreenEndLine();
    ScreenEndLine();
    std::string_view dataline;
    for (;;) {
        // Well-formed records write nothing: those the sweep goes past are only counted.
        featurecount += SkipWellFormed();
        if (!NextRecord(dataline)) break;
        ++featurecount;
        const auto [quotecount, commacount] = CountMarks(dataline);
        if (quotecount > 2) WriteBlock(dataline, "    (too many quote marks   ", quotecount);
        if (quotecount < 2) WriteBlock(dataline, "    (too few quote marks   ", quotecount);
        if (commacount > 4) WriteBlock(dataline, "    (too many commas   ", commacount);
        if (commacount < 4) WriteBlock(dataline, "    (too few commas   ", commacount);
    }
    ScreenText(" total number of errors:   ");
    ScreenNumber(errorcount);
    ScreenEndLine();
    ScreenText("  features tested:         ");
    ScreenNumber(featurecount);
    ScreenEndLine();
    ScreenFlush();
    CloseDataFile();
    ScreenEnd(0);
}
